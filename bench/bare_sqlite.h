#pragma once

// The floor of the benchmarks: the same work done through the bare SQLite C
// API, and the update file the price update reads.

#include "data/prompter.h"

#include <QString>

#include <sqlite3.h>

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

// Rows in which the results of two runs differ (0: both did the same).
long long differences(const QString& a, const QString& b);

} // namespace iw::bench
