#pragma once

#include "data/covers.h"
#include "data/library_database.h"
#include "data/series_type.h"
#include "data/shared_state.h"
#include "data/statement_cache.h"
#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "input/add_issue.h"

#include <QList>
#include <QString>

#include <optional>

namespace iw
{

struct ImportOptions {
    // The grade of a row whose Condition is empty; nothing refuses such rows.
    std::optional<quint8> gradeWhenEmpty;
    // Reads the picture a row's "Cover" column names; without it the column
    // is not read.
    CoverReader coverReader;
};

// One row of the file read as the input page's fields.
struct ImportedIssue {
    SeriesType type = SeriesType::Regular;
    quint8 grade = 0;
    AddIssueRequest request;
    QString coverFile; // the picture its "Cover" cell names, as a whole path; empty for none
};

// The row read through `mapping`, with the money texts as the money fields
// show them and the condition value worked out from the near-mint value when
// none is given; or why the row cannot be an issue, for the user.
struct RowReading {
    std::optional<ImportedIssue> issue;
    QString refusal;
};
RowReading readImportRow(const CsvRecord& row, const ColumnMapping& mapping,
                         const ImportOptions& options);

enum class RowOutcome { Added, CopiesAdded, Refused };

struct RowVerdict {
    int line = 0; // of the file
    QString series;
    QString type;  // the series type's word, or the cell as written when it names none
    QString issue; // the issue number, or the title of a book without one
    RowOutcome outcome = RowOutcome::Refused;
    QString reason; // Refused: why
};

struct ImportReport {
    QList<RowVerdict> rows; // blank rows are left out
    int added = 0;
    int copiesAdded = 0;
    int refused = 0;
};

// Every non-blank row of `table` read through `mapping`, in the order of the
// file: its verdict so far (Refused with the reason when the row cannot be an
// issue) and, when it can, the issue it asks for. Needs no library.
struct ReadRow {
    RowVerdict verdict;
    std::optional<ImportedIssue> issue;
};
QList<ReadRow> readImportRows(const CsvTable& table, const ColumnMapping& mapping,
                              const ImportOptions& options);

// The import of rows read by readImportRows, a few rows at a time, inside
// one transaction that lasts as long as the run: each row that can be an
// issue is added (in a savepoint of its own) or refused with the library's
// reason. A preview takes its steps between the events of a form and ends in
// rollback(); an import commits. Destroyed unfinished, it rolls back.
class ImportRun
{
public:
    // Begins the transaction; throws DbError.
    ImportRun(LibraryDatabase& library, const SharedState& state, QList<ReadRow> rows,
              CoverReader coverReader = {});
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Takes up to `count` more rows; true when every row has been taken.
    // Throws DbError when the library fails (everything rolled back).
    bool step(qsizetype count);
    bool finished() const { return m_next >= m_rows.size(); }
    qsizetype rowsTaken() const { return m_next; }
    qsizetype rowCount() const { return m_rows.size(); }
    // The verdicts: final for the rows taken, the reading's for the rest.
    const ImportReport& report() const { return m_report; }

    void commit(); // throws DbError
    void rollback();

private:
    // Each new series table makes the engine read the whole schema again,
    // which its usual page cache holds only in part once a library has a
    // few thousand series: while the run lasts the cache takes the schema,
    // and it is given back to its earlier size after.
    class SchemaSizedCache
    {
    public:
        explicit SchemaSizedCache(const LibraryDatabase& library);
        ~SchemaSizedCache();
        SchemaSizedCache(const SchemaSizedCache&) = delete;
        SchemaSizedCache& operator=(const SchemaSizedCache&) = delete;

    private:
        const LibraryDatabase& m_library;
        QVariant m_earlier;
    };

    LibraryDatabase& m_library;
    SharedState m_state;
    Transaction m_transaction;
    SchemaSizedCache m_cache;
    QList<ReadRow> m_rows;
    CoverReader m_coverReader;
    // The rows run the same few statements: each is prepared once a run.
    // Declared after the transaction, so that they are let go before it ends.
    StatementCache m_statements;
    qsizetype m_next = 0;
    ImportReport m_report;
};

// Adds every row of `table` that the add of the input page takes, in one
// transaction: each row as an add of its series type and grade, a copy owned
// already (in the library or earlier in the file) counted again, names
// created and counted. A row the add refuses is left out, with the reason,
// and changes nothing. With `keep` false everything is rolled back at the
// end: the report is a preview of the import. The caller's shared values are
// left as they are. Throws DbError when the library fails (everything rolled
// back).
ImportReport importCollection(LibraryDatabase& library, const SharedState& state,
                              const CsvTable& table, const ColumnMapping& mapping,
                              const ImportOptions& options, bool keep);

} // namespace iw
