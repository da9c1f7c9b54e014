/*
 * Refuses a change to a read-only library, warning the user through the session's prompter.
 */
#include "data/session.h"

#include "data/prompter.h"

namespace iw
{

bool refusedReadOnly(Session& session)
{
    if (!session.library.isReadOnly())
        return false;
    session.prompter.inform(session.library.readOnlyText(), BoxTitle::App, MessageIcon::Warning);
    return true;
}

} // namespace iw
