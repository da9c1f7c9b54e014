#include "data/raw_statement.h"

#include "data/db_error.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace iw
{

namespace
{

bool isAscii(const unsigned char* text, int size)
{
    for (int i = 0; i < size; ++i) {
        if (text[i] >= 0x80)
            return false;
    }
    return true;
}

} // namespace

RawStatement::RawStatement(const QSqlDatabase& db, const QString& sql) : m_sql(sql)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3* const*>(handle.constData());
    if (!m_db)
        throw DbError(QSqlError(QStringLiteral("no SQLite connection"), QString(),
                                QSqlError::ConnectionError),
                      sql);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) !=
        SQLITE_OK)
        fail();
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_statement);
}

bool RawStatement::run(const QVariantList& values)
{
    return run(values.constData(), values.size());
}

bool RawStatement::run(std::initializer_list<QVariant> values)
{
    return run(values.begin(), qsizetype(values.size()));
}

bool RawStatement::run(const QVariant* values, qsizetype count)
{
    sqlite3_reset(m_statement);
    // Parameters left unbound are null, not the last run's values; when every
    // one is bound again there is nothing to clear.
    if (count < sqlite3_bind_parameter_count(m_statement))
        sqlite3_clear_bindings(m_statement);
    for (qsizetype i = 0; i < count; ++i)
        bind(int(i + 1), values[i]);
    return next();
}

bool RawStatement::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    sqlite3_reset(m_statement);
    return false;
}

void RawStatement::finish()
{
    sqlite3_reset(m_statement);
}

int RawStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString RawStatement::columnName(int column) const
{
    // Qt's driver drops the quotes SQLite leaves in a name.
    return QString::fromUtf8(sqlite3_column_name(m_statement, column)).remove(QLatin1Char('"'));
}

QVariant RawStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB:
        return bytes(column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        // Plain ASCII reads the same from the stored UTF-8 without SQLite
        // converting it; anything else is read as UTF-16, as Qt's driver reads it
        // (the two differ on bytes that are no UTF-8).
        const auto* text = sqlite3_column_text(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        if (text && isAscii(text, size))
            return QString::fromLatin1(reinterpret_cast<const char*>(text), size);
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(m_statement, column)),
                       sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar)));
    }
    }
}

RawStatement::Storage RawStatement::storage(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Storage::Integer;
    case SQLITE_FLOAT:
        return Storage::Real;
    case SQLITE_BLOB:
        return Storage::Bytes;
    case SQLITE_NULL:
        return Storage::Null;
    default:
        return Storage::Text;
    }
}

qint64 RawStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double RawStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString RawStatement::text(int column) const
{
    // The text pointer first: the length is of the form it was asked in.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

QByteArray RawStatement::bytes(int column) const
{
    const char* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

void RawStatement::bind(int at, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_statement, at);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
            rc = sqlite3_bind_int(m_statement, at, value.toInt());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_statement, at, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, at, value.toDouble());
            break;
        default: {
            const QString text = value.toString();
            rc = bindText(at, text);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

int RawStatement::bindText(int at, const QString& text)
{
    // Bound as UTF-8, the library's own encoding, SQLite need not convert it
    // on every comparison and write. A lone surrogate half is the one text
    // whose UTF-8 would differ from what SQLite makes of the UTF-16 Qt's driver
    // binds, so a text with any half goes the driver's way.
    constexpr qsizetype Short = 64;
    const QChar* units = text.constData();
    const qsizetype size = text.size();
    bool ascii = size <= Short;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i].unicode();
        if (QChar::isSurrogate(u))
            return sqlite3_bind_text16(m_statement, at, text.utf16(), int(size * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        ascii = ascii && u < 0x80;
    }
    if (ascii) {
        char bytes[Short];
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(units[i].unicode());
        return sqlite3_bind_text(m_statement, at, bytes, int(size), SQLITE_TRANSIENT);
    }
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(m_statement, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void RawStatement::fail()
{
    const int code = sqlite3_extended_errcode(m_db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (m_statement)
        sqlite3_reset(m_statement);
    throw DbError(QSqlError(message, message, QSqlError::StatementError, QString::number(code)),
                  m_sql);
}

} // namespace iw
