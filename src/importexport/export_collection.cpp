/*
 * Writes the whole collection as one CSV spreadsheet. The first row holds fieldHeader of each
 * field. Then comes one row per issue of each matching series table, with series sorted by name
 * and then type, and issues in rowid order. Stored keys, grade codes and four-digit dates become
 * the names and forms the program shows. Guest slots are filled from the guest set, with each
 * character's leaning, and every cell is guarded against being read as a formula. ExportCollection
 * asks for a path, writes the text with a UTF-8 byte-order mark through QSaveFile, and reports the
 * issue count or the failure.
 */
#include "importexport/export_collection.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/guest_set.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/name_order.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"
#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>

#include <algorithm>

namespace iw
{

namespace
{

struct SeriesOfTable {
    QString table;
    QString name;
    SeriesType type;
};

// The tables of series that hold issues, in the order they are written.
QList<SeriesOfTable> seriesWithIssues(const LibraryDatabase& library)
{
    QList<SeriesOfTable> series;
    for (const QString& table : library.tables()) {
        const auto type = seriesTypeOfTable(table);
        // Only tables that seriesTypeOfTable recognizes, that are at least three characters long
        // and that have '0' as their second character are taken; the series name is decoded from
        // the characters after the first two.
        if (!type || table.size() < 3 || table.at(1) != QLatin1Char('0'))
            continue;
        series << SeriesOfTable{table, DecodeSeriesName(table.mid(2)), *type};
    }
    // Names that sameName treats as equal are ordered by type digit; ties keep the order of
    // library.tables().
    std::stable_sort(series.begin(), series.end(), [](const auto& a, const auto& b) {
        if (!sameName(a.name, b.name))
            return lessCaseBlind(a.name, b.name);
        return typeDigit(a.type) < typeDigit(b.type);
    });
    return series;
}

// A stored date of four digits as the date field shows it ("0997" -> "09/97").
QString shownDate(const QString& stored)
{
    if (stored.size() == 4 &&
        std::all_of(stored.begin(), stored.end(), [](QChar c) { return c.isDigit(); }))
        return stored.left(2) + QLatin1Char('/') + stored.mid(2);
    // Any other stored text, the empty one included, is written unchanged.
    return stored;
}

} // namespace

QString collectionCsv(const LibraryDatabase& library, int* issueCount)
{
    QStringList headers;
    for (int f = 0; f < IssueFieldCount; ++f)
        headers << fieldHeader(IssueField(f));
    QString text = csvRecordText(headers);
    int count = 0;

    QHash<QString, QString> names; // "table/key" -> name, read once
    // A null key gives an empty cell without a lookup; each table/key pair goes through NameOfKey
    // once and is reused for later rows.
    auto nameOf = [&](const QString& table, const QVariant& key) {
        if (key.isNull())
            return QString();
        const QString id = table + QLatin1Char('/') + key.toString();
        auto it = names.constFind(id);
        if (it == names.constEnd())
            it = names.insert(id, NameOfKey(library, table, key));
        return *it;
    };
    // A stored value as the spreadsheet shows it: names and grades by name.
    auto cellText = [&](const IssueColumn& column, const QVariant& value) {
        switch (column.kind) {
        case ColumnKind::NameKey:
            // A name-key column is written as the name its key stands for in the column's name
            // table.
            return nameOf(nameTableOfColumn(columnName(column))->table, value);
        case ColumnKind::Grade:
            return gradeNameOfCode(value);
        case ColumnKind::Date:
            return shownDate(value.isNull() ? QString() : value.toString());
        default:
            return value.isNull() ? QString() : value.toString();
        }
    };

    for (const SeriesOfTable& series : seriesWithIssues(library)) {
        QSqlQuery row = runSql(
            library.database(),
            QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(series.table)));
        while (row.next()) {
            // Every cell starts empty, so guest slots and leanings with no value stay empty cells.
            QStringList cells(IssueFieldCount);
            auto put = [&cells](IssueField field, const QString& text) {
                cells[int(field)] = text;
            };
            // Series and type come from the table being read, not from the row.
            put(IssueField::Series, series.name);
            put(IssueField::SeriesType, SeriesTypeName(series.type));
            for (int f = 0; f < IssueFieldCount; ++f) {
                // Fields with no column get nullptr here and are skipped; the series, the type,
                // the guests and the leanings are filled separately.
                if (const IssueColumn* column = columnOfField(IssueField(f)))
                    put(IssueField(f), cellText(*column, row.value(columnName(*column))));
            }
            if (const QVariant guestKey = row.value(QStringLiteral("GuestID"));
                !guestKey.isNull()) {
                if (const auto guests = readGuestKeys(library, guestKey)) {
                    for (int slot = 0; slot < GuestSlotCount; ++slot) {
                        const QString name = nameOf(QStringLiteral("Charactor"), guests->at(slot));
                        // Empty guest slots are skipped. A leaning is written only when
                        // CharacterLeaning gives one: true is written as Hero, false as Villain.
                        if (name.isEmpty())
                            continue;
                        put(guestField(slot), name);
                        if (const auto hero = CharacterLeaning(library, name))
                            put(leaningField(slot),
                                *hero ? QStringLiteral("Hero") : QStringLiteral("Villain"));
                    }
                }
            }
            // Nothing a collector typed may run as a formula in the
            // spreadsheet that opens the file.
            for (QString& cell : cells)
                cell = guardedCell(cell);
            text += csvRecordText(cells);
            ++count;
        }
    }
    // Callers that do not need the count pass null.
    if (issueCount)
        *issueCount = count;
    return text;
}

bool ExportCollection(Session& session)
{
    const QString path = session.prompter.chooseSaveFile(
        QStringLiteral("Export Collection"), QStringLiteral("Spreadsheet (CSV) files (*.csv)"),
        QStringLiteral("collection.csv"), session.openLibraryFolder());
    // An empty path ends the export with nothing written.
    if (path.isEmpty())
        return false;
    int count = 0;
    const QString text = collectionCsv(session.library, &count);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // The byte-order mark marks the text as UTF-8 for the spreadsheet that opens it; parseCsv
        // drops it again when the file is read back.
        file.write("\xEF\xBB\xBF");
        file.write(text.toUtf8());
        written = file.commit();
    }
    const QString name = QFileInfo(path).fileName();
    if (!written) {
        session.prompter.inform(QStringLiteral("The collection could not be written to ''%1'': %2")
                                    .arg(name, file.errorString()),
                                BoxTitle::App, MessageIcon::Warning);
        return false;
    }
    session.prompter.inform(QStringLiteral("Issues written to ''%1'': %2.").arg(name).arg(count),
                            BoxTitle::App, MessageIcon::Information);
    return true;
}

} // namespace iw
