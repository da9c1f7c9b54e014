/*
 * Catches, in notify(), any exception that leaves an event handler, and shows it through the
 * prompter as an error box instead of letting it end the program.
 */
#include "shell/application.h"

#include "data/prompter.h"
#include "widgets/guarded_action.h"

namespace iw
{

namespace
{
const QString& FailureTitle = BoxTitle::Error;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report(failureText(error));
    } catch (...) {
        report(QStringLiteral("The action could not be completed. Nothing was changed."));
    }
    return false;
}

void Application::report(const QString& text)
{
    // A failure while the message itself is up is not shown twice.
    if (m_reporting || !m_prompter)
        return;
    // Set before the box is shown: a modal box runs its own event loop, so notify() can call
    // report() again while it is up.
    m_reporting = true;
    try {
        m_prompter->inform(text, FailureTitle, MessageIcon::Critical);
    } catch (...) {
    }
    m_reporting = false;
}

} // namespace iw
