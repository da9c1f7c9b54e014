#pragma once

// A file layer for tests that sits between SQLite and the disk and makes the
// disk fail on cue: the Nth write, sync, truncate or delete (counted over
// every file SQLite touches: the library, its journal, temporary files)
// fails with an I/O error or "disk full", once or from then on, or the
// process dies on the spot as in a power cut.
//
// install() makes it SQLite's default, so every connection of the test
// program goes through it, Qt's included. Disarmed, it only counts.

namespace iw::test::faults
{

enum class Fault {
    IoError,  // the operation fails with an I/O error
    DiskFull, // the operation fails with "database or disk is full"
    Crash,    // the process ends at once (_exit), before the operation
};

void install();

// Counting starts again at 0; point `n` (1-based) and, when `sticky`,
// every point after it, fails with `fault`.
void arm(int n, Fault fault, bool sticky = false);

// Counting starts again at 0, and nothing fails.
void disarm();

// The points passed since the last arm() or disarm().
int points();

// Whether an armed fault has struck since the last arm().
bool struck();

// The exit status of a process ended by Fault::Crash.
constexpr int CrashStatus = 86;

} // namespace iw::test::faults
