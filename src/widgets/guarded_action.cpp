#include "widgets/guarded_action.h"

#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/prompter.h"

namespace iw
{

QString failureText(const std::exception& error)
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

namespace
{

void report(Prompter& prompter, const QString& text)
{
    // A failure while the message of another is up is not shown on top of it.
    static bool reporting = false;
    if (reporting)
        return;
    reporting = true;
    try {
        prompter.inform(text, BoxTitle::Error, MessageIcon::Critical);
    } catch (...) {
    }
    reporting = false;
}

} // namespace

void runGuarded(Prompter& prompter, const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        report(prompter, failureText(error));
    } catch (...) {
        report(prompter, QStringLiteral("The action could not be completed. Nothing was changed."));
    }
}

} // namespace iw
