#pragma once

#include <QLineEdit>
#include <QString>

namespace iw
{

// A date field: two digits, a fixed "/", two digits (month and year of
// release). Three digits typed are completed with a leading "0" when the
// field loses the focus (997 becomes 09/97).
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The date as stored: four digits, month then year ("0997"), or empty.
    QString storedText() const;
    // Shows a stored date ("0997" as 09/97).
    void setStoredText(const QString& digits);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace iw
