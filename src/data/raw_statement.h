#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>

struct sqlite3;
struct sqlite3_stmt;

class QSqlDatabase;

namespace iw
{

// A statement run through SQLite's own interface on a connection Qt SQL
// opened: where a statement is run or read a hundred thousand times, the
// QVariant round trips of QSqlQuery cost more than the work itself. Values
// are bound and read as Qt's driver binds and reads them, and failures throw
// DbError with SQLite's code, as runSql's do.
class RawStatement
{
public:
    // Prepares `sql` on the connection of `db`; throws DbError when it does
    // not prepare or `db` is no SQLite connection.
    RawStatement(const QSqlDatabase& db, const QString& sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // Binds `values` from the first parameter on, runs the statement to its
    // first row and says whether there is one. The statement is reset first.
    bool run(const QVariantList& values);
    // The same for values written out at the call: no list is made of them.
    bool run(std::initializer_list<QVariant> values);
    // The next row after the one run() found; false after the last.
    bool next();
    void finish();

    // The columns of its rows, named as Qt's driver names them.
    int columnCount() const;
    QString columnName(int column) const;

    // A column of the current row, as Qt's driver gives it.
    QVariant value(int column) const;

    // The same column read without a QVariant, for readers of many rows:
    // how it is stored, then the one of these its storage calls for.
    enum class Storage { Integer, Real, Text, Bytes, Null };
    Storage storage(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // Text as value() gives it, read from the stored UTF-8 without SQLite
    // converting it first.
    QString text(int column) const;
    QByteArray bytes(int column) const;

private:
    bool run(const QVariant* values, qsizetype count);
    void bind(int at, const QVariant& value);
    int bindText(int at, const QString& text);
    [[noreturn]] void fail();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
};

} // namespace iw
