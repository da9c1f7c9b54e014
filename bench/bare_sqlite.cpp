#include "bare_sqlite.h"

#include "data/series_tables.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace iw::bench
{

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

sqlite3* openDb(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + name.toStdString());
    return db;
}

void exec(sqlite3* db, const std::string& sql)
{
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, sql.c_str());
    return stmt;
}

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

std::string columnText(sqlite3_stmt* stmt, int i)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text) : std::string();
}

void bindText(sqlite3_stmt* stmt, int i, const std::string& text)
{
    sqlite3_bind_text(stmt, i, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

static std::optional<std::string> nullableText(sqlite3_stmt* stmt, int i)
{
    if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
        return std::nullopt;
    return columnText(stmt, i);
}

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
    exec(upd, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    exec(upd, "CREATE TABLE \"**Info\" (Edition TEXT); INSERT INTO \"**Info\" VALUES ('10/99')");
    exec(upd, "CREATE TABLE Pub (Pub TEXT, PubID INTEGER)");
    {
        sqlite3_stmt* pubs = prepare(lib, "SELECT Pub, PubID FROM Pub");
        sqlite3_stmt* ins = prepare(upd, "INSERT INTO Pub (Pub, PubID) VALUES (?, ?)");
        while (sqlite3_step(pubs) == SQLITE_ROW) {
            bindText(ins, 1, columnText(pubs, 0));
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
        exec(upd, "CREATE UNIQUE INDEX " + sqlName("u" + std::to_string(++n)) + " ON " +
                      sqlName(series) + " (Issue, SeriesNo, Print, PubID)");
        sqlite3_stmt* rows =
            prepare(lib, "SELECT DISTINCT Issue, SeriesNo, Print, PubID FROM " + sqlName(table));
        sqlite3_stmt* ins =
            prepare(upd, "INSERT OR IGNORE INTO " + sqlName(series) + " VALUES (?, ?, ?, ?, ?)");
        int pub = 0;
        std::string seriesNo = "1";
        int last = 0;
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
            pub = sqlite3_column_int(rows, 3) + 1000;
            last = std::max(last, issue);
            // About one issue in ten is missing from the file.
            if ((++row + n) % 10 != 0)
                add(issue, seriesNo, columnText(rows, 2), pub);
        }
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
    static const double multipliers[] = {1.5, 1, 0.7, 0.5, 0.4, 0.25, 0.1};
    if (nearMint == "$" || code < 0 || code > 6)
        return {};
    std::string digits;
    for (char c : nearMint) {
        if (c != '$' && c != ',')
            digits += c;
    }
    char* end = nullptr;
    const double amount = std::strtod(digits.c_str(), &end);
    if (digits.empty() || *end)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", amount * multipliers[code]);
    return text;
}

struct Row {
    sqlite3_int64 rowid;
    sqlite3_int64 pubId;
    int issue;
    std::optional<std::string> seriesNo; // nothing for a null
    std::optional<std::string> print;
    std::string value;
    int condId;
};

// The same run with nothing but SQLite: one transaction, prepared statements,
// publishers looked up once.
long long bareRun(const QString& libraryPath, const QString& updatePath)
{
    sqlite3* lib = openDb(libraryPath, SQLITE_OPEN_READWRITE);
    sqlite3* upd = openDb(QStringLiteral("file:%1?mode=ro").arg(updatePath),
                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    exec(lib, "PRAGMA synchronous = FULL");
    exec(upd, "PRAGMA trusted_schema = OFF; BEGIN");
    exec(lib, "BEGIN; DELETE FROM AutoNoMatch; DELETE FROM NewPrice");
    {
        sqlite3_stmt* edition = prepare(upd, "SELECT Edition FROM \"**Info\" LIMIT 1");
        sqlite3_step(edition);
        sqlite3_stmt* info = prepare(lib, "UPDATE \"**Info\" SET LastUpdated = ?");
        bindText(info, 1, columnText(edition, 0));
        check(sqlite3_step(info), lib, "info");
        sqlite3_finalize(info);
        sqlite3_finalize(edition);
    }
    sqlite3_stmt* pubName = prepare(lib, "SELECT Pub FROM Pub WHERE PubID = ?");
    sqlite3_stmt* pubKey =
        prepare(upd, "SELECT PubID FROM Pub WHERE Pub = ? COLLATE NOCASE ORDER BY PubID LIMIT 1");
    sqlite3_stmt* newPrice = prepare(lib, "INSERT INTO NewPrice (Series, Pub, Issue, Print, "
                                          "SeriesNo, OldPrice, NewPrice) VALUES (?,?,?,?,?,?,?)");
    sqlite3_stmt* noMatch = prepare(lib, "INSERT INTO AutoNoMatch (Series, Type, Pub, Issue, "
                                         "Print, SeriesNo) VALUES (?, ?, ?, ?, ?, ?)");
    struct Pub {
        std::string name;
        std::optional<sqlite3_int64> key;
    };
    std::unordered_map<sqlite3_int64, Pub> pubs;
    std::vector<std::string> tables;
    {
        sqlite3_stmt* list = prepare(lib, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.push_back(columnText(list, 0));
        sqlite3_finalize(list);
    }
    long long issues = 0;
    for (const std::string& table : tables) {
        if (table.size() < 3 || table[0] != '1' || table[1] != '0')
            continue;
        std::string series = table.substr(2);
        for (char& c : series) {
            if (c == '*')
                c = '.';
        }
        sqlite3_stmt* search = nullptr;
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
        sqlite3_stmt* update = prepare(lib, "UPDATE " + sqlName(table) +
                                                " SET NMValue = ?, Value = ? WHERE rowid = ?");
        for (const Row& row : rows) {
            auto it = pubs.find(row.pubId);
            if (it == pubs.end()) {
                Pub p;
                sqlite3_bind_int64(pubName, 1, row.pubId);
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
            if (it->second.key) {
                sqlite3_bind_int(search, 1, row.issue);
                bindText(search, 2, row.seriesNo.value_or(""));
                bindText(search, 3, row.print.value_or(""));
                sqlite3_bind_int64(search, 4, *it->second.key);
                if (sqlite3_step(search) == SQLITE_ROW)
                    found = columnText(search, 0);
                sqlite3_reset(search);
            }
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
            bindText(newPrice, 6, row.value.empty() ? newValue : row.value);
            bindText(newPrice, 7, newValue);
            check(sqlite3_step(newPrice), lib, "new price");
            sqlite3_reset(newPrice);
            ++issues;
        }
        sqlite3_finalize(update);
        sqlite3_finalize(search);
    }
    exec(lib, "COMMIT");
    exec(upd, "COMMIT");
    for (sqlite3_stmt* s : {pubName, pubKey, newPrice, noMatch})
        sqlite3_finalize(s);
    sqlite3_close(upd);
    sqlite3_close(lib);
    return issues;
}

// Rows in which the results of the two runs differ (0: both did the same).
long long differences(const QString& a, const QString& b)
{
    sqlite3* db = openDb(a, SQLITE_OPEN_READONLY);
    sqlite3_stmt* attach = prepare(db, "ATTACH ? AS other");
    bindText(attach, 1, b.toStdString());
    check(sqlite3_step(attach), db, "attach");
    sqlite3_finalize(attach);
    long long count = 0;
    for (const char* table : {"NewPrice", "AutoNoMatch", "\"**Info\""}) {
        const std::string t = table;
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
