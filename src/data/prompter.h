#pragma once

#include <QString>

namespace iw
{

enum class MessageIcon { None, Information, Question, Warning, Critical };

// The titles of the program's boxes: a title names the kind of box.
namespace BoxTitle
{
inline const QString App = QStringLiteral("Inkwarden"); // also where a box has no title of its own
inline const QString Message = QStringLiteral("Inkwarden Message Box"); // missing input
inline const QString Delete = QStringLiteral("Inkwarden Delete Box");   // delete questions
inline const QString Update = QStringLiteral("Inkwarden Update Box");   // failed changes
inline const QString Edit = QStringLiteral("Inkwarden Edit Box");
inline const QString IssueControl = QStringLiteral("Inkwarden Issue Control Engine");
inline const QString Error = QStringLiteral("Inkwarden Error Message."); // failed add or save
} // namespace BoxTitle

// Every message box, question, one-line input box and file dialog goes
// through this, so that operations can be driven and checked without a screen.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // A notice with an OK button. An empty title shows the application title.
    virtual void inform(const QString& text, const QString& title,
                        MessageIcon icon = MessageIcon::Information) = 0;
    // A question with Yes and No; true for Yes. `defaultYes` picks the button
    // that Enter presses.
    virtual bool ask(const QString& text, const QString& title, bool defaultYes,
                     MessageIcon icon = MessageIcon::Question) = 0;
    // A one-line input box; the empty text when cancelled.
    virtual QString askText(const QString& prompt, const QString& title) = 0;
    // A file-open dialog that also takes the name of a file that does not
    // exist; the empty text when cancelled. `filter` uses Qt's filter syntax.
    virtual QString chooseFile(const QString& title, const QString& filter,
                               const QString& startName) = 0;
    // A file-save dialog for a file the caller will write: a Save button,
    // and the desktop's question before a file is replaced. `suggestedName`
    // is the name filled in; given as a whole path, the dialog starts in its
    // folder. Otherwise it starts in the folder last saved into, else in
    // `folder`, else in the home folder. The empty text when cancelled.
    virtual QString chooseSaveFile(const QString& title, const QString& filter,
                                   const QString& suggestedName, const QString& folder) = 0;
};

} // namespace iw
