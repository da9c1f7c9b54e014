#include "data/library_database.h"

#include "data/db_error.h"
#include "data/library_lock.h"
#include "data/lookup_tables.h"
#include "data/name_order.h"
#include "data/series_tables.h"
#include "data/sql_names.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPromise>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <optional>

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>

namespace iw
{

namespace
{

std::atomic<int> connectionCounter{0};

const QStringList& requiredObjects()
{
    static const QStringList names = [] {
        QStringList all;
        for (const NameTable& t : nameTables())
            all << t.table;
        return all + QStringList{QStringLiteral("Guest"),    QStringLiteral("**Info"),
                                 QStringLiteral("CMClear"),  QStringLiteral("QWish"),
                                 QStringLiteral("NewPrice"), QStringLiteral("AutoNoMatch")};
    }();
    return names;
}

// Never repeats within a run, so that no two lists of tables share a version.
quint64 nextTablesVersion()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// What one pass over the schema tells of a library.
struct SchemaListing {
    QStringList present;             // tables and views
    QList<SchemaObject> foreign;     // views and triggers the template does not hold exactly so
    QStringList tables;              // the library's own tables, in the case-blind order
    QHash<QString, QString> checked; // the statements with checks, by case-folded table name
};

// One pass over the schema: on a library of thousands of series each pass
// costs a read of every statement's row. Only the statements with checks, and
// those of views and triggers, leave the engine.
SchemaListing readSchemaListing(const QSqlDatabase& db)
{
    SchemaListing listing;
    QSqlQuery rows = runSql(
        db, QStringLiteral("SELECT type, name, tbl_name, CASE WHEN type <> 'table' OR sql LIKE "
                           "'%length(%' THEN sql END FROM sqlite_master WHERE type IN ('table', "
                           "'view', 'trigger') ORDER BY rowid"));
    const QString table = QStringLiteral("table");
    const QString view = QStringLiteral("view");
    while (rows.next()) {
        const QString type = rows.value(0).toString();
        const QString name = rows.value(1).toString();
        if (type == table || type == view)
            listing.present << name;
        if (type == table) {
            // SQLite's own tables are not the library's.
            if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            listing.tables << name;
            if (!rows.isNull(3))
                listing.checked.insert(name.toCaseFolded(), rows.value(3).toString());
            continue;
        }
        const SchemaObject object{type, name, rows.value(2).toString(), rows.value(3).toString()};
        const QList<SchemaObject>& own = templateObjects();
        const bool made = std::any_of(own.begin(), own.end(), [&](const SchemaObject& o) {
            return o.type == object.type && o.name == object.name && o.table == object.table &&
                   o.sql == object.sql;
        });
        if (!made)
            listing.foreign << object;
    }
    std::sort(listing.tables.begin(), listing.tables.end(), lessCaseBlind);
    return listing;
}

const SchemaObject* templateObjectNamed(const QString& name)
{
    for (const SchemaObject& own : templateObjects()) {
        if (sameName(own.name, name))
            return &own;
    }
    return nullptr;
}

QString quotedFile(const QString& path)
{
    return QStringLiteral("''") + QFileInfo(path).fileName() + QStringLiteral("''");
}

// The device and inode of the file at `path`; nothing when there is none.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair<quint64, quint64>(quint64(info.st_dev), quint64(info.st_ino));
}

} // namespace

QString LibraryDatabase::partName(const QString& table)
{
    static const char* const typeWords[] = {"", "issues", "annuals", "trade paperbacks",
                                            "miscellaneous"};
    const int digit = table.size() > 2 ? table.at(0).digitValue() : -1;
    const int state = table.size() > 2 ? table.at(1).digitValue() : -1;
    if (seriesTypeOfDigit(digit) && (state == 0 || state == 1))
        return QStringLiteral("the series ''%1'' (%2)")
            .arg(DecodeSeriesName(table.mid(2)), QLatin1String(typeWords[digit]));
    return QStringLiteral("the %1 table").arg(table);
}

namespace
{

// The lines of a check pragma are the one line "ok" when nothing is wrong.
bool checkFindsErrors(const QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery check = runSql(db, pragma);
    QStringList lines;
    while (check.next())
        lines << check.value(0).toString();
    return lines != QStringList{QStringLiteral("ok")};
}

// Every row of the table reads, with every value in it.
bool readsWhole(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(table))))
        return false;
    while (rows.next()) {
    }
    return !rows.lastError().isValid();
}

// "a, b and c"; past the first eight, how many more.
QString listForUser(QStringList items)
{
    constexpr int MostNamed = 8;
    const qsizetype more = items.size() - MostNamed;
    if (more > 0)
        items = items.mid(0, MostNamed) << QStringLiteral("%1 more").arg(more);
    if (items.size() == 1)
        return items.first();
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.last();
}

const QString NotWrittenTo =
    QStringLiteral("It was not opened, so that nothing is written to it; open a backup of it "
                   "instead.");

QString damagedText(const QString& path, const QString& where)
{
    return QStringLiteral("The library %1 is damaged: %2.").arg(quotedFile(path), where);
}

QString unreadableText(const QString& path, const QString& description)
{
    return QStringLiteral("The library %1 is damaged and cannot be read: %2")
        .arg(quotedFile(path), description);
}

// Ends a statement of the check as soon as the library is closed.
int stopWhenAsked(void* stop)
{
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// The whole check, on the thread that runs it: Qt's connections belong to the
// thread that made them. Read-only, so a damaged file is never written to.
QString checkSoundnessOf(const QString& path, const QString& connection,
                         const std::atomic<bool>& stop)
{
    QString found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        QUrl url = QUrl::fromLocalFile(path);
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
                if (sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData()))
                    sqlite3_progress_handler(sqlite, 1000, stopWhenAsked,
                                             const_cast<std::atomic<bool>*>(&stop));
            }
            try {
                runSql(db, QStringLiteral("PRAGMA trusted_schema = OFF"));
                const QString where = LibraryDatabase::damageOf(db);
                if (!where.isEmpty())
                    found = damagedText(path, where);
            } catch (const DbError& e) {
                found = unreadableText(path, e.description()) + QLatin1Char('.');
            }
        } else {
            found = unreadableText(path, db.lastError().databaseText()) + QLatin1Char('.');
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
#ifdef __GLIBC__
    // The check's own copy of the schema and its program (over 100 MiB for
    // 20,000 series) lived on this thread's heap, which would keep the freed
    // memory for itself: the program stays as small as before the check.
    malloc_trim(0);
#endif
    return stop ? QString() : found;
}

// The name SQL writes at `at` in `sql`, quoted in any of the engine's ways
// or bare; `at` is moved past it. Nothing when no name stands there.
std::optional<QString> readName(const QString& sql, qsizetype& at)
{
    while (at < sql.size() && sql.at(at).isSpace())
        ++at;
    if (at >= sql.size())
        return std::nullopt;
    const QChar open = sql.at(at);
    const QChar close = open == u'[' ? QChar(u']') : open;
    if (open == u'"' || open == u'`' || open == u'\'' || open == u'[') {
        QString name;
        for (qsizetype i = at + 1; i < sql.size(); ++i) {
            if (sql.at(i) != close) {
                name += sql.at(i);
                continue;
            }
            // A doubled quote stands for itself; brackets have no escape.
            if (open != u'[' && i + 1 < sql.size() && sql.at(i + 1) == close) {
                name += close;
                ++i;
                continue;
            }
            at = i + 1;
            return name;
        }
        return std::nullopt;
    }
    const qsizetype start = at;
    while (at < sql.size() && (sql.at(at).isLetterOrNumber() || sql.at(at) == u'_' ||
                               sql.at(at) == u'$' || sql.at(at).unicode() > 0x7f))
        ++at;
    if (at == start)
        return std::nullopt;
    return sql.mid(start, at - start);
}

// The statement that made `table` or one of its indexes, with the table's
// name written as `to`: "CREATE TABLE <table> ..." or "CREATE [UNIQUE] INDEX
// <index> ON <table> ...". Empty when the statement does not read so.
QString withTableNamed(const QString& sql, const QString& table, const QString& to)
{
    qsizetype at = 0;
    // A keyword is never quoted.
    const auto word = [&](const char* expected) {
        qsizetype next = at;
        while (next < sql.size() && sql.at(next).isSpace())
            ++next;
        if (next >= sql.size() || !sql.at(next).isLetter())
            return false;
        const std::optional<QString> read = readName(sql, next);
        if (!read || read->compare(QLatin1String(expected), Qt::CaseInsensitive) != 0)
            return false;
        at = next;
        return true;
    };
    if (!word("CREATE"))
        return {};
    if (!word("TABLE")) {
        word("UNIQUE");
        if (!word("INDEX") || !readName(sql, at) || !word("ON"))
            return {};
    }
    while (at < sql.size() && sql.at(at).isSpace())
        ++at;
    const qsizetype start = at;
    const std::optional<QString> name = readName(sql, at);
    if (!name || !sameName(*name, table))
        return {};
    return sql.left(start) + quoteIdentifier(to) + sql.mid(at);
}

} // namespace

struct LibraryDatabase::CheckThread {
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> thread;
};

LibraryDatabase::LibraryDatabase()
    : m_connection(QStringLiteral("inkwarden-library-%1").arg(++connectionCounter))
{
}

LibraryDatabase::~LibraryDatabase()
{
    close();
}

QString LibraryDatabase::lockFilePath(const QString& path)
{
    return path + QStringLiteral(".lock");
}

QString LibraryDatabase::checkLibraryFile(const QString& path)
{
    return checkFile(path, !hasUnfinishedChanges(path));
}

bool LibraryDatabase::hasUnfinishedChanges(const QString& path)
{
    if (path.isEmpty())
        return false;
    // SQLite plays a journal back only when its first byte is not zero; one
    // whose header was never written holds nothing to recover.
    QFile journal(path + QStringLiteral("-journal"));
    if (QFileInfo(journal).isFile() && journal.open(QIODevice::ReadOnly)) {
        char first = 0;
        if (journal.read(&first, 1) == 1 && first != 0)
            return true;
    }
    const QFileInfo wal(path + QStringLiteral("-wal"));
    return wal.isFile() && wal.size() > 0;
}

QString LibraryDatabase::damageOf(const QSqlDatabase& db)
{
    if (!checkFindsErrors(db, QStringLiteral("PRAGMA quick_check")))
        return {};
    // Which tables: those that cannot be read through, as a copy of what
    // still reads finds them. The check of one table alone is no guide: it
    // reports the damaged page again for every table, and the pages of the
    // others as never used.
    QStringList tables;
    {
        QSqlQuery names = runSql(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                    "'table' ORDER BY name"));
        while (names.next())
            tables << names.value(0).toString();
    }
    QStringList damaged;
    for (const QString& table : tables) {
        if (!readsWhole(db, table))
            damaged << partName(table);
    }
    if (damaged.isEmpty())
        return QStringLiteral("its free space or an index is in disorder, though every table "
                              "reads whole");
    return QStringLiteral("the damage is in ") + listForUser(damaged);
}

QString LibraryDatabase::readOnlyText(const QString& path)
{
    return QStringLiteral("The library %1 is read-only (the file or its folder cannot be written "
                          "to): it can be looked at, but nothing can be added to it or changed.")
        .arg(quotedFile(path));
}

QString LibraryDatabase::readOnlyText() const
{
    if (m_readOnly || m_foreign.isEmpty())
        return readOnlyText(m_path);
    return QStringLiteral("The library %1 is open read-only because it holds what Inkwarden does "
                          "not make (%2): it can be looked at, but nothing can be added to it or "
                          "changed. Open it again to remove that.")
        .arg(quotedFile(m_path), foreignObjectsText());
}

QString LibraryDatabase::foreignObjectsText() const
{
    QStringList named;
    for (const SchemaObject& object : m_foreign) {
        const bool view = object.type == QLatin1String("view");
        const QString kind = view ? QStringLiteral("view") : QStringLiteral("trigger");
        const SchemaObject* own = templateObjectNamed(object.name);
        if (own != nullptr && own->type == object.type)
            named << QStringLiteral("the changed %1 ''%2''").arg(kind, object.name);
        else if (!view)
            named << QStringLiteral("the trigger ''%1'' on %2")
                         .arg(object.name, partName(object.table));
        else if (own != nullptr || partName(object.name).startsWith(QLatin1String("the series")))
            named << QStringLiteral("the view ''%1'' in place of %2")
                         .arg(object.name, partName(object.name));
        else
            named << QStringLiteral("the view ''%1''").arg(object.name);
    }
    return named.isEmpty() ? QString() : listForUser(named);
}

void LibraryDatabase::removeForeignObjects()
{
    if (m_foreign.isEmpty())
        return;
    const QList<SchemaObject> foreign = m_foreign;
    const QSqlDatabase db = database();
    m_foreign.clear();
    try {
        runSql(db, QStringLiteral("PRAGMA query_only = OFF"));
        Transaction transaction(*this);
        for (const SchemaObject& object : foreign) {
            // A view takes its triggers with it.
            runSql(db, QStringLiteral("DROP %1 IF EXISTS %2")
                           .arg(object.type == QLatin1String("view") ? QStringLiteral("VIEW")
                                                                     : QStringLiteral("TRIGGER"),
                                quoteIdentifier(object.name)));
        }
        // What of the template's own they stood in for (a changed trigger, a
        // view under the name of a table) is made again as the template has it.
        QStringList names;
        QSqlQuery left = runSql(db, QStringLiteral("SELECT name FROM sqlite_master"));
        while (left.next())
            names << left.value(0).toString();
        for (const SchemaObject& own : templateObjects()) {
            if (!names.contains(own.name, Qt::CaseInsensitive))
                runSql(db, own.sql);
        }
        transaction.commit();
    } catch (const DbError&) {
        m_foreign = foreign;
        try {
            runSql(db, QStringLiteral("PRAGMA query_only = ON"));
        } catch (const DbError&) {
        }
        throw;
    }
    refreshTables();
}

QString LibraryDatabase::checkFile(const QString& path, bool judgeSize)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("The library file %1 was not found.").arg(quotedFile(path));
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a library file.").arg(quotedFile(path));
    // Reading a pipe would wait for a writer, and a device never ends.
    if (!info.isFile())
        return QStringLiteral("%1 is a device or a pipe, not a library file.")
            .arg(quotedFile(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The library file %1 cannot be read: %2")
            .arg(quotedFile(path), file.errorString());
    if (file.size() == 0)
        return QStringLiteral("The file %1 is empty: it is not an Inkwarden library.")
            .arg(quotedFile(path));
    const QByteArray header = file.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic))
        return QStringLiteral("The file %1 is not an Inkwarden library.").arg(quotedFile(path));

    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const quint32 applicationId = qFromBigEndian<quint32>(bytes + 68);
    if (applicationId != quint32(ApplicationId))
        return QStringLiteral("The file %1 is a database of another program, not an Inkwarden "
                              "library.")
            .arg(quotedFile(path));
    const quint32 userVersion = qFromBigEndian<quint32>(bytes + 60);
    if (userVersion > quint32(SchemaVersion))
        return QStringLiteral("The library %1 was made by a newer version of Inkwarden.")
            .arg(quotedFile(path));

    // The page count in the header is valid when the two change counters agree.
    quint32 pageSize = qFromBigEndian<quint16>(bytes + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pageCount = qFromBigEndian<quint32>(bytes + 28);
    const bool countValid =
        qFromBigEndian<quint32>(bytes + 24) == qFromBigEndian<quint32>(bytes + 92);
    if (pageSize < 512 ||
        (judgeSize && countValid && quint64(file.size()) < quint64(pageSize) * pageCount))
        return QStringLiteral("The library %1 is damaged: the file is shorter than its contents.")
            .arg(quotedFile(path));
    return {};
}

bool LibraryDatabase::open(const QString& path, QString* error, SoundnessCheck check)
{
    close();
    auto fail = [&](const QString& text) {
        close();
        if (error)
            *error = text;
        return false;
    };
    const bool unfinished = hasUnfinishedChanges(path);
    QString problem = checkFile(path, !unfinished);
    if (!problem.isEmpty())
        return fail(problem);

    // SQLite needs to write the file and to make its journal beside it.
    const QFileInfo info(path);
    const bool readOnly = !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable();
    if (readOnly && unfinished)
        return fail(QStringLiteral("The library %1 was left with unfinished changes in %2 and "
                                   "needs recovering, which cannot be done while the library or "
                                   "its folder is read-only. Copy both files to a folder you can "
                                   "write to and open the library there.")
                        .arg(quotedFile(path), quotedFile(path + QStringLiteral("-journal"))));

    if (!readOnly) {
        // Without a lock only where none can be made at all.
        QString refusal;
        m_lock = lockLibrary(path, lockFilePath(info.absoluteFilePath()), &refusal);
        if (!refusal.isEmpty())
            return fail(refusal);
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        // mode=rw: an existing file only, never a new empty one.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000") +
                             (readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        if (!db.open())
            return fail(QStringLiteral("The library %1 cannot be opened: %2")
                            .arg(quotedFile(path), db.lastError().databaseText()));
    }
    m_path = path;
    SchemaListing schema;
    try {
        const QSqlDatabase db = database();
        runSql(db, QStringLiteral("PRAGMA synchronous = FULL"));
        runSql(db, QStringLiteral("PRAGMA trusted_schema = OFF"));
        // The first read rolls back what an interrupted save left unfinished.
        schema = readSchemaListing(db);
        // Before anything is written: the engine itself refuses every change
        // while a view or trigger of another maker could act on it.
        m_foreign = schema.foreign;
        if (!m_foreign.isEmpty())
            runSql(db, QStringLiteral("PRAGMA query_only = ON"));
    } catch (const DbError& e) {
        constexpr int SqliteBusy = 5;
        constexpr int SqliteLocked = 6;
        constexpr int SqliteCorrupt = 11;
        constexpr int SqliteNotADatabase = 26;
        if (e.code() == SqliteBusy || e.code() == SqliteLocked)
            return fail(QStringLiteral("The library %1 is in use by another program. Try again "
                                       "when that program is done with it.")
                            .arg(quotedFile(path)));
        if (e.code() == SqliteCorrupt || e.code() == SqliteNotADatabase)
            return fail(QStringLiteral("The library %1 is damaged and cannot be read: %2")
                            .arg(quotedFile(path), e.description()));
        return fail(QStringLiteral("The library %1 cannot be read: %2")
                        .arg(quotedFile(path), e.description()));
    }

    // Only now, with SQLite's recovery done, does the file's size tell.
    if (unfinished) {
        problem = checkFile(path, true);
        if (!problem.isEmpty())
            return fail(problem);
    }
    // Damage found before a save costs nothing; found by a save, it costs that
    // save and whatever the engine then writes over. A damaged file is never
    // written to: writes wait for the check (Transaction).
    if (check == SoundnessCheck::Now) {
        try {
            const QString damage = damageOf(database());
            if (!damage.isEmpty())
                return fail(damagedText(path, damage) + QLatin1Char(' ') + NotWrittenTo);
        } catch (const DbError& e) {
            return fail(unreadableText(path, e.description()));
        }
    }
    for (const QString& required : requiredObjects()) {
        if (!schema.present.contains(required, Qt::CaseInsensitive))
            return fail(QStringLiteral("The library %1 is incomplete: it has no %2 table.")
                            .arg(quotedFile(path), required));
    }
    m_tables = schema.tables;
    m_tablesVersion = nextTablesVersion();
    m_checkedSql = schema.checked;
    m_readOnly = readOnly;
    if (const auto identity = fileIdentity(path)) {
        m_device = identity->first;
        m_inode = identity->second;
    }
    if (check == SoundnessCheck::Behind)
        startSoundnessCheck(info.absoluteFilePath());
    return true;
}

void LibraryDatabase::startSoundnessCheck(const QString& absolutePath)
{
    auto promise = std::make_shared<QPromise<QString>>();
    m_soundness = promise->future();
    promise->start();
    m_checkThread = std::make_unique<CheckThread>();
    const std::atomic<bool>* stop = &m_checkThread->stop;
    const QString connection = m_connection + QStringLiteral("-check");
    m_checkThread->thread.reset(QThread::create([promise, absolutePath, connection, stop] {
        promise->addResult(checkSoundnessOf(absolutePath, connection, *stop));
        promise->finish();
    }));
    m_checkThread->thread->start(QThread::LowPriority);
}

QString LibraryDatabase::damageFound() const
{
    if (!m_checkThread)
        return {};
    QFuture<QString> check = m_soundness;
    check.waitForFinished();
    return check.resultCount() > 0 ? check.result() : QString();
}

void LibraryDatabase::holdWritesUntil(const QFuture<void>& work)
{
    m_heldWrites << work;
}

QString LibraryDatabase::settleBeforeWriting()
{
    const bool done = (!m_checkThread || m_soundness.isFinished()) &&
                      std::all_of(m_heldWrites.begin(), m_heldWrites.end(),
                                  [](const QFuture<void>& work) { return work.isFinished(); });
    if (done) {
        m_heldWrites.clear();
        return damageFound();
    }
    if (writeWaitShown)
        writeWaitShown(true);
    QString damage = damageFound();
    for (QFuture<void>& work : m_heldWrites)
        work.waitForFinished();
    m_heldWrites.clear();
    if (writeWaitShown)
        writeWaitShown(false);
    return damage;
}

bool LibraryDatabase::fileStillThere() const
{
    const auto identity = fileIdentity(m_path);
    return identity && identity->first == m_device && identity->second == m_inode;
}

void LibraryDatabase::close()
{
    if (m_checkThread) {
        m_checkThread->stop = true;
        m_checkThread->thread->wait();
        m_checkThread.reset();
    }
    m_soundness = QFuture<QString>();
    m_heldWrites.clear();
    m_readOnly = false;
    m_foreign.clear();
    m_device = 0;
    m_inode = 0;
    m_tables.clear();
    m_tablesVersion = nextTablesVersion();
    m_checkedSql.clear();
    m_path.clear();
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    // Only once the connection is gone may another copy have the library.
    m_lock.reset();
}

bool LibraryDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connection) &&
           QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase LibraryDatabase::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool LibraryDatabase::hasTable(const QString& name) const
{
    const auto it = std::lower_bound(m_tables.begin(), m_tables.end(), name, lessCaseBlind);
    if (it != m_tables.end() && sameName(*it, name))
        return true;
    // Names equal but for case sort next to each other; lower_bound may stop on
    // a different-case twin that sorts after the probe.
    return it != m_tables.begin() && sameName(*(it - 1), name);
}

void LibraryDatabase::refreshTables()
{
    SchemaListing schema = readSchemaListing(database());
    m_tables = std::move(schema.tables);
    m_tablesVersion = nextTablesVersion();
    m_checkedSql = std::move(schema.checked);
}

QString LibraryDatabase::checkedTableSql(const QString& table) const
{
    return m_checkedSql.value(table.toCaseFolded());
}

void LibraryDatabase::insertTableName(const QString& name)
{
    m_tables.insert(std::lower_bound(m_tables.begin(), m_tables.end(), name, lessCaseBlind), name);
    m_tablesVersion = nextTablesVersion();
}

void LibraryDatabase::removeTableName(const QString& name)
{
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        if (sameName(m_tables.at(i), name)) {
            m_tables.removeAt(i);
            m_tablesVersion = nextTablesVersion();
            return;
        }
    }
}

void LibraryDatabase::createTable(const QString& name, const QString& columnsSql,
                                  const QList<IndexSpec>& indexes)
{
    const QSqlDatabase db = database();
    const QString create =
        QStringLiteral("CREATE TABLE %1 (%2) STRICT").arg(quoteIdentifier(name), columnsSql);
    runSql(db, create);
    if (columnsSql.contains(QLatin1String("length("), Qt::CaseInsensitive))
        m_checkedSql.insert(name.toCaseFolded(), create);
    // Index names are database-wide and must outlive renames of their table,
    // so each gets a name of its own; the program finds an index by its columns.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(16);
    for (const IndexSpec& index : indexes) {
        QStringList columns;
        for (const QString& column : index.columns)
            columns << quoteIdentifier(column);
        runSql(db, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                            quoteIdentifier(QStringLiteral("%1:%2").arg(tag, index.name)),
                            quoteIdentifier(name), columns.join(QStringLiteral(", "))));
    }
    insertTableName(name);
}

void LibraryDatabase::renameTable(const QString& from, const QString& to)
{
    // The engine reads every statement of the schema on a rename, whichever
    // way (its legacy rename too): seconds in a library of 20,000 series. An
    // empty table, as a series gaining its first issue or losing its last
    // one, is made again under the new name instead.
    if (!remakeEmptyTable(from, to)) {
        runSql(database(), QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                               .arg(quoteIdentifier(from), quoteIdentifier(to)));
    }
    removeTableName(from);
    insertTableName(to);
    if (const QString sql = m_checkedSql.take(from.toCaseFolded()); !sql.isEmpty())
        m_checkedSql.insert(to.toCaseFolded(), sql);
}

bool LibraryDatabase::remakeEmptyTable(const QString& from, const QString& to)
{
    const QSqlDatabase db = database();
    if (sameName(from, to) ||
        runSql(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteIdentifier(from))).next())
        return false;
    // What the engine's rename would rewrite as well, left to it: a view or
    // trigger that names the table, a reference to it from another table.
    QString pattern = from;
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    if (runSql(db,
               QStringLiteral("SELECT 1 FROM sqlite_master WHERE tbl_name <> ? COLLATE NOCASE "
                              "AND (sql LIKE '%references%' OR (type IN ('view', 'trigger') AND "
                              "sql LIKE ? ESCAPE '\\')) LIMIT 1"),
               {from, QLatin1Char('%') + pattern + QLatin1Char('%')})
            .next())
        return false;
    QString table;
    QStringList indexes;
    QSqlQuery own =
        runSql(db,
               QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? COLLATE "
                              "NOCASE ORDER BY rowid"),
               {from});
    while (own.next()) {
        const QString type = own.value(0).toString();
        // The engine's own indexes (of a UNIQUE column) come again with the table.
        if (type == QLatin1String("index") && own.isNull(1))
            continue;
        const QString made = withTableNamed(own.value(1).toString(), from, to);
        if (made.isEmpty() || (type != QLatin1String("table") && type != QLatin1String("index")))
            return false;
        if (type == QLatin1String("table"))
            table = made;
        else
            indexes << made;
    }
    // A statement still reading would keep the engine from dropping the table.
    own.finish();
    if (table.isEmpty())
        return false;
    // The indexes keep their names, free again once the old table is gone.
    runSql(db, QStringLiteral("SAVEPOINT remake"));
    try {
        runSql(db, table);
        runSql(db, QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(from)));
        for (const QString& index : indexes)
            runSql(db, index);
        runSql(db, QStringLiteral("RELEASE remake"));
    } catch (const DbError& e) {
        try {
            runSql(db, QStringLiteral("ROLLBACK TO remake"));
            runSql(db, QStringLiteral("RELEASE remake"));
        } catch (const DbError&) {
        }
        // A table still being read cannot be dropped: the engine's rename then.
        constexpr int SqliteLocked = 6;
        if (e.code() == SqliteLocked)
            return false;
        throw;
    }
    return true;
}

void LibraryDatabase::dropTable(const QString& name)
{
    runSql(database(), QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)));
    removeTableName(name);
    m_checkedSql.remove(name.toCaseFolded());
}

Transaction::Transaction(LibraryDatabase& library) : m_library(library)
{
    QSqlDatabase db = library.database();
    // Writes to a library deleted or moved away would be lost, and a journal
    // made under its old name would not go with it.
    if (!library.fileStillThere()) {
        const QString text =
            QStringLiteral("The library %1 was deleted, moved or replaced while it was open: "
                           "nothing more is written to it. Open the library again.")
                .arg(quotedFile(library.path()));
        throw DbError(QSqlError(text, text, QSqlError::TransactionError), QStringLiteral("BEGIN"));
    }
    // A library that is only looked at: the operations say so before they
    // begin, and any write that did not ask is stopped here.
    if (library.isReadOnly()) {
        const QString text = library.readOnlyText();
        constexpr char SqliteReadOnly[] = "8";
        throw DbError(
            QSqlError(text, text, QSqlError::TransactionError, QString::fromLatin1(SqliteReadOnly)),
            QStringLiteral("BEGIN"));
    }
    // Found damaged, the file is only read: a write would build on broken
    // pages and could spread the damage.
    if (const QString damage = library.settleBeforeWriting(); !damage.isEmpty()) {
        const QString text =
            damage + QStringLiteral(" Nothing is written to it; open a backup of it instead.");
        throw DbError(QSqlError(text, text, QSqlError::TransactionError), QStringLiteral("BEGIN"));
    }
    if (!db.transaction())
        throw DbError(db.lastError(), QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    // As a statement, so that a failure keeps the engine's code (busy, full,
    // I/O); the driver's own commit reports none. A refused commit leaves the
    // transaction open for the rollback.
    runSql(m_library.database(), QStringLiteral("COMMIT"));
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    QSqlDatabase db = m_library.database();
    db.rollback();
    // Table creations and renames inside the transaction are undone too.
    try {
        m_library.refreshTables();
    } catch (const DbError&) {
    }
}

} // namespace iw
