#pragma once

// The floor of the benchmarks: the same work done through the bare SQLite C
// API, and the update file the price update reads.

#include "data/prompter.h"

#include <QString>

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>

namespace iw::bench
{

// Answers no to every question and keeps the last message.
class QuietPrompter : public Prompter
{
public:
    QString last;
    int messages = 0;
    void inform(const QString& text, const QString&, MessageIcon) override
    {
        last = text;
        ++messages;
    }
    bool ask(const QString& text, const QString&, bool, MessageIcon) override
    {
        last = text;
        ++messages;
        return false;
    }
    QString askText(const QString&, const QString&) override { return {}; }
    QString chooseFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
};

// What a wait cost: wall-clock time and the CPU time of this process (every
// thread), so that a loaded machine does not decide a comparison alone.
struct Spent {
    double wallMs = 0;
    double cpuMs = 0;
};
Spent measured(const std::function<void()>& work);
// The process's CPU time so far, in ms.
double cpuMsNow();

void check(int rc, sqlite3* db, const char* what);
sqlite3* openDb(const QString& path, int flags);
void exec(sqlite3* db, const std::string& sql);
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql);
std::string sqlName(const std::string& name);
std::string columnText(sqlite3_stmt* stmt, int i);
void bindText(sqlite3_stmt* stmt, int i, const std::string& text);

// An update file matching the library: every regular series with about nine
// in ten of the library's issues at new values and a few issues more;
// publishers under keys of their own.
void makeUpdateFile(const QString& libraryPath, const QString& path);

// The price update with nothing but SQLite: one transaction, prepared
// statements, publishers looked up once. Returns the issues found.
long long bareRun(const QString& libraryPath, const QString& updatePath);
// The same on a library open already, as the program's library is when the
// user presses Start: the update file is opened, the library is not.
long long bareRunOn(sqlite3* lib, const QString& updatePath);

// The floor of the price update as the user waits for it, from Start to the
// closing message, with the library open before the timer starts as the
// program's is: the backup the program makes first (SQLite's online backup
// to `backupPath`), then the run, then every issue read once more for the
// totals the program records after an update. Timed, wall and CPU.
Spent priceUpdateFloor(const QString& libraryPath, const QString& updatePath,
                       const QString& backupPath, long long* issuesFound = nullptr);

// The floor of the collection report: every row of every series table read
// in order, on a connection opened before the timer starts.
Spent reportFloor(const QString& libraryPath);

// The floor of the import of the CSV file at `csvPath` into the library: the
// file read and its rows mapped as the program maps them, then, in one
// transaction, the statements an import must run: per row each name looked
// up (and added when new) with its use counted, the series table created
// with its indexes when new, the same copy looked for, and the row inserted
// or its copies counted again. Refused rows are skipped. The library is
// opened before the timer starts. Returns the rows stored in `stored`.
Spent importFloor(const QString& libraryPath, const QString& csvPath, int* stored = nullptr);

// Rows in which the results of two runs differ (0: both did the same).
long long differences(const QString& a, const QString& b);

} // namespace iw::bench
