#include "shell/application.h"

#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/prompter.h"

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

QString Application::failureText(const std::exception& error)
{
    // A value that does not fit its column says which field it is in.
    if (const auto* refused = dynamic_cast<const IssueRowRefused*>(&error))
        return refused->description();
    if (const auto* db = dynamic_cast<const DbError*>(&error)) {
        if (db->isBusy())
            return QStringLiteral("The library is in use by another program, so the action "
                                  "could not be completed. Nothing was changed; please try "
                                  "again when the other program lets go of it.");
        return QStringLiteral("The library could not be read or changed (%1), so the action "
                              "could not be completed. Nothing was changed.")
            .arg(db->description());
    }
    return QStringLiteral("The action could not be completed (%1). Nothing was changed.")
        .arg(QString::fromLocal8Bit(error.what()));
}

void Application::report(const QString& text)
{
    // A failure while the message itself is up is not shown twice.
    if (m_reporting || !m_prompter)
        return;
    m_reporting = true;
    try {
        m_prompter->inform(text, FailureTitle, MessageIcon::Critical);
    } catch (...) {
    }
    m_reporting = false;
}

} // namespace iw
