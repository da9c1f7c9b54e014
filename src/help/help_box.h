#pragma once

#include "help/help_book.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QUrl;

namespace iw
{

// The help window: the Contents and the keyword Search on the left, the topic
// on the right, and Display, Back and Close below. Every list and field works
// from the keyboard: arrows choose, Enter opens.
class HelpBox : public QDialog
{
    Q_OBJECT
public:
    explicit HelpBox(QWidget* parent = nullptr);

    // The book to show; the window starts again from its Contents.
    void setBook(HelpBook book);
    const HelpBook& book() const { return m_book; }

    // The Contents page, at the first topic, with the focus in the list.
    void showContents();
    // The Search page with an empty search field holding the focus.
    void showSearch();
    // Shows the topic `id`; false, and nothing changed, when the book has none.
    bool showTopic(const QString& id);
    QString currentTopic() const { return m_current; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillContents();
    void searchFor(const QString& typed);
    // Opens what the list in front has chosen.
    void displayChosen();
    void openLink(const QUrl& link);
    void back();

    HelpBook m_book;
    QString m_current;
    QStringList m_history;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_contents = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_index = nullptr;
    QTextBrowser* m_topic = nullptr;
    QPushButton* m_display = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace iw
