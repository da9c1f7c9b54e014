#pragma once

#include <QGuiApplication>

namespace iw
{

// Shows `shape` as the pointer for as long as the guard lives, however the
// work ends. Guards nest: the innermost one shows.
class PointerGuard
{
public:
    explicit PointerGuard(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~PointerGuard() { QGuiApplication::restoreOverrideCursor(); }
    PointerGuard(const PointerGuard&) = delete;
    PointerGuard& operator=(const PointerGuard&) = delete;
};

// The busy pointer for the length of one piece of work.
class BusyCursor : public PointerGuard
{
public:
    BusyCursor() : PointerGuard(Qt::WaitCursor) {}
};

} // namespace iw
