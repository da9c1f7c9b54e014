/*
 * Reads the rows of a CSV table as issue requests and adds them to the library inside one
 * transaction. readImportRows needs no library: it turns each non-blank record into a RowVerdict
 * and, when readImportRow accepts the record, an ImportedIssue. ImportRun takes those rows, begins
 * the transaction and sizes the page cache in its constructor, and its step adds a few rows at a
 * time, each in a savepoint of its own, so that a refused row is undone alone. commit or rollback
 * ends the run. importCollection steps through every row at once and then commits or rolls back as
 * `keep` says.
 */
#include "importexport/import_collection.h"

#include "block/add_issue_block.h"
#include "data/db_error.h"
#include "data/entry_text.h"
#include "data/grades.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/statement_cache.h"

#include <QDir>

namespace iw
{

namespace
{

// A cell without the spaces around it; titles and comments are kept as
// written, as their fields on the input page keep them. The "'" an export
// puts before a formula character comes off again.
QString cellOf(const CsvRecord& row, const ColumnMapping& mapping, IssueField field)
{
    // An unmapped field has a column below zero and reads as empty, the same as a blank cell.
    const int column = mapping.column(field);
    if (column < 0)
        return QString();
    // QList::value gives an empty string for an index past the end, so a row shorter than the
    // header row reads its missing cells as empty.
    const QString cell = row.cells.value(column);
    if (field == IssueField::Title || field == IssueField::Comments)
        return unguardedCell(cell);
    return unguardedCell(cell.trimmed());
}

// Accepts an empty text, a digit, one of the words below, or a name SeriesTypeName gives, all
// compared without case; for example "trade paperback" gives Trade. Anything else gives nothing,
// and the row is refused.
std::optional<SeriesType> typeOfText(const QString& text)
{
    // With no type column mapped, every row is a regular series issue.
    if (text.isEmpty())
        return SeriesType::Regular;
    bool isNumber = false;
    // toInt accepts only a text that is a whole number, so "2" goes to seriesTypeOfDigit and "2a"
    // goes on to the words.
    const int digit = text.toInt(&isNumber);
    if (isNumber)
        return seriesTypeOfDigit(digit);
    // The type's word, the caption of its option and the long names.
    const std::pair<const char*, SeriesType> words[] = {{"Series Issue", SeriesType::Regular},
                                                        {"Regular", SeriesType::Regular},
                                                        {"Trade Paperback", SeriesType::Trade},
                                                        {"Miscellaneous", SeriesType::Misc}};
    for (const auto& [word, type] : words) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return type;
    }
    for (const SeriesType type : AllSeriesTypes) {
        if (text.compare(SeriesTypeName(type), Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    // The call on the left sets ok before && reads it. "-3", "1.5" and "" are all false.
    return text.toLongLong(&ok) >= 0 && ok;
}

// A savepoint inside the import's transaction: one row's writes, undone
// alone when the library refuses that row.
class RowSavepoint
{
public:
    RowSavepoint(LibraryDatabase& library, StatementCache& statements)
        : m_library(library), m_statements(statements)
    {
        m_statements.run(QStringLiteral("SAVEPOINT import_row"));
    }
    // Runs only when neither release nor rollback was reached, for example when an exception other
    // than the two that step catches leaves the row's block.
    ~RowSavepoint()
    {
        if (!m_done) {
            try {
                rollback();
            } catch (const DbError&) {
                // The transaction's own rollback follows.
            }
        }
    }
    void release()
    {
        m_statements.run(QStringLiteral("RELEASE import_row"));
        m_done = true;
    }
    void rollback()
    {
        // Set first, so that if a statement below throws, the destructor does not try the rollback
        // a second time.
        m_done = true;
        m_statements.run(QStringLiteral("ROLLBACK TO import_row"));
        // ROLLBACK TO leaves the savepoint open, so it must still be released for the next row to
        // open its own under the same name.
        m_statements.run(QStringLiteral("RELEASE import_row"));
        // A series table made for the row is gone again.
        m_library.refreshTables();
    }

private:
    LibraryDatabase& m_library;
    StatementCache& m_statements;
    bool m_done = false;
};

// A refusal of the row's own kind keeps its text. A failed UNIQUE constraint means the issue is
// stored already, and it is given in words. Any other failure is shown as the engine reported it.
QString refusalOfLibrary(const DbError& error)
{
    if (const auto* refused = dynamic_cast<const IssueRowRefused*>(&error))
        return refused->description();
    if (error.description().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
        return QStringLiteral("The series holds this issue already in another condition.");
    return QStringLiteral("The library refused the row: ") + error.description();
}

// The column headed "Cover", or -1.
int coverColumnOf(const QStringList& headers)
{
    // Headers are compared trimmed and without case. The first match wins.
    for (int c = 0; c < headers.size(); ++c) {
        if (headers.at(c).trimmed().compare(QLatin1String("Cover"), Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// The picture of a row's Cover cell, read when the row is stored so that a
// large import never holds every picture at once: its bytes, nothing for an
// empty cell, or why the row is refused.
CoverLoad importedCover(const ImportedIssue& issue, const CoverReader& reader)
{
    // With no file named or no reader, the row is stored without a picture and is not refused.
    if (issue.coverFile.isEmpty() || !reader)
        return {};
    return reader(issue.coverFile);
}

} // namespace

// Checks run in a fixed order: type, condition, counts, issue number, date, money. The first one
// that fails gives the refusal, and nothing after it is read.
RowReading readImportRow(const CsvRecord& row, const ColumnMapping& mapping,
                         const ImportOptions& options)
{
    auto cell = [&](IssueField field) { return cellOf(row, mapping, field); };
    auto refuse = [](const QString& text) { return RowReading{std::nullopt, text}; };
    // The field's header followed by the text between pairs of apostrophes, for example: Condition
    // ''Mint+''.
    auto quoted = [](IssueField field, const QString& text) {
        return fieldHeader(field) + QStringLiteral(" ''") + text + QStringLiteral("''");
    };

    ImportedIssue issue;
    const QString typeText = cell(IssueField::SeriesType);
    const auto type = typeOfText(typeText);
    if (!type)
        return refuse(quoted(IssueField::SeriesType, typeText) +
                      QStringLiteral(" is not Issue, Annual, Trade or Misc."));
    issue.type = *type;

    const QString gradeText = cell(IssueField::Condition);
    // An empty Condition takes the grade from the options. Without one the row is refused.
    if (gradeText.isEmpty()) {
        if (!options.gradeWhenEmpty)
            return refuse(QStringLiteral("The Condition is empty."));
        issue.grade = *options.gradeWhenEmpty;
    } else if (const auto grade = gradeOfName(gradeText)) {
        issue.grade = *grade;
    } else {
        return refuse(quoted(IssueField::Condition, gradeText) +
                      QStringLiteral(" is not a grade (") +
                      gradeNames().join(QStringLiteral(", ")) + QStringLiteral(")."));
    }

    // A field that has no library column has no kind, so the count and money tests below skip it.
    const auto kindOf = [](int f) {
        const IssueColumn* column = columnOfField(IssueField(f));
        return column ? std::optional<ColumnKind>(column->kind) : std::nullopt;
    };
    for (int f = 0; f < IssueFieldCount; ++f) {
        const QString text = cell(IssueField(f));
        // Only filled count cells are tested. Each must be a whole number of zero or more.
        if (kindOf(f) == ColumnKind::Count && !text.isEmpty() && !isWholeNumber(text))
            return refuse(quoted(IssueField(f), text) + QStringLiteral(" is not a whole number."));
    }
    const QString issueNumber = cell(IssueField::Issue);
    bool isNumber = false;
    issueNumber.toInt(&isNumber);
    // Only series types that have issue numbers need a whole number here. For the others any text
    // passes, as does an empty cell.
    if (hasIssueNumbers(issue.type) && !issueNumber.isEmpty() && !isNumber)
        return refuse(quoted(IssueField::Issue, issueNumber) +
                      QStringLiteral(" is not a whole number."));
    const QString date = cell(IssueField::Date);
    const qsizetype digits = dateDigits(date).size();
    // An empty date passes. A filled one must give three or four characters from dateDigits.
    if (!date.isEmpty() && digits != 3 && digits != 4)
        return refuse(quoted(IssueField::Date, date) +
                      QStringLiteral(" is not a month and year such as 09/97."));

    // Amounts as the money fields show them, by column.
    QHash<QString, QString> money;
    // Every filled money cell must parse. Its shown text is then stored under the column's name,
    // and the raw cell is no longer used.
    for (int f = 0; f < IssueFieldCount; ++f) {
        const QString text = cell(IssueField(f));
        if (kindOf(f) != ColumnKind::Money || text.isEmpty())
            continue;
        if (!parseMoney(text))
            return refuse(quoted(IssueField(f), text) + QStringLiteral(" is not an amount."));
        money.insert(columnName(*columnOfField(IssueField(f))), moneyShownText(text));
    }
    // The condition value follows the near-mint value, as on the input page.
    const QString nearMint = money.value(QStringLiteral("NMValue"));
    // Worked out only when Value is empty and NMValue is filled. A Value written in the file
    // always wins.
    if (money.value(QStringLiteral("Value")).isEmpty() && !nearMint.isEmpty())
        money.insert(QStringLiteral("Value"),
                     moneyShownText(ConditionValue(nearMint, int(issue.grade))));

    AddIssueRequest& r = issue.request;
    r.series = cell(IssueField::Series);
    r.seriesNo = cell(IssueField::SeriesNo);
    r.publisher = cell(IssueField::Publisher);
    r.issue = issueNumber;
    r.print = cell(IssueField::Print);
    r.title = cell(IssueField::Title);
    r.category = cell(IssueField::Category);
    r.date = date;
    r.copies = cell(IssueField::Copies);
    r.price = money.value(QStringLiteral("Cost"));
    r.nearMint = money.value(QStringLiteral("NMValue"));
    r.conditionValue = money.value(QStringLiteral("Value"));
    r.salePrice = money.value(QStringLiteral("SalePrice"));
    r.autographValue = money.value(QStringLiteral("AutographValue"));
    r.sale = cell(IssueField::Sale);
    r.autographs = cell(IssueField::Autographs);
    r.location = cell(IssueField::Location);
    r.writer = cell(IssueField::Writer);
    r.penciller = cell(IssueField::Penciller);
    r.inker = cell(IssueField::Inker);
    r.comments = cell(IssueField::Comments);
    // Columns the input page has no field for; an empty cell leaves the
    // column empty, as an issue typed in leaves it.
    for (int f = int(IssueField::Comments) + 1; f < IssueFieldCount; ++f) {
        const QString name = columnName(*columnOfField(IssueField(f)));
        if (const QString text = money.value(name, cell(IssueField(f))); !text.isEmpty())
            r.otherColumns.insert(name, text);
    }
    // A leaning cell counts as a hero only when it reads "Hero" in any case. Any other text, or an
    // empty cell, does not. guestsChanged is set only when at least one name is given.
    for (int slot = 0; slot < 5; ++slot) {
        GuestSlot& guest = r.guests[slot];
        guest.name = cell(guestField(slot));
        guest.hero =
            cell(leaningField(slot)).compare(QLatin1String("Hero"), Qt::CaseInsensitive) == 0;
        if (!guest.name.isEmpty())
            r.guestsChanged = true;
    }
    return RowReading{issue, QString()};
}

QList<ReadRow> readImportRows(const CsvTable& table, const ColumnMapping& mapping,
                              const ImportOptions& options)
{
    QList<ReadRow> rows;
    rows.reserve(table.rows.size());
    // With no cover reader the column stays -1, so the value lookup below gives an empty cover for
    // every row.
    const int coverColumn = options.coverReader ? coverColumnOf(table.headers) : -1;
    for (const CsvRecord& row : table.rows) {
        if (row.isBlank())
            continue;
        ReadRow read;
        RowVerdict& verdict = read.verdict;
        verdict.line = row.line;
        verdict.series = cellOf(row, mapping, IssueField::Series);
        const QString typeText = cellOf(row, mapping, IssueField::SeriesType);
        const auto type = typeOfText(typeText);
        // An unknown type is shown as written, so the user can see what was refused.
        verdict.type = type ? SeriesTypeName(*type) : typeText;
        verdict.issue = cellOf(row, mapping, IssueField::Issue);
        if (verdict.issue.isEmpty())
            verdict.issue = cellOf(row, mapping, IssueField::Title);
        RowReading reading = readImportRow(row, mapping, options);
        read.issue = std::move(reading.issue);
        // Empty when the row was accepted. The outcome stays at its default, Refused, until a step
        // takes the row.
        verdict.reason = reading.refusal;
        // A relative path starts in the folder of the file.
        if (const QString cover = row.cells.value(coverColumn).trimmed();
            read.issue && !cover.isEmpty())
            read.issue->coverFile = QDir(table.folder).absoluteFilePath(cover);
        rows << read;
    }
    return rows;
}

// Room for the schema of 20,000 series (some 11 MB) and the pages the rows
// touch; the engine takes the memory only as it reads pages.
constexpr int ImportCacheKiB = 32 * 1024;

ImportRun::SchemaSizedCache::SchemaSizedCache(const LibraryDatabase& library) : m_library(library)
{
    QSqlQuery size = runSql(m_library.database(), QStringLiteral("PRAGMA cache_size"));
    if (!size.next())
        return;
    m_earlier = size.value(0);
    // A negative size is in KiB, a positive one in pages.
    const qint64 earlier = m_earlier.toLongLong();
    // A size of -40000 (40000 KiB) is already large enough: it stays, and clearing m_earlier keeps
    // the destructor from touching it. A size of -2000, or any size in pages, is set to -32768 and
    // restored later.
    if (earlier < 0 && -earlier >= ImportCacheKiB)
        m_earlier.clear();
    else
        runSql(m_library.database(), QStringLiteral("PRAGMA cache_size = %1").arg(-ImportCacheKiB));
}

ImportRun::SchemaSizedCache::~SchemaSizedCache()
{
    // Null when the constructor changed nothing.
    if (m_earlier.isNull())
        return;
    try {
        runSql(m_library.database(),
               QStringLiteral("PRAGMA cache_size = %1").arg(m_earlier.toLongLong()));
    } catch (const DbError&) {
        // The connection is gone; a new one starts with the usual size.
    }
}

// Members start in the order they are declared: the transaction begins before the cache is
// resized, and the statement cache comes after both. m_state is a copy, so the caller's shared
// values are never changed.
ImportRun::ImportRun(LibraryDatabase& library, const SharedState& state, QList<ReadRow> rows,
                     CoverReader coverReader)
    : m_library(library), m_state(state), m_transaction(library), m_cache(library),
      m_rows(std::move(rows)), m_coverReader(std::move(coverReader)),
      m_statements(library.database())
{
    // The report starts with every row's reading verdict, so report() has one entry per row even
    // before any step.
    m_report.rows.reserve(m_rows.size());
    for (const ReadRow& row : m_rows)
        m_report.rows << row.verdict;
}

bool ImportRun::step(qsizetype count)
{
    // Accepts every stored copy, so an issue owned already is always counted again rather than
    // refused.
    const auto countAgain = [](const StoredCopy&) { return true; };
    for (; count > 0 && m_next < m_rows.size(); --count, ++m_next) {
        const ReadRow& row = m_rows.at(m_next);
        RowVerdict& verdict = m_report.rows[m_next];
        if (row.issue) {
            // The add reads the series type and grade from the shared state, so they are set to
            // this row's before each add.
            m_state.CurrentSeriesType = row.issue->type;
            m_state.CurrentCondID = row.issue->grade;
            // The picture is read first: a picture that cannot be read refuses the row before the
            // library is touched.
            const CoverLoad cover = importedCover(*row.issue, m_coverReader);
            if (!cover.problem.isEmpty()) {
                verdict.reason = cover.problem;
            } else if (const auto refusal = addRefusal(m_library, m_state, row.issue->request)) {
                verdict.reason = refusal->message;
            } else {
                RowSavepoint savepoint(m_library, m_statements);
                try {
                    // The request is copied only when there is a picture to attach. Otherwise the
                    // row's stored request is passed as it is.
                    AddIssueRequest withCover;
                    if (!cover.picture.isEmpty()) {
                        withCover = row.issue->request;
                        withCover.cover = cover.picture;
                    }
                    const AddIssueResult added =
                        addIssueRows(m_library, m_state,
                                     cover.picture.isEmpty() ? row.issue->request : withCover,
                                     countAgain, &m_statements);
                    // Reached only when the add returned. Any throw leaves the savepoint to the
                    // catches below.
                    savepoint.release();
                    verdict.outcome = added.outcome == AddOutcome::CopiesAdded
                                          ? RowOutcome::CopiesAdded
                                          : RowOutcome::Added;
                } catch (const DbError& error) {
                    // A failure beyond this row ends the whole run: everything is rolled back and
                    // the error goes to the caller.
                    if (!error.isRowLevel()) {
                        m_transaction.rollback();
                        throw;
                    }
                    savepoint.rollback();
                    verdict.reason = refusalOfLibrary(error);
                } catch (const CountNotWhole&) {
                    savepoint.rollback();
                    verdict.reason =
                        QStringLiteral("The copies stored of this issue are not a whole number.");
                }
            }
        }
        // Rows refused at reading also land here, through the default outcome. Each row is counted
        // once because m_next only moves forward.
        switch (verdict.outcome) {
        case RowOutcome::Added:
            ++m_report.added;
            break;
        case RowOutcome::CopiesAdded:
            ++m_report.copiesAdded;
            break;
        case RowOutcome::Refused:
            ++m_report.refused;
            break;
        }
    }
    return finished();
}

void ImportRun::commit()
{
    m_transaction.commit();
}

void ImportRun::rollback()
{
    m_transaction.rollback();
}

ImportReport importCollection(LibraryDatabase& library, const SharedState& callerState,
                              const CsvTable& table, const ColumnMapping& mapping,
                              const ImportOptions& options, bool keep)
{
    // The caller's state is copied into the run, so it is left as it was.
    ImportRun run(library, callerState, readImportRows(table, mapping, options),
                  options.coverReader);
    run.step(run.rowCount());
    if (keep)
        run.commit();
    else
        run.rollback();
    return run.report();
}

} // namespace iw
