/*
 * Times the price update, the collection report and the CSV import when they are done straight
 * through the SQLite C API, and builds the update file that the price update reads. Small wrappers
 * turn any SQLite result other than OK, DONE or ROW into std::runtime_error, quote identifiers,
 * and bind or read text. makeUpdateFile derives an update file from a library's Pub table and its
 * "10" series tables. bareRunOn then matches that file against an open library inside one library
 * transaction, filling NewPrice and AutoNoMatch. The floor functions open their connection and
 * read the schema before measured starts its clocks, and differences compares the result tables of
 * two runs.
 */
#include "bare_sqlite.h"

#include "data/series_tables.h"
#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "importexport/import_collection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace iw::bench
{

// Reads the CPU clock of the whole process, so time spent on every thread counts. Seconds and
// nanoseconds are both turned into ms, e.g. 2 s and 500,000 ns give 2000.5.
double cpuMsNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU reading is taken first and the wall timer started just before the work. The result pairs
// wall ms, from the timer's nanoseconds, with the CPU ms difference. An exception thrown by work
// propagates, and no Spent is returned.
Spent measured(const std::function<void()>& work)
{
    const double cpu = cpuMsNow();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, cpuMsNow() - cpu};
}

// SQLITE_DONE and SQLITE_ROW count as success too, so the result of a step can go straight through
// here. The message puts what (often the SQL itself) before sqlite3_errmsg of db.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The path goes to SQLite as UTF-8, and flags decide read-only, create or URI handling. Any result
// other than SQLITE_OK throws.
sqlite3* openDb(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + name.toStdString());
    return db;
}

// Runs every semicolon-separated statement in sql without a row callback; the SQL text becomes the
// prefix of the error message.
void exec(sqlite3* db, const std::string& sql)
{
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// A length of -1 lets SQLite read up to the terminating null. The tail pointer is ignored, so only
// the first statement in sql is compiled.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, sql.c_str());
    return stmt;
}

// Wraps a name in double quotes and doubles each quote inside it, so a"b becomes "a""b". Any
// series name, whatever its characters, can then be spliced into SQL text as one identifier.
std::string sqlName(const std::string& name)
{
    std::string q = "\"";
    for (char c : name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + '"';
}

// A NULL column comes back as an empty string, so callers of this cannot tell NULL from '';
// nullableText keeps the two apart.
std::string columnText(sqlite3_stmt* stmt, int i)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as a columnText result can be
// bound and destroyed before the statement steps.
void bindText(sqlite3_stmt* stmt, int i, const std::string& text)
{
    sqlite3_bind_text(stmt, i, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// Gives nothing for SQL NULL and the text otherwise, so a Row keeps NULL and empty apart when it
// is written to AutoNoMatch and NewPrice.
static std::optional<std::string> nullableText(sqlite3_stmt* stmt, int i)
{
    if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
        return std::nullopt;
    return columnText(stmt, i);
}

// The counterpart of nullableText: an empty optional binds NULL rather than ''.
static void bindNullable(sqlite3_stmt* stmt, int i, const std::optional<std::string>& text)
{
    if (text)
        bindText(stmt, i, *text);
    else
        sqlite3_bind_null(stmt, i);
}

// An update file matching the library: every regular series with the library's
// issues at new values and a few issues more; publishers under keys of its own.
void makeUpdateFile(const QString& libraryPath, const QString& path)
{
    sqlite3* lib = openDb(libraryPath, SQLITE_OPEN_READONLY);
    sqlite3* upd = openDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // With no journal, no syncing and one transaction around every insert, this bulk build pays no
    // per-row commit cost.
    exec(upd, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    // The update file's info table holds a single fixed edition text, which bareRunOn copies into
    // the library's LastUpdated.
    exec(upd, "CREATE TABLE \"**Info\" (Edition TEXT); INSERT INTO \"**Info\" VALUES ('10/99')");
    exec(upd, "CREATE TABLE Pub (Pub TEXT, PubID INTEGER)");
    {
        sqlite3_stmt* pubs = prepare(lib, "SELECT Pub, PubID FROM Pub");
        sqlite3_stmt* ins = prepare(upd, "INSERT INTO Pub (Pub, PubID) VALUES (?, ?)");
        while (sqlite3_step(pubs) == SQLITE_ROW) {
            bindText(ins, 1, columnText(pubs, 0));
            // Each publisher keeps its name but gets its library key plus 1000, e.g. library PubID
            // 7 becomes 1007. bareRunOn therefore has to find update keys by name and cannot reuse
            // library keys.
            sqlite3_bind_int64(ins, 2, sqlite3_column_int64(pubs, 1) + 1000);
            check(sqlite3_step(ins), upd, "insert pub");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_finalize(pubs);
    }
    sqlite3_stmt* tables =
        prepare(lib, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '10%'");
    int n = 0;
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string table = columnText(tables, 0);
        const std::string series =
            DecodeSeriesName(QString::fromStdString(table.substr(2))).toStdString();
        exec(upd, "CREATE TABLE " + sqlName(series) +
                      " (Issue INTEGER, SeriesNo TEXT, Print TEXT, PubID INTEGER, Value TEXT)");
        // The counter n gives each index its own name (u1, u2, …). The unique index lets INSERT OR
        // IGNORE drop any repeat of the same issue key.
        exec(upd, "CREATE UNIQUE INDEX " + sqlName("u" + std::to_string(++n)) + " ON " +
                      sqlName(series) + " (Issue, SeriesNo, Print, PubID)");
        sqlite3_stmt* rows =
            prepare(lib, "SELECT DISTINCT Issue, SeriesNo, Print, PubID FROM " + sqlName(table));
        sqlite3_stmt* ins =
            prepare(upd, "INSERT OR IGNORE INTO " + sqlName(series) + " VALUES (?, ?, ?, ?, ?)");
        int pub = 0;
        std::string seriesNo = "1";
        int last = 0;
        // Writes one update row whose value is derived from the issue and the key. Issue 5 with
        // key 1007 gives dollars 1 + (185 + 1007) % 900 = 293 and cents 65 % 100 = 65, so
        // "$293.65".
        auto add = [&](int issue, const std::string& no, const std::string& print, int pubId) {
            char value[32];
            std::snprintf(value, sizeof value, "$%d.%02d", 1 + (issue * 37 + pubId) % 900,
                          (issue * 13) % 100);
            sqlite3_bind_int(ins, 1, issue);
            bindText(ins, 2, no);
            bindText(ins, 3, print);
            sqlite3_bind_int(ins, 4, pubId);
            bindText(ins, 5, value);
            check(sqlite3_step(ins), upd, "insert update row");
            sqlite3_reset(ins);
        };
        int row = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const int issue = sqlite3_column_int(rows, 0);
            seriesNo = columnText(rows, 1);
            // seriesNo and pub keep the values of the last row read, and the ten extra issues
            // below are written under them.
            pub = sqlite3_column_int(rows, 3) + 1000;
            last = std::max(last, issue);
            // About one issue in ten is missing from the file.
            if ((++row + n) % 10 != 0)
                add(issue, seriesNo, columnText(rows, 2), pub);
        }
        // Ten issues past the highest one read, each with an empty Print, give rows the library
        // lacks. For a table with no rows, last stays 0, seriesNo "1" and pub 0, so issues 1 to 10
        // are added under key 0.
        for (int extra = 1; extra <= 10; ++extra)
            add(last + extra, seriesNo, "", pub);
        sqlite3_finalize(ins);
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    exec(upd, "COMMIT");
    sqlite3_close(upd);
    sqlite3_close(lib);
}

// The condition value as plain decimal text, as the program writes it.
static std::string conditionValue(const std::string& nearMint, int code)
{
    // One multiplier for each condition code from 0 to 6, applied to the near-mint value; code 1
    // leaves the value as it is.
    static const double multipliers[] = {1.5, 1, 0.7, 0.5, 0.4, 0.25, 0.1};
    // A bare "$" or a code outside 0–6 gives empty text.
    if (nearMint == "$" || code < 0 || code > 6)
        return {};
    std::string digits;
    // Dollar signs and thousands commas are dropped, so "$1,250.00" leaves 1250.00 for strtod.
    for (char c : nearMint) {
        if (c != '$' && c != ',')
            digits += c;
    }
    char* end = nullptr;
    const double amount = std::strtod(digits.c_str(), &end);
    // Empty digits, or anything strtod could not consume, give empty text; "12 USD" stops at the
    // space and is refused.
    if (digits.empty() || *end)
        return {};
    char text[64];
    // %.15g prints ordinary amounts without trailing zeros. 1250 at code 0 gives "1875", and at
    // code 3 gives "625".
    std::snprintf(text, sizeof text, "%.15g", amount * multipliers[code]);
    return text;
}

// A whole library series table is read into these Rows, and its reading statement finalized,
// before any row of that table is updated. The optional fields keep SQL NULL apart from empty
// text.
struct Row {
    // The key that the UPDATE of this row targets.
    sqlite3_int64 rowid;
    sqlite3_int64 pubId;
    int issue;
    std::optional<std::string> seriesNo; // nothing for a null
    std::optional<std::string> print;
    // The old condition value, empty when it was NULL.
    std::string value;
    // The condition code passed to conditionValue; a code outside 0–6 gives an empty new value.
    int condId;
};

// The same run with nothing but SQLite: one transaction, prepared statements,
// publishers looked up once.
long long bareRun(const QString& libraryPath, const QString& updatePath)
{
    // Opens the library for writing, runs the update on it and closes it again, returning the
    // count of issues priced.
    sqlite3* lib = openDb(libraryPath, SQLITE_OPEN_READWRITE);
    const long long issues = bareRunOn(lib, updatePath);
    sqlite3_close(lib);
    return issues;
}

long long bareRunOn(sqlite3* lib, const QString& updatePath)
{
    // The update file is opened through a file: URI with mode=ro; SQLITE_OPEN_URI is what makes
    // SQLite read that query part.
    sqlite3* upd = openDb(QStringLiteral("file:%1?mode=ro").arg(updatePath),
                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    // The library is written with full syncing for this run.
    exec(lib, "PRAGMA synchronous = FULL");
    // A read transaction is held on the update file for the whole run, so every lookup sees one
    // snapshot.
    exec(upd, "PRAGMA trusted_schema = OFF; BEGIN");
    // Everything this run writes to the library happens in this one transaction. Both result
    // tables are emptied first, so they end up holding only this run's rows.
    exec(lib, "BEGIN; DELETE FROM AutoNoMatch; DELETE FROM NewPrice");
    {
        // The edition of the update file is copied into the LastUpdated column of the library's
        // info table.
        sqlite3_stmt* edition = prepare(upd, "SELECT Edition FROM \"**Info\" LIMIT 1");
        sqlite3_step(edition);
        sqlite3_stmt* info = prepare(lib, "UPDATE \"**Info\" SET LastUpdated = ?");
        bindText(info, 1, columnText(edition, 0));
        check(sqlite3_step(info), lib, "info");
        sqlite3_finalize(info);
        sqlite3_finalize(edition);
    }
    // Gets the library's name for a publisher from its library key.
    sqlite3_stmt* pubName = prepare(lib, "SELECT Pub FROM Pub WHERE PubID = ?");
    sqlite3_stmt* pubKey =
        prepare(upd, "SELECT PubID FROM Pub WHERE Pub = ? COLLATE NOCASE ORDER BY PubID LIMIT 1");
    sqlite3_stmt* newPrice = prepare(lib, "INSERT INTO NewPrice (Series, Pub, Issue, Print, "
                                          "SeriesNo, OldPrice, NewPrice) VALUES (?,?,?,?,?,?,?)");
    sqlite3_stmt* noMatch = prepare(lib, "INSERT INTO AutoNoMatch (Series, Type, Pub, Issue, "
                                         "Print, SeriesNo) VALUES (?, ?, ?, ?, ?, ?)");
    // A library publisher's name and its key in the update file; the key is empty when the update
    // file does not have that name.
    struct Pub {
        std::string name;
        std::optional<sqlite3_int64> key;
    };
    // Keyed by library PubID, so each publisher costs at most one pair of lookups in the whole
    // run.
    std::unordered_map<sqlite3_int64, Pub> pubs;
    std::vector<std::string> tables;
    {
        // All table names are collected first, so the listing statement is finished before any
        // table is read or updated.
        sqlite3_stmt* list = prepare(lib, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.push_back(columnText(list, 0));
        sqlite3_finalize(list);
    }
    long long issues = 0;
    for (const std::string& table : tables) {
        // Only tables named "10" followed by at least one more character are processed: "10Bench"
        // is, while "10" alone and "20Bench" are not.
        if (table.size() < 3 || table[0] != '1' || table[1] != '0')
            continue;
        std::string series = table.substr(2);
        // Each '*' in the table name's remainder becomes '.', and the result names the table in
        // the update file.
        for (char& c : series) {
            if (c == '*')
                c = '.';
        }
        sqlite3_stmt* search = nullptr;
        // If the update file has no such table, prepare fails and the series is written once to
        // AutoNoMatch with Type 1. Only the series and the type are bound, and clear_bindings
        // drops them afterwards.
        if (sqlite3_prepare_v2(upd,
                               ("SELECT Value FROM " + sqlName(series) +
                                " WHERE Issue = ? AND ifnull(SeriesNo, '') = ? COLLATE NOCASE AND "
                                "ifnull(Print, '') = ? COLLATE NOCASE AND PubID = ? LIMIT 1")
                                   .c_str(),
                               -1, &search, nullptr) != SQLITE_OK) {
            sqlite3_bind_text(noMatch, 1, series.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(noMatch, 2, 1);
            check(sqlite3_step(noMatch), lib, "no series");
            sqlite3_reset(noMatch);
            sqlite3_clear_bindings(noMatch);
            continue;
        }
        std::vector<Row> rows;
        sqlite3_stmt* read = prepare(lib, "SELECT rowid, PubID, Issue, SeriesNo, Print, Value, "
                                          "CondID FROM " +
                                              sqlName(table) + " ORDER BY rowid");
        while (sqlite3_step(read) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(read, 0), sqlite3_column_int64(read, 1),
                            sqlite3_column_int(read, 2), nullableText(read, 3),
                            nullableText(read, 4), columnText(read, 5),
                            sqlite3_column_int(read, 6)});
        sqlite3_finalize(read);
        // Sets both the near-mint value and the condition value of one row, found by its rowid.
        sqlite3_stmt* update = prepare(lib, "UPDATE " + sqlName(table) +
                                                " SET NMValue = ?, Value = ? WHERE rowid = ?");
        for (const Row& row : rows) {
            auto it = pubs.find(row.pubId);
            if (it == pubs.end()) {
                Pub p;
                sqlite3_bind_int64(pubName, 1, row.pubId);
                // An unknown library key leaves the name empty, and an empty name is never looked
                // up in the update file. Such rows have no key and end up as no-matches.
                if (sqlite3_step(pubName) == SQLITE_ROW)
                    p.name = columnText(pubName, 0);
                sqlite3_reset(pubName);
                bindText(pubKey, 1, p.name);
                if (!p.name.empty() && sqlite3_step(pubKey) == SQLITE_ROW)
                    p.key = sqlite3_column_int64(pubKey, 0);
                sqlite3_reset(pubKey);
                it = pubs.emplace(row.pubId, p).first;
            }
            std::optional<std::string> found;
            // Without an update key the row cannot match. Otherwise the search compares the issue,
            // the series number and the print (NULL read as '', case ignored) and the update key.
            if (it->second.key) {
                sqlite3_bind_int(search, 1, row.issue);
                bindText(search, 2, row.seriesNo.value_or(""));
                bindText(search, 3, row.print.value_or(""));
                sqlite3_bind_int64(search, 4, *it->second.key);
                if (sqlite3_step(search) == SQLITE_ROW)
                    found = columnText(search, 0);
                sqlite3_reset(search);
            }
            // An unmatched issue goes to AutoNoMatch as Type 2 with the publisher name, issue,
            // print and series number, and NULL stays NULL.
            if (!found) {
                bindText(noMatch, 1, series);
                sqlite3_bind_int(noMatch, 2, 2);
                bindText(noMatch, 3, it->second.name);
                sqlite3_bind_int(noMatch, 4, row.issue);
                bindNullable(noMatch, 5, row.print);
                bindNullable(noMatch, 6, row.seriesNo);
                check(sqlite3_step(noMatch), lib, "no issue");
                sqlite3_reset(noMatch);
                continue;
            }
            // The found text becomes NMValue, and the condition value derived from it becomes
            // Value; "$20.00" at code 2 gives Value "14".
            const std::string newValue = conditionValue(*found, row.condId);
            bindText(update, 1, *found);
            bindText(update, 2, newValue);
            sqlite3_bind_int64(update, 3, row.rowid);
            check(sqlite3_step(update), lib, "update");
            sqlite3_reset(update);
            bindText(newPrice, 1, series);
            bindText(newPrice, 2, it->second.name);
            sqlite3_bind_int(newPrice, 3, row.issue);
            bindNullable(newPrice, 4, row.print);
            bindNullable(newPrice, 5, row.seriesNo);
            // OldPrice is the row's old Value, or the new value when the old one was empty, so a
            // first pricing shows no change.
            bindText(newPrice, 6, row.value.empty() ? newValue : row.value);
            bindText(newPrice, 7, newValue);
            check(sqlite3_step(newPrice), lib, "new price");
            sqlite3_reset(newPrice);
            // Only rows actually priced are counted.
            ++issues;
        }
        sqlite3_finalize(update);
        sqlite3_finalize(search);
    }
    // The library is committed before the update file's read transaction ends.
    exec(lib, "COMMIT");
    exec(upd, "COMMIT");
    for (sqlite3_stmt* s : {pubName, pubKey, newPrice, noMatch})
        sqlite3_finalize(s);
    sqlite3_close(upd);
    return issues;
}

// Opens the library and reads its schema outside the timing, then times the backup, the run and
// the re-read together. The issue count goes to issuesFound when that pointer is given.
Spent priceUpdateFloor(const QString& libraryPath, const QString& updatePath,
                       const QString& backupPath, long long* issuesFound)
{
    sqlite3* lib = openDb(libraryPath, SQLITE_OPEN_READWRITE);
    // The schema read, as the program's open has read it.
    exec(lib, "SELECT count(*) FROM sqlite_master");
    // Any backup left from an earlier run is removed, so the copy starts from an empty file.
    QFile::remove(backupPath);
    long long issues = 0;
    const Spent spent = measured([&] {
        // The backup through SQLite's online backup, as the program takes it.
        sqlite3* copy = openDb(backupPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // The whole library is copied in one step (-1 means all pages), and finish reports any
        // error of the copy.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", lib, "main");
        if (!backup)
            throw std::runtime_error("cannot back the library up");
        sqlite3_backup_step(backup, -1);
        check(sqlite3_backup_finish(backup), copy, "backup");
        sqlite3_close(copy);
        // The run uses the same library connection, after the backup has finished with it.
        issues = bareRunOn(lib, updatePath);
        // The program keeps the collection's totals after the update for the
        // value over time: every issue of every series read once more.
        sqlite3_stmt* list = prepare(lib, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "AND name GLOB '[1-4][01]*'");
        std::vector<std::string> tables;
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.push_back(columnText(list, 0));
        sqlite3_finalize(list);
        for (const std::string& t : tables) {
            sqlite3_stmt* rows =
                prepare(lib, "SELECT Copies, NMValue, Value, CondID, Date FROM " + sqlName(t));
            while (sqlite3_step(rows) == SQLITE_ROW) {
                // Each of the five columns is fetched as text, so SQLite does its conversion work;
                // the results are discarded.
                for (int c = 0; c < 5; ++c)
                    sqlite3_column_text(rows, c);
            }
            sqlite3_finalize(rows);
        }
    });
    sqlite3_close(lib);
    if (issuesFound)
        *issuesFound = issues;
    return spent;
}

// Reads the schema on a read-only connection before the clock starts.
Spent reportFloor(const QString& libraryPath)
{
    sqlite3* db = openDb(libraryPath, SQLITE_OPEN_READONLY);
    exec(db, "SELECT count(*) FROM sqlite_master");
    const Spent spent = measured([&] {
        std::vector<std::string> tables;
        sqlite3_stmt* list = prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                         "name GLOB '[1-4][01]*' ORDER BY name COLLATE NOCASE");
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.push_back(columnText(list, 0));
        sqlite3_finalize(list);
        for (const std::string& t : tables) {
            sqlite3_stmt* rows =
                prepare(db, "SELECT * FROM " + sqlName(t) + " ORDER BY SeriesNo, Issue");
            while (sqlite3_step(rows) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(rows); ++c)
                    sqlite3_column_text(rows, c);
            }
            sqlite3_finalize(rows);
        }
    });
    sqlite3_close(db);
    return spent;
}

namespace
{

std::string utf8(const QString& text)
{
    // toStdString gives the text as UTF-8.
    return text.toStdString();
}

// A name table's key for a name, the name added when new; each use counted.
class NameKeys
{
public:
    // Prepares three statements once: find a key by exact name, add a name with keycount 1, and
    // raise a key's keycount, where a NULL count becomes 1.
    NameKeys(sqlite3* db, const std::string& table, const std::string& name, const std::string& key)
        : m_db(db)
    {
        m_find = prepare(db, "SELECT " + sqlName(key) + " FROM " + sqlName(table) + " WHERE " +
                                 sqlName(name) + " = ?");
        m_add = prepare(db, "INSERT INTO " + sqlName(table) + " (" + sqlName(name) +
                                ", keycount) VALUES (?, 1)");
        m_count = prepare(db, "UPDATE " + sqlName(table) +
                                  " SET keycount = CASE WHEN keycount IS NULL THEN 1 ELSE "
                                  "keycount + 1 END WHERE " +
                                  sqlName(key) + " = ?");
    }
    ~NameKeys()
    {
        for (sqlite3_stmt* s : {m_find, m_add, m_count})
            sqlite3_finalize(s);
    }
    NameKeys(const NameKeys&) = delete;
    NameKeys& operator=(const NameKeys&) = delete;

    // A known name has its keycount raised and its key returned, taken from the first row the
    // search gives. A new name is inserted with count 1, and its new rowid is returned as the key.
    // m_find is reset before the other statements run.
    sqlite3_int64 use(const std::string& text)
    {
        bindText(m_find, 1, text);
        sqlite3_int64 key = 0;
        if (sqlite3_step(m_find) == SQLITE_ROW) {
            key = sqlite3_column_int64(m_find, 0);
            sqlite3_reset(m_find);
            sqlite3_bind_int64(m_count, 1, key);
            check(sqlite3_step(m_count), m_db, "count a name");
            sqlite3_reset(m_count);
            return key;
        }
        sqlite3_reset(m_find);
        bindText(m_add, 1, text);
        check(sqlite3_step(m_add), m_db, "add a name");
        sqlite3_reset(m_add);
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_find = nullptr;
    sqlite3_stmt* m_add = nullptr;
    sqlite3_stmt* m_count = nullptr;
};

// One series table's statements.
struct SeriesStatements {
    // Finds an existing copy with the same series number, publisher, issue, empty print and
    // condition.
    sqlite3_stmt* seek = nullptr;
    // Adds a new issue row with an empty Print.
    sqlite3_stmt* insert = nullptr;
    // Sets Copies on a row found by seek.
    sqlite3_stmt* copies = nullptr;
};

} // namespace

// Only the library open and the layout read happen outside the timing. Everything from reading the
// CSV file to the commit is timed.
Spent importFloor(const QString& libraryPath, const QString& csvPath, int* stored)
{
    sqlite3* db = openDb(libraryPath, SQLITE_OPEN_READWRITE);
    exec(db, "PRAGMA synchronous = FULL");
    // The layout of a series table and its indexes, from the library.
    std::string pattern, tableSql;
    std::vector<std::string> indexSql;
    std::unordered_map<std::string, bool> tables;
    {
        sqlite3_stmt* s = prepare(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table'");
        while (sqlite3_step(s) == SQLITE_ROW) {
            const std::string name = columnText(s, 0);
            tables.emplace(name, true);
            // rfind at position 0 returns 0 only when the name starts with "10".
            if (pattern.empty() && name.rfind("10", 0) == 0) {
                pattern = name;
                tableSql = columnText(s, 1);
            }
        }
        sqlite3_finalize(s);
        s = prepare(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?");
        bindText(s, 1, pattern);
        while (sqlite3_step(s) == SQLITE_ROW)
            indexSql.push_back(columnText(s, 0));
        sqlite3_finalize(s);
    }
    int rowsStored = 0;
    const Spent spent = measured([&] {
        const auto table = readCsvFile(csvPath, nullptr);
        if (!table)
            throw std::runtime_error("cannot read the file");
        const QList<ReadRow> rows = readImportRows(*table, guessMapping(table->headers), {});
        // Every name, table and issue write of the import happens in this one transaction.
        exec(db, "BEGIN");
        NameKeys pubs(db, "Pub", "Pub", "PubID");
        NameKeys locations(db, "Location", "Location", "LocID");
        NameKeys writers(db, "Writer", "Writer", "WriterID");
        NameKeys categories(db, "Catagory", "Catagory", "CatID");
        std::unordered_map<std::string, SeriesStatements> series;
        int indexNumber = 0;
        for (const ReadRow& row : rows) {
            // Rows that the mapping refused carry no issue; they are skipped and not counted.
            if (!row.issue)
                continue;
            const AddIssueRequest& r = row.issue->request;
            // The table name comes from the issue's type, the with-issues state and the encoded
            // series name.
            const std::string name = utf8(SeriesTableName(
                row.issue->type, SeriesTableState::WithIssues, EncodeSeriesName(r.series)));
            auto it = series.find(name);
            if (it == series.end()) {
                // A series table the library lacks is made from the pattern's CREATE text, with
                // the first quoted pattern name swapped for the new one, e.g. CREATE TABLE
                // "10Bench" (…) becomes CREATE TABLE "10New" (…).
                if (!tables.count(name)) {
                    std::string create = tableSql;
                    create.replace(create.find(sqlName(pattern)), sqlName(pattern).size(),
                                   sqlName(name));
                    exec(db, create);
                    // Each pattern index is rebuilt as CREATE INDEX "floor:N", keeping its ON
                    // clause and column list. N counts across every new table, so the index names
                    // never repeat.
                    for (std::string sql : indexSql) {
                        const auto on = sql.find(" ON ");
                        sql = "CREATE INDEX " + sqlName("floor:" + std::to_string(++indexNumber)) +
                              sql.substr(on, sql.find('(', on) - on) +
                              sql.substr(sql.find('(', on));
                        sql.replace(sql.find(sqlName(pattern)), sqlName(pattern).size(),
                                    sqlName(name));
                        exec(db, sql);
                    }
                    tables.emplace(name, true);
                }
                SeriesStatements s;
                // Issue IS ? lets an empty issue, bound as NULL, match a NULL issue.
                s.seek = prepare(db, "SELECT rowid, Copies FROM " + sqlName(name) +
                                         " WHERE SeriesNo = ? AND PubID = ? AND Issue IS ? AND "
                                         "(Print IS NULL OR Print = '') AND CondID = ?");
                s.insert = prepare(db, "INSERT INTO " + sqlName(name) +
                                           " (SeriesNo, Issue, Print, Title, PubID, CondID, "
                                           "Copies, NMValue, Value, LocID, WriterID, CatID, "
                                           "Comments) VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                           "?)");
                s.copies =
                    prepare(db, "UPDATE " + sqlName(name) + " SET Copies = ? WHERE rowid = ?");
                it = series.emplace(name, s).first;
            }
            const SeriesStatements& s = it->second;
            // The publisher is always looked up, even when empty. Location, writer and category
            // are looked up only when given, and 0 stands for none.
            const sqlite3_int64 pub = pubs.use(utf8(r.publisher));
            const sqlite3_int64 location =
                r.location.isEmpty() ? 0 : locations.use(utf8(r.location));
            const sqlite3_int64 writer = r.writer.isEmpty() ? 0 : writers.use(utf8(r.writer));
            const sqlite3_int64 category =
                r.category.isEmpty() ? 0 : categories.use(utf8(r.category));
            // An empty series number is both sought and stored as "1".
            bindText(s.seek, 1, utf8(r.seriesNo.isEmpty() ? QStringLiteral("1") : r.seriesNo));
            sqlite3_bind_int64(s.seek, 2, pub);
            if (r.issue.isEmpty())
                sqlite3_bind_null(s.seek, 3);
            else
                sqlite3_bind_int(s.seek, 3, r.issue.toInt());
            sqlite3_bind_int(s.seek, 4, row.issue->grade);
            // A matching copy has its Copies raised by the row's count, taken as at least 1.
            // Copies 2 plus an empty or zero count gives 3; plus "4" gives 6.
            if (sqlite3_step(s.seek) == SQLITE_ROW) {
                const sqlite3_int64 rowid = sqlite3_column_int64(s.seek, 0);
                const int copies = sqlite3_column_int(s.seek, 1);
                sqlite3_reset(s.seek);
                bindText(s.copies, 1, std::to_string(copies + std::max(1, r.copies.toInt())));
                sqlite3_bind_int64(s.copies, 2, rowid);
                check(sqlite3_step(s.copies), db, "count a copy");
                sqlite3_reset(s.copies);
            } else {
                sqlite3_reset(s.seek);
                bindText(s.insert, 1,
                         utf8(r.seriesNo.isEmpty() ? QStringLiteral("1") : r.seriesNo));
                if (r.issue.isEmpty())
                    sqlite3_bind_null(s.insert, 2);
                else
                    sqlite3_bind_int(s.insert, 2, r.issue.toInt());
                bindText(s.insert, 3, utf8(r.title));
                sqlite3_bind_int64(s.insert, 4, pub);
                sqlite3_bind_int(s.insert, 5, row.issue->grade);
                // An empty copies field is stored as "1".
                bindText(s.insert, 6, utf8(r.copies.isEmpty() ? QStringLiteral("1") : r.copies));
                bindText(s.insert, 7, utf8(r.nearMint));
                bindText(s.insert, 8, utf8(r.conditionValue));
                // Location and writer bind their key, or NULL for 0; the category below is bound
                // the same way.
                for (const auto& [place, key] : {std::pair{9, location}, std::pair{10, writer}}) {
                    if (key)
                        sqlite3_bind_int64(s.insert, place, key);
                    else
                        sqlite3_bind_null(s.insert, place);
                }
                if (category)
                    sqlite3_bind_int64(s.insert, 11, category);
                else
                    sqlite3_bind_null(s.insert, 11);
                bindText(s.insert, 12, utf8(r.comments));
                check(sqlite3_step(s.insert), db, "insert an issue");
                sqlite3_reset(s.insert);
            }
            // Both new rows and rows merged into an existing copy count as stored.
            ++rowsStored;
        }
        // Every series statement is finalized before the commit.
        for (auto& [name, s] : series) {
            for (sqlite3_stmt* st : {s.seek, s.insert, s.copies})
                sqlite3_finalize(st);
        }
        exec(db, "COMMIT");
    });
    sqlite3_close(db);
    if (stored)
        *stored = rowsStored;
    return spent;
}

// Rows in which the results of the two runs differ (0: both did the same).
long long differences(const QString& a, const QString& b)
{
    sqlite3* db = openDb(a, SQLITE_OPEN_READONLY);
    // The second library is attached through a bound path, so its path needs no quoting.
    sqlite3_stmt* attach = prepare(db, "ATTACH ? AS other");
    bindText(attach, 1, b.toStdString());
    check(sqlite3_step(attach), db, "attach");
    sqlite3_finalize(attach);
    long long count = 0;
    for (const char* table : {"NewPrice", "AutoNoMatch", "\"**Info\""}) {
        const std::string t = table;
        // EXCEPT is counted in both directions, so rows found only in a and rows found only in b
        // both add. EXCEPT compares distinct rows, so a repeated row counts once.
        for (const auto& [x, y] : {std::pair{"main.", "other."}, std::pair{"other.", "main."}}) {
            sqlite3_stmt* s = prepare(db, std::string("SELECT count(*) FROM (SELECT * FROM ") + x +
                                              t + " EXCEPT SELECT * FROM " + y + t + ")");
            if (sqlite3_step(s) == SQLITE_ROW)
                count += sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
    }
    sqlite3_close(db);
    return count;
}

} // namespace iw::bench
