#pragma once

#include "data/series_type.h"
#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "input/add_issue.h"

#include <QList>
#include <QString>

#include <optional>

namespace iw
{

class LibraryDatabase;
struct SharedState;

struct ImportOptions {
    // The grade of a row whose Condition is empty; nothing refuses such rows.
    std::optional<quint8> gradeWhenEmpty;
};

// One row of the file read as the input page's fields.
struct ImportedIssue {
    SeriesType type = SeriesType::Regular;
    quint8 grade = 0;
    AddIssueRequest request;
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
