#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QString;

namespace iw
{

class Prompter;

// The message for an action that failed with `error`.
QString failureText(const std::exception& error);

// Runs `action`. A failed statement or any other exception that leaves it
// ends the action with its message through `prompter` (an error box), and
// the program goes on; transactions roll back as the exception leaves them,
// so the library stays as it was.
void runGuarded(Prompter& prompter, const std::function<void()>& action);

namespace detail
{

// Calls a slot as connect() would: with the signal's arguments, or with none
// when the slot takes none.
template <typename Receiver, typename Slot, typename... Args>
void callSlot(Receiver* receiver, Slot& slot, Args&&... args)
{
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        if constexpr (std::is_invocable_v<Slot&, Receiver*, Args...>)
            std::invoke(slot, receiver, std::forward<Args>(args)...);
        else
            std::invoke(slot, receiver);
    } else {
        if constexpr (std::is_invocable_v<Slot&, Args...>)
            std::invoke(slot, std::forward<Args>(args)...);
        else
            std::invoke(slot);
    }
}

} // namespace detail

// connect() for what a page or form does when the user asks for it: the slot
// runs through runGuarded(), so that a failure is shown where it happens and
// never travels on through Qt's event loop, which passes no exception on.
// The connection ends with `receiver`, as connect()'s does.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection connectAction(const Sender* sender, Signal signal, Receiver* receiver,
                                      Prompter& prompter, Slot slot)
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, &prompter, slot](auto&&... args) mutable {
                                runGuarded(prompter, [&] {
                                    detail::callSlot(receiver, slot,
                                                     std::forward<decltype(args)>(args)...);
                                });
                            });
}

} // namespace iw
