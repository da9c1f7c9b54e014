// Every column of the issue row reaches each place its entry in the column
// table gives it: a spreadsheet read in stores it, the export writes it back
// under its header, and the edit grid shows it at its place and caption.
#include "data/grades.h"
#include "data/issue_row.h"
#include "data/schema_upgrade.h"
#include "data/series_tables.h"
#include "edit/edit_rows.h"
#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "importexport/export_collection.h"
#include "importexport/import_collection.h"
#include "input/collection_fixture.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;

namespace
{

const QString Series = QStringLiteral("Column Check");

// A cell a column of `column`'s kind holds, as the export writes it.
QString cellFor(const IssueColumn& column)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return QStringLiteral("AB");
    case ColumnKind::Number:
        return QStringLiteral("7");
    case ColumnKind::Count:
        return QStringLiteral("2");
    case ColumnKind::Money:
        return QStringLiteral("$3.00");
    case ColumnKind::Date:
        return QStringLiteral("09/97");
    case ColumnKind::NameKey:
        return QStringLiteral("Name in ") + columnName(column);
    case ColumnKind::Grade:
        return gradeNames().at(3);
    case ColumnKind::GuestSet:
        break;
    }
    return QString();
}

// A spreadsheet of one miscellaneous issue with a cell in every column the
// table writes to spreadsheets, under the column's own header.
CsvTable oneIssueOfEveryColumn()
{
    CsvTable table;
    CsvRecord row;
    row.line = 2;
    table.headers << fieldHeader(IssueField::Series) << fieldHeader(IssueField::SeriesType);
    row.cells << Series << QStringLiteral("Misc");
    for (const IssueColumn* column : csvColumns()) {
        table.headers << columnText(column->header());
        row.cells << cellFor(*column);
    }
    table.rows << row;
    return table;
}

} // namespace

class TestIssueColumns : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_lib.emplace(); }
    void cleanup() { m_lib.reset(); }

    void everySpreadsheetColumnIsStoredAndWrittenBack()
    {
        QVERIFY(!csvColumns().isEmpty());
        Library& lib = *m_lib;
        const CsvTable table = oneIssueOfEveryColumn();
        const ImportReport report = importCollection(lib.session.library, lib.session.state, table,
                                                     guessMapping(table.headers), {}, true);
        QCOMPARE(report.refused, 0);
        QCOMPARE(report.added, 1);

        // Stored: no column left empty.
        const QString seriesTable = SeriesTableName(SeriesType::Misc, SeriesTableState::WithIssues,
                                                    EncodeSeriesName(Series));
        for (const IssueColumn* column : csvColumns()) {
            const QVariant stored = lib.value(
                QStringLiteral("SELECT %1 FROM %2")
                    .arg(quoteIdentifier(columnName(*column)), quoteIdentifier(seriesTable)));
            QVERIFY2(!stored.isNull() && !stored.toString().isEmpty(),
                     qPrintable(columnName(*column)));
        }

        // Written back under the same header, as it was read.
        const CsvTable written = parseCsv(collectionCsv(lib.session.library));
        QCOMPARE(written.rows.size(), 1);
        for (const IssueColumn* column : csvColumns()) {
            const int at = written.headers.indexOf(columnText(column->header()));
            QVERIFY2(at >= 0, qPrintable(columnName(*column)));
            QCOMPARE(written.rows.at(0).cells.value(at), cellFor(*column));
        }
    }

    void theGridShowsEveryColumnAtItsPlace()
    {
        Library& lib = *m_lib;
        const CsvTable table = oneIssueOfEveryColumn();
        importCollection(lib.session.library, lib.session.state, table, guessMapping(table.headers),
                         {}, true);
        EditRowSet grid(lib.session.library, lib.prompter);
        QVERIFY(grid.load(SeriesTableName(SeriesType::Misc, SeriesTableState::WithIssues,
                                          EncodeSeriesName(Series))));
        QCOMPARE(grid.rowCount(), 1);
        int shown = 0;
        for (const IssueColumn& column : IssueColumns) {
            if (column.gridPlace < 0)
                continue;
            ++shown;
            const QString name = columnName(column);
            QCOMPARE(grid.headerData(column.gridPlace, Qt::Horizontal).toString(),
                     columnText(column.gridCaption));
            QCOMPARE(grid.columnOf(name), column.gridPlace);
            // Keys and grade codes show as stored; the rest as typed.
            const QString cell = grid.data(grid.index(0, column.gridPlace)).toString();
            const QVariant stored = grid.stored(0, name);
            switch (column.kind) {
            case ColumnKind::NameKey:
            case ColumnKind::Grade:
                QCOMPARE(cell, stored.toString());
                QVERIFY2(!cell.isEmpty(), qPrintable(name));
                break;
            case ColumnKind::GuestSet:
                QCOMPARE(cell, QString()); // no guests were read in
                break;
            default:
                QCOMPARE(cell, cellFor(column));
            }
        }
        QCOMPARE(grid.columnCount(), shown);
    }

    // An upgrade step that adds a column gives it to every table with the
    // issue row's columns, in the statement's definition, and to no other;
    // the rows keep their values.
    void aColumnStepReachesEveryTableOfIssues()
    {
        Library& lib = *m_lib;
        lib.seedIssue(
            SeriesType::Regular, QStringLiteral("Batman"),
            {{QStringLiteral("Issue"), 5}, {QStringLiteral("Title"), QStringLiteral("Kept")}});
        const QString table = SeriesTableName(SeriesType::Regular, SeriesTableState::WithIssues,
                                              EncodeSeriesName(QStringLiteral("Batman")));
        const QStringList issueTables = {table, QStringLiteral("CMClear")};
        const auto columnsOf = [&](const QString& name) {
            QStringList columns;
            QSqlQuery info =
                lib.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {name});
            while (info.next())
                columns << info.value(0).toString() + QLatin1Char(' ') + info.value(1).toString();
            return columns;
        };
        const QStringList whole = columnsOf(table);
        const QStringList publishers = columnsOf(QStringLiteral("Pub"));
        // A library made before the last column was stated.
        const QString last = issueColumnNames().last();
        for (const QString& name : issueTables)
            lib.query(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                          .arg(quoteIdentifier(name), quoteIdentifier(last)));
        QVERIFY(!columnsOf(table).join(u',').contains(last));

        {
            Transaction transaction(lib.session.library);
            schema::addIssueColumn(lib.session.library, last.toLower());
            transaction.commit();
        }
        for (const QString& name : issueTables)
            QCOMPARE(columnsOf(name), whole);
        QCOMPARE(columnsOf(QStringLiteral("Pub")), publishers);
        QCOMPARE(lib.value(QStringLiteral("SELECT \"Title\" FROM %1 WHERE \"Issue\" = 5")
                               .arg(quoteIdentifier(table)))
                     .toString(),
                 QStringLiteral("Kept"));
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            schema::addIssueColumn(lib.session.library, QStringLiteral("Nope")));
    }

private:
    std::optional<Library> m_lib;
};

QTEST_GUILESS_MAIN(TestIssueColumns)
#include "tst_issue_columns.moc"
