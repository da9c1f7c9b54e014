#include "priceupdate/price_update.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/prompter.h"
#include "data/raw_statement.h"
#include "data/series_tables.h"
#include "data/sql_names.h"
#include "stats/value_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

#include <sys/stat.h>

namespace iw
{

namespace
{

const QString InfoTable = QStringLiteral("**Info");
const QString PubTable = QStringLiteral("Pub");

std::atomic<int> connectionCounter{0};

// Failures of the machine rather than of one row: the run cannot go on
// trusting what it reads or writes.
bool endsTheRun(const DbError& e)
{
    constexpr int SqliteNoMem = 7;
    constexpr int SqliteIoErr = 10;
    constexpr int SqliteFull = 13;
    const int c = e.code();
    return c == SqliteNoMem || c == SqliteIoErr || c == SqliteFull;
}

QString quoted(const QString& text)
{
    return QStringLiteral("''") + text + QStringLiteral("''");
}

// One file, by whatever name it is reached (a link, another spelling of its folder).
bool sameFile(const QString& a, const QString& b)
{
    struct stat first {
    };
    struct stat second {
    };
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString columnList(const QStringList& columns)
{
    QStringList quotedColumns;
    for (const QString& column : columns)
        quotedColumns << quoteIdentifier(column);
    return quotedColumns.join(QStringLiteral(", "));
}

// The key as the 32-bit number a series update table stores, when it is one.
std::optional<qint64> key32(const QVariant& value)
{
    bool ok = false;
    qint64 key = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        key = value.toLongLong(&ok);
        break;
    case QMetaType::Double: {
        const double d = value.toDouble();
        ok = d == double(qint64(d));
        key = qint64(d);
        break;
    }
    case QMetaType::QString:
        key = value.toString().trimmed().toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok || key < std::numeric_limits<qint32>::min() || key > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return key;
}

// A near-mint value the update file gives: money text, an empty money field
// ("" or "$" alone, which values the copy at nothing) or a stored number.
bool isAmount(const QVariant& value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        return text.isEmpty() || text == QLatin1String("$") || parseMoney(text).has_value();
    }
    default:
        return false;
    }
}

// The stored columns tell the empty text from null: "no value" and "no name"
// are the empty text.
QString emptyIfNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool isBlank(const QVariant& value)
{
    return value.isNull() || value.toString().isEmpty();
}

// The update file: made elsewhere, so it is opened read-only and untrusted on
// a connection of its own. Nothing in it (triggers, views, odd indexes, a
// table named like one of the library's) can reach the library's connection,
// and it is read under one read transaction for the whole run.
class UpdateFile
{
public:
    UpdateFile() : m_connection(QStringLiteral("inkwarden-update-%1").arg(++connectionCounter)) {}
    ~UpdateFile() { close(); }
    UpdateFile(const UpdateFile&) = delete;
    UpdateFile& operator=(const UpdateFile&) = delete;

    // Opens and checks the file; the text for the user when it cannot serve.
    QString open(const QString& path);
    QSqlDatabase database() const { return QSqlDatabase::database(m_connection, false); }
    const QString& edition() const { return m_edition; }

    // The search of the series update table of `series` (the name as the user
    // sees it), ready to bind Issue, SeriesNo, Print and PubID; nullptr when the
    // file has no usable table for it. Throws DbError only for failures that
    // end the run.
    RawStatement* seriesSearch(const QString& series);

    // The update file's key of a publisher name; nothing when the file lacks
    // the publisher or its key cannot be read.
    std::optional<qint64> publisherKey(const QString& name);

private:
    void close();
    // The stored name of a plain table, letter case ignored.
    QString storedTable(const QString& name) const;
    QStringList columnsOf(const QString& table);
    bool hasColumns(const QString& table, const QStringList& wanted);

    QString m_connection;
    QString m_edition;
    QHash<QString, QString> m_tables; // folded name -> stored name
    std::optional<RawStatement> m_search;
};

QString UpdateFile::open(const QString& path)
{
    const QFileInfo info(path);
    const QString file = quoted(info.fileName());
    if (!info.exists())
        return QStringLiteral("The update file %1 was not found.")
            .arg(quoted(QDir::toNativeSeparators(path)));
    if (!info.isFile())
        return QStringLiteral("%1 is a folder, not an update file.").arg(file);
    // Opened only for reading, the file cannot be put back in order, and
    // read as it lies it would give a half-made edition.
    if (LibraryDatabase::hasUnfinishedChanges(path)) {
        const QString journal = QFileInfo::exists(path + QStringLiteral("-journal"))
                                    ? path + QStringLiteral("-journal")
                                    : path + QStringLiteral("-wal");
        return QStringLiteral("The update file %1 has unfinished changes (%2 lies beside it), so "
                              "it is not used: get a fresh copy of it.")
            .arg(file, quoted(QFileInfo(journal).fileName()));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        // mode=ro: the file is only read, and never created when it is missing.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open())
            return QStringLiteral("The file %1 cannot be read as an update file: %2")
                .arg(file, db.lastError().databaseText());
    }
    try {
        const QSqlDatabase db = database();
        // Nothing the file's schema holds runs as code of the program.
        runSql(db, QStringLiteral("PRAGMA trusted_schema = OFF"));
        runSql(db, QStringLiteral("BEGIN"));
        QSqlQuery tables = runSql(db, QStringLiteral("SELECT name, sql FROM sqlite_master "
                                                     "WHERE type = 'table'"));
        while (tables.next()) {
            const QString name = tables.value(0).toString();
            // A virtual table is code of some module, not rows of the file.
            if (tables.value(1).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"),
                                                                Qt::CaseInsensitive))
                continue;
            m_tables.insert(name.toCaseFolded(), name);
        }

        const QString info = storedTable(InfoTable);
        if (info.isEmpty())
            return QStringLiteral("The file %1 is not an update file: it has no **Info table.")
                .arg(file);
        if (!hasColumns(info, {QStringLiteral("Edition")}))
            return QStringLiteral("The update file %1 names no edition: its **Info table has no "
                                  "Edition column.")
                .arg(file);
        QSqlQuery edition =
            runSql(db, QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                           .arg(quoteIdentifier(QStringLiteral("Edition")), quoteIdentifier(info)));
        if (!edition.next()) {
            if (edition.lastError().isValid())
                throw DbError(edition.lastError(), edition.lastQuery());
            return QStringLiteral("The update file %1 names no edition: its **Info table is "
                                  "empty.")
                .arg(file);
        }
        m_edition = edition.value(0).toString();

        const QString pub = storedTable(PubTable);
        if (pub.isEmpty())
            return QStringLiteral("The file %1 is not an update file: it has no Pub table.")
                .arg(file);
        const NameTable pubs = *nameTable(PubTable);
        if (!hasColumns(pub, {pubs.nameColumn, pubs.keyColumn}))
            return QStringLiteral("The update file %1 cannot be used: its Pub table has no Pub "
                                  "and PubID columns.")
                .arg(file);
        runSql(db, QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                       .arg(columnList({pubs.nameColumn, pubs.keyColumn}), quoteIdentifier(pub)));
    } catch (const DbError& e) {
        return QStringLiteral("The file %1 cannot be read as an update file: %2")
            .arg(file, e.description());
    }
    return {};
}

void UpdateFile::close()
{
    m_search.reset();
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.rollback(); // the read transaction
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString UpdateFile::storedTable(const QString& name) const
{
    return m_tables.value(name.toCaseFolded());
}

QStringList UpdateFile::columnsOf(const QString& table)
{
    QSqlQuery query =
        runSql(database(), QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool UpdateFile::hasColumns(const QString& table, const QStringList& wanted)
{
    const QStringList present = columnsOf(table);
    for (const QString& column : wanted) {
        if (!present.contains(column, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

RawStatement* UpdateFile::seriesSearch(const QString& series)
{
    m_search.reset();
    const QString table = storedTable(series);
    if (table.isEmpty())
        return nullptr;
    // Every column is named through the table's alias: a column the table
    // lacks then fails the statement, where a bare "Value" would be read as
    // the text 'Value'. Such a table is as good as missing: its series must
    // never be matched against rows of another kind. Equality on the
    // columns, whatever the file's indexes are called; texts compare as the
    // library's seeks do, letter case ignored, and a missing text counts as
    // the empty one.
    const auto column = [](const char* name) {
        return QStringLiteral("u.") + quoteIdentifier(QLatin1String(name));
    };
    try {
        m_search.emplace(
            database(),
            QStringLiteral("SELECT %1 FROM %2 AS u WHERE %3 = ? AND ifnull(%4, '') = ? COLLATE "
                           "NOCASE AND ifnull(%5, '') = ? COLLATE NOCASE AND %6 = ? LIMIT 1")
                .arg(column("Value"), quoteIdentifier(table), column("Issue"), column("SeriesNo"),
                     column("Print"), column("PubID")));
        return &*m_search;
    } catch (const DbError& e) {
        if (endsTheRun(e))
            throw;
        m_search.reset();
        return nullptr;
    }
}

std::optional<qint64> UpdateFile::publisherKey(const QString& name)
{
    try {
        const QVariant key = PriceUpdateLookup(database(), name, PubTable, PriceLookupMode::Auto);
        if (key.isNull())
            return std::nullopt;
        return key.toLongLong();
    } catch (const DbError& e) {
        if (endsTheRun(e))
            throw;
        return std::nullopt;
    }
}

// One issue row of a series table as the run reads it.
struct StoredIssue {
    qint64 rowid;
    QVariant pubId;
    QVariant issue;
    QVariant seriesNo;
    QVariant print;
    QVariant value;
    QVariant condId;
};

struct Publisher {
    QString name;                 // in the library; empty when the key has no row
    std::optional<qint64> update; // the update file's key for that name
};

// The walk over the library, inside the run's transaction.
class Run
{
public:
    Run(LibraryDatabase& library, UpdateFile& file, PriceUpdateResult& result)
        : m_library(library), m_file(file), m_result(result)
    {
        const QSqlDatabase db = library.database();
        m_noSeries = prepareSql(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?)")
                    .arg(quoteIdentifier(QStringLiteral("AutoNoMatch")),
                         columnList({QStringLiteral("Series"), QStringLiteral("Type")})));
        m_noIssue.emplace(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(quoteIdentifier(QStringLiteral("AutoNoMatch")),
                         columnList({QStringLiteral("Series"), QStringLiteral("Type"),
                                     QStringLiteral("Pub"), QStringLiteral("Issue"),
                                     QStringLiteral("Print"), QStringLiteral("SeriesNo")})));
        m_newPrice.emplace(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)")
                    .arg(quoteIdentifier(QStringLiteral("NewPrice")),
                         columnList({QStringLiteral("Series"), QStringLiteral("Pub"),
                                     QStringLiteral("Issue"), QStringLiteral("Print"),
                                     QStringLiteral("SeriesNo"), QStringLiteral("OldPrice"),
                                     QStringLiteral("NewPrice")})));
    }

    void series(const QString& table);

private:
    const Publisher& publisher(const QVariant& pubId);
    const Publisher& lookUpPublisher(const QVariant& pubId);

    LibraryDatabase& m_library;
    UpdateFile& m_file;
    PriceUpdateResult& m_result;
    QSqlQuery m_noSeries;
    std::optional<RawStatement> m_noIssue;
    std::optional<RawStatement> m_newPrice;
    // Publishers met so far, by the library's key: looked up once per run.
    // Keys stored as numbers, nearly all of them, are found without text.
    QHash<qint64, Publisher> m_numberedPublishers;
    QHash<QString, Publisher> m_publishers;
};

const Publisher& Run::publisher(const QVariant& pubId)
{
    if (pubId.typeId() != QMetaType::LongLong || pubId.isNull())
        return lookUpPublisher(pubId);
    const qint64 key = pubId.toLongLong();
    auto it = m_numberedPublishers.find(key);
    if (it == m_numberedPublishers.end())
        it = m_numberedPublishers.insert(key, lookUpPublisher(pubId));
    return *it;
}

const Publisher& Run::lookUpPublisher(const QVariant& pubId)
{
    const QString cacheKey = pubId.isNull() ? QString() : pubId.toString();
    auto it = m_publishers.find(cacheKey);
    if (it != m_publishers.end())
        return *it;
    Publisher p;
    p.name =
        PriceUpdateLookup(m_library.database(), pubId, PubTable, PriceLookupMode::Name).toString();
    if (!p.name.isEmpty())
        p.update = m_file.publisherKey(p.name);
    return *m_publishers.insert(cacheKey, p);
}

void Run::series(const QString& table)
{
    ++m_result.seriesWalked;
    const QString series = DecodeSeriesName(table.mid(2));
    RawStatement* search = m_file.seriesSearch(series);
    if (!search) {
        runPrepared(m_noSeries, {series, int(NoMatchType::SeriesMissing)});
        ++m_result.seriesMissing;
        return;
    }

    // Kept with the library's list of tables: no pass over the schema.
    const NarrowerWidths narrower = narrowerWidths(m_library, table);
    // A text no longer than its column's width in UTF-16 units fits for
    // certain; only a longer one needs the full check of an issue row.
    const auto widthOf = [&](const QString& column) -> qsizetype {
        const int width = issueColumnWidth(column);
        return width > 0 ? narrower.value(column, width) : -1;
    };
    const qsizetype nearMintWidth = widthOf(QStringLiteral("NMValue"));
    const qsizetype valueWidth = widthOf(QStringLiteral("Value"));
    QList<StoredIssue> issues;
    {
        RawStatement rows(m_library.database(),
                          QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                              .arg(columnList({QStringLiteral("PubID"), QStringLiteral("Issue"),
                                               QStringLiteral("SeriesNo"), QStringLiteral("Print"),
                                               QStringLiteral("Value"), QStringLiteral("CondID")}),
                                   quoteIdentifier(table)));
        for (bool row = rows.run({}); row; row = rows.next())
            issues.append({rows.value(0).toLongLong(), rows.value(1), rows.value(2), rows.value(3),
                           rows.value(4), rows.value(5), rows.value(6)});
    }

    // Every issue is looked up before anything of the series is written: a
    // table of the file that fails to read part-way is as good as missing,
    // like one that does not read at all, and leaves nothing half done.
    struct Match {
        QString publisher;             // the library's name of the issue's publisher
        std::optional<QVariant> value; // the file's near-mint value; nothing when not found
    };
    QList<Match> found;
    found.reserve(issues.size());
    for (const StoredIssue& issue : issues) {
        const Publisher& pub = publisher(issue.pubId);
        found.append({pub.name, std::nullopt});
        // Each row is matched on its own publisher only: a publisher the file
        // lacks finds nothing.
        if (!pub.update)
            continue;
        try {
            if (search->run({issue.issue, emptyIfNull(issue.seriesNo.toString()),
                             emptyIfNull(issue.print.toString()), *pub.update}))
                found.last().value = search->value(0);
            search->finish();
        } catch (const DbError& e) {
            if (endsTheRun(e))
                throw;
            runPrepared(m_noSeries, {series, int(NoMatchType::SeriesMissing)});
            ++m_result.seriesMissing;
            return;
        }
    }

    // The new values go through the checks of every write of an issue row;
    // the statement itself is run raw.
    RawStatement update(m_library.database(),
                        QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE rowid = ?")
                            .arg(quoteIdentifier(table), quoteIdentifier(QStringLiteral("NMValue")),
                                 quoteIdentifier(QStringLiteral("Value"))));
    for (qsizetype i = 0; i < issues.size(); ++i) {
        const StoredIssue& issue = issues.at(i);
        const Match& match = found.at(i);
        auto noMatch = [&](NoMatchType type) {
            m_noIssue->run(
                {series, int(type), match.publisher, issue.issue, issue.print, issue.seriesNo});
        };
        if (!match.value) {
            noMatch(NoMatchType::IssueMissing);
            ++m_result.issuesNotFound;
            continue;
        }
        const QVariant& updateValue = *match.value;
        // An issue left unchanged is named in the no-match report: among
        // thousands a collector could not find it otherwise.
        if (!isAmount(updateValue)) {
            noMatch(NoMatchType::NotAnAmount);
            ++m_result.issuesNotUpdated;
            continue;
        }
        const QString nearMint = updateValue.toString();
        const QString newValue = emptyIfNull(ConditionValue(nearMint, issue.condId));
        const QString oldValue = isBlank(issue.value) ? newValue : issue.value.toString();
        // The issue first: the price change is recorded only once the library
        // has taken it.
        try {
            if (nearMint.size() > nearMintWidth || newValue.size() > valueWidth) {
                IssueRow row;
                row.set(u"NMValue", nearMint).set(u"Value", newValue);
                if (const auto problem = issueRowProblem(row, narrower))
                    throw IssueRowRefused(*problem);
            }
            update.run({nearMint, newValue, issue.rowid});
        } catch (const DbError& e) {
            if (!e.isRowLevel())
                throw;
            noMatch(NoMatchType::TooLong);
            ++m_result.issuesNotUpdated;
            continue;
        }
        m_newPrice->run({series, match.publisher, issue.issue, issue.print, issue.seriesNo,
                         oldValue, newValue});
        ++m_result.issuesFound;
    }
}

QString completeText(int notUpdated)
{
    QString text = QStringLiteral("AutoUpdate is complete.");
    if (notUpdated == 1)
        text += QStringLiteral("\n\n1 issue could not be updated: its new value in the update "
                               "file is not an amount or is too long. The NoMatch Report "
                               "names it.");
    else if (notUpdated > 1)
        text += QStringLiteral("\n\n%1 issues could not be updated: their new values in the "
                               "update file are not amounts or are too long. The NoMatch "
                               "Report names them.")
                    .arg(notUpdated);
    return text;
}

const QString UnchangedText =
    QStringLiteral("Nothing was changed: the collection is as it was before the update.");

} // namespace

QVariant PriceUpdateLookup(const QSqlDatabase& db, const QVariant& value, const QString& table,
                           PriceLookupMode mode)
{
    const auto t = nameTable(table);
    if (!t)
        throw std::invalid_argument("not a name table: " + table.toStdString());
    if (mode == PriceLookupMode::Name) {
        if (isBlank(value))
            return emptyIfNull({});
        bool isNumber = false;
        const qlonglong key = value.toLongLong(&isNumber);
        if (!isNumber)
            return emptyIfNull({});
        QSqlQuery query = runSql(db,
                                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(quoteIdentifier(t->nameColumn), quoteIdentifier(t->table),
                                          quoteIdentifier(t->keyColumn)),
                                 {key});
        return emptyIfNull(query.next() ? query.value(0).toString() : QString());
    }

    const QString name = value.toString();
    if (name.isEmpty())
        return {};
    QSqlQuery query =
        runSql(db,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? COLLATE NOCASE ORDER BY %1 "
                              "LIMIT 1")
                   .arg(quoteIdentifier(t->keyColumn), quoteIdentifier(t->table),
                        quoteIdentifier(t->nameColumn)),
               {name});
    if (!query.next()) {
        if (query.lastError().isValid())
            throw DbError(query.lastError(), query.lastQuery());
        return {};
    }
    const auto key = key32(query.value(0));
    return key ? QVariant(*key) : QVariant();
}

PriceUpdateResult RunPriceUpdate(LibraryDatabase& library, Prompter& prompter,
                                 const QString& updatePath, const PriceUpdateProgress& progress)
{
    PriceUpdateResult result;
    auto finish = [&](PriceUpdateOutcome outcome, const QString& text, const QString& title,
                      MessageIcon icon) {
        if (outcome != PriceUpdateOutcome::Completed) {
            // Nothing of a run that was rolled back is left to count.
            const int tables = result.tables;
            result = PriceUpdateResult();
            result.tables = tables;
        }
        result.outcome = outcome;
        result.message = text;
        prompter.inform(text, title, icon);
        return result;
    };
    if (updatePath.isEmpty())
        return finish(PriceUpdateOutcome::NoPath, QStringLiteral("Update file was not entered."),
                      BoxTitle::App, MessageIcon::None);

    // Read and written at once, the library would lock itself out.
    if (sameFile(updatePath, library.path()))
        return finish(PriceUpdateOutcome::Refused,
                      QStringLiteral("%1 is the library that is open, not an update file.")
                          .arg(quoted(QFileInfo(updatePath).fileName())),
                      BoxTitle::App, MessageIcon::Information);

    UpdateFile file;
    const QString problem = file.open(updatePath);
    if (!problem.isEmpty())
        return finish(PriceUpdateOutcome::Refused, problem, BoxTitle::App,
                      MessageIcon::Information);

    const QSqlDatabase db = library.database();
    bool cancelled = false;
    try {
        const QString info = quoteIdentifier(InfoTable);
        QSqlQuery rows = runSql(db, QStringLiteral("SELECT count(*) FROM %1").arg(info));
        if (!rows.next() || rows.value(0).toLongLong() == 0)
            return finish(PriceUpdateOutcome::Refused,
                          QStringLiteral("The library has no information row (**Info), so the "
                                         "edition of the update cannot be recorded. ") +
                              UnchangedText,
                          BoxTitle::App, MessageIcon::Information);
        rows.finish();

        // One transaction for the whole run: the edition, the emptied results and
        // every price change are kept together or not at all.
        Transaction transaction(library);
        runSql(
            db,
            QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(QStringLiteral("AutoNoMatch"))));
        runSql(db,
               QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(QStringLiteral("NewPrice"))));
        runSql(db,
               QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)")
                   .arg(info, quoteIdentifier(QStringLiteral("LastUpdated"))),
               {file.edition()});

        const QStringList tables = library.tables();
        result.tables = int(tables.size());
        Run run(library, file, result);
        for (int i = 0; i < tables.size(); ++i) {
            const QString& table = tables.at(i);
            // Regular series that hold issues; annuals, trades, miscellaneous
            // and empty series are never touched.
            if (seriesTypeOfTable(table) == SeriesType::Regular && table.at(1) == QLatin1Char('0'))
                run.series(table);
            if (progress && !progress(i, result.tables)) {
                cancelled = true;
                break;
            }
        }
        if (!cancelled) {
            // The totals after the update, kept with it for the value over time.
            recordHistoryPoint(library, HistoryOccasion::PriceUpdate);
            transaction.commit();
            result.edition = file.edition();
        }
    } catch (const DbError& e) {
        if (e.isBusy())
            return finish(PriceUpdateOutcome::Failed,
                          QStringLiteral("The library is in use by another program, so the "
                                         "AutoUpdate could not be applied. ") +
                              UnchangedText,
                          BoxTitle::Update, MessageIcon::Information);
        return finish(PriceUpdateOutcome::Failed,
                      QStringLiteral("The AutoUpdate stopped: %1. ").arg(e.description()) +
                          UnchangedText,
                      BoxTitle::Update, MessageIcon::Information);
    } catch (const std::bad_alloc&) {
        return finish(PriceUpdateOutcome::Failed,
                      QStringLiteral("The AutoUpdate stopped: out of memory. ") + UnchangedText,
                      BoxTitle::Update, MessageIcon::Information);
    }
    if (cancelled)
        return finish(PriceUpdateOutcome::Cancelled,
                      QStringLiteral("The AutoUpdate was cancelled. ") + UnchangedText,
                      BoxTitle::App, MessageIcon::Information);
    return finish(PriceUpdateOutcome::Completed, completeText(result.issuesNotUpdated),
                  BoxTitle::App, MessageIcon::None);
}

QString ChooseUpdateFile(Prompter& prompter, const QString& lastAuto)
{
    return prompter.chooseFile(QStringLiteral("AutoUpdate File box"),
                               QStringLiteral("Combo Update File (*.cbo)"), lastAuto);
}

} // namespace iw
