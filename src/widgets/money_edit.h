#pragma once

#include <QLineEdit>
#include <QString>

namespace iw
{

// A money field: while it has the focus it holds what was typed; otherwise it
// shows the amount as "$1,234.50", and that shown text is what is stored.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    // `longestTyped`: the longest text the user may type.
    explicit MoneyEdit(int longestTyped, QWidget* parent = nullptr);

    // The text the field shows, or would show, without the focus.
    QString shownText() const;
    // Puts an amount into the field as if it had been typed there.
    void setAmountText(const QString& typed);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_longestTyped;
    QString m_typed;
};

} // namespace iw
