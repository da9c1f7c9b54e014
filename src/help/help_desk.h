#pragma once

#include "help/help_book.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace iw
{

class HelpBox;
class WhatsThisBox;

// Opens the help: the Help menu's "Contents" and "Search", F1 in any window of
// the program (the topic of the page or form in front), and the "Whats This?"
// item of the pop-up menu "PopAll" for the fields that name a pop-up topic.
// The help file is read at each request; when it is missing or is no help
// file, nothing is shown and nothing is said.
class HelpDesk : public QObject
{
    Q_OBJECT
public:
    // `window` holds the items mnuContents and mnuHsearch and the pop-up
    // menu PopAll; `helpFile` gives the help file's path.
    HelpDesk(QWidget* window, std::function<QString()> helpFile);

    void ShowHelpContents();
    void ShowHelpSearch();
    // The topic `id`, or the Contents when the book has no such topic.
    void showHelpTopic(const QString& id);
    // The pop-up topic of `field` beside it.
    void showWhatsThis(QWidget* field);

    // The topic F1 opens with the focus on `focus`: the nearest page or form
    // around it that names one; on the main window's tab bar, the page shown.
    static QString topicFor(QWidget* focus);

    // Null until first shown.
    HelpBox* helpBox() const;
    WhatsThisBox* whatsThisBox() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<HelpBook> readBook() const;
    // The help window, shown and in front; null when there is no help file.
    HelpBox* openBox();

    QWidget* m_window;
    std::function<QString()> m_helpFile;
    QPointer<HelpBox> m_box;
    QPointer<WhatsThisBox> m_popup;
    QMenu* m_popAll = nullptr;
    QPointer<QWidget> m_whatsThisField;
};

} // namespace iw
