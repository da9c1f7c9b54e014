#include "reports/report_engine.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/sliced_tables.h"
#include "data/sql_names.h"
#include "reports/report_amounts.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace iw
{

namespace
{

const QString SeriesField = QStringLiteral("series");
const QString TypeField = QStringLiteral("type");

using Row = QList<QVariant>;

// The fields a layout reads, each once, in a fixed order.
class Fields
{
public:
    explicit Fields(const ReportLayout& layout)
    {
        for (const ReportColumnSpec& c : layout.columns) {
            add(c.field);
            add(c.times);
            add(c.minus);
        }
        add(layout.groupField);
        add(layout.gapsField);
        add(layout.runsField);
        for (const ReportSortKey& k : layout.sort)
            add(k.field);
    }
    int indexOf(const QString& field) const { return m_names.indexOf(field); }
    const QStringList& names() const { return m_names; }

private:
    void add(const QString& field)
    {
        if (!field.isEmpty() && !m_names.contains(field))
            m_names << field;
    }
    QStringList m_names;
};

QList<QString> tablesOf(const LibraryDatabase& library, const ReportLayout& layout,
                        const QString& choice)
{
    QList<QString> tables;
    const QString chosen = EncodeSeriesName(choice);
    for (const QString& table : library.tables()) {
        const auto type = seriesTypeOfTable(table);
        if (!type || (layout.seriesType && *type != *layout.seriesType))
            continue;
        if (layout.chosenSeries && table.mid(2).compare(chosen, Qt::CaseInsensitive) != 0)
            continue;
        tables << table;
    }
    return tables;
}

// Reads the rows of one statement over the series tables `tables`, each
// table's statement a term of it, in order, with the table's place in
// `tables` before its columns; the fields a series table adds to each of its
// rows (Series, Type) come from that place. With no tables, `sql` is read as
// it stands.
void readRows(const LibraryDatabase& library, const QString& sql, const ReportRequest& request,
              const Fields& fields, const QStringList& tables, QList<Row>& rows)
{
    // Every "?" is the chosen entry: user text only ever enters as a value.
    const qsizetype choices = sql.count(QLatin1Char('?'));
    QString statement;
    QVariantList values;
    if (tables.isEmpty()) {
        statement = sql;
        for (qsizetype n = choices; n > 0; --n)
            values << request.choice;
    } else {
        // One statement for many tables: preparing one per table cost more
        // than reading its rows.
        QStringList terms;
        for (qsizetype i = 0; i < tables.size(); ++i) {
            QString term = sql;
            term.replace(QLatin1String("{table}"), quoteIdentifier(tables.at(i)));
            terms << QStringLiteral("SELECT ?, * FROM (%1)").arg(term);
            values << qint64(i);
            for (qsizetype n = choices; n > 0; --n)
                values << request.choice;
        }
        statement = terms.join(QStringLiteral(" UNION ALL "));
    }
    QSqlQuery query(library.database());
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DbError(query.lastError(), statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(query.lastError(), statement);
    const QSqlRecord record = query.record();
    const int first = tables.isEmpty() ? 0 : 1; // after the table's place
    QList<int> positions;
    for (const QString& name : fields.names()) {
        int at = -1;
        for (int i = first; i < record.count() && at < 0; ++i) {
            if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                at = i;
        }
        if (at < 0 && !tables.isEmpty() && (name == SeriesField || name == TypeField))
            at = name == SeriesField ? -2 : -3;
        else if (at < 0)
            throw ReportLayoutError(
                QStringLiteral(
                    "The report layout names the field ''%1'', which its sql does not give.")
                    .arg(name));
        positions << at;
    }
    QStringList series;
    QList<QVariant> types;
    for (const QString& table : tables) {
        series << DecodeSeriesName(table.mid(2));
        types << QVariant(table.left(1).toInt());
    }
    while (query.next()) {
        const qsizetype from = tables.isEmpty() ? -1 : query.value(0).toLongLong();
        Row row;
        row.reserve(positions.size());
        for (int at : positions)
            row << (at >= 0    ? query.value(at)
                    : at == -2 ? QVariant(series.at(from))
                               : types.at(from));
        rows << std::move(row);
    }
    if (query.lastError().isValid())
        throw DbError(query.lastError(), statement);
}

// A value as the sort compares it, worked out once per row rather than at
// every comparison: a large report's sort makes millions of them.
struct SortValue {
    QString text;
    double number = 0;
    bool isNumber = false;

    SortValue(const QVariant& value, bool numeric) : text(value.toString())
    {
        if (numeric && !value.isNull())
            number = text.trimmed().toDouble(&isNumber);
    }
};

// Text compares case-blind with a fixed order between equals; numbers as
// numbers, with empty and non-numbers first.
int compareSortValues(const SortValue& a, const SortValue& b, bool numeric)
{
    if (numeric) {
        if (a.isNumber != b.isNumber)
            return a.isNumber ? 1 : -1;
        if (a.isNumber && a.number != b.number)
            return a.number < b.number ? -1 : 1;
        if (a.isNumber)
            return 0;
    }
    const int blind = a.text.compare(b.text, Qt::CaseInsensitive);
    return blind != 0 ? blind : a.text.compare(b.text);
}

int compareValues(const QVariant& a, const QVariant& b, bool numeric)
{
    return compareSortValues(SortValue(a, numeric), SortValue(b, numeric), numeric);
}

struct Totals {
    int rows = 0;
    QList<qint64> sums;
    explicit Totals(qsizetype columns = 0) : sums(columns, 0) {}
};

struct CellValue {
    QString text;
    qint64 amount = 0; // cents or copies, for totals
};

// One amount less another, as a change of value. Each counts here as it
// counts in its own column's total: an empty one as nothing (a value that
// went to nothing fell by all it was), one that is no amount as nothing too,
// and then the change is marked. So the change's total is always the total
// of the one column less the total of the other.
CellValue changeOf(const QString& text, const QString& less, bool& marked)
{
    if (text.trimmed().isEmpty() && less.trimmed().isEmpty())
        return {};
    bool noAmount = false;
    auto centsOf = [&noAmount](const QString& amount) -> qint64 {
        if (amount.trimmed().isEmpty())
            return 0;
        const auto cents = parseCents(amount);
        noAmount = noAmount || !cents;
        return cents.value_or(0);
    };
    const qint64 change = centsOf(text) - centsOf(less);
    marked = marked || noAmount;
    return {formatCents(change) + (noAmount ? MarkOfNoAmount : QString()), change};
}

CellValue cellOf(const ReportColumnSpec& column, const QVariant& value, const QVariant& times,
                 const QVariant& minus, bool& marked)
{
    const QString text = value.isNull() ? QString() : value.toString();
    switch (column.show) {
    case ReportShow::Text:
        return {text};
    case ReportShow::Date:
        return {formatIssueDate(text)};
    case ReportShow::Grade:
        return {gradeNameOfCode(value)};
    case ReportShow::Type: {
        const auto type = seriesTypeOfDigit(value.toInt());
        return {type ? SeriesTypeName(*type) : text};
    }
    case ReportShow::Count: {
        if (text.trimmed().isEmpty())
            return {};
        const auto n = parseCount(text);
        if (!n) {
            marked = true;
            return {text + MarkOfNoAmount};
        }
        return {QString::number(*n), *n};
    }
    case ReportShow::Money: {
        if (!column.minus.isEmpty())
            return changeOf(text, minus.isNull() ? QString() : minus.toString(), marked);
        if (text.trimmed().isEmpty())
            return {};
        const auto cents = parseCents(text);
        if (!cents) {
            marked = true;
            return {text + MarkOfNoAmount};
        }
        if (column.times.isEmpty())
            return {formatCents(*cents), *cents};
        const QString count = times.isNull() ? QString() : times.toString();
        const auto n = parseCount(count);
        if (!n) {
            if (!count.trimmed().isEmpty())
                marked = true;
            return {count.trimmed().isEmpty() ? QString() : count + MarkOfNoAmount};
        }
        return {formatCents(*cents * *n), *cents * *n};
    }
    }
    return {text};
}

} // namespace

QString missingNumbers(QList<qint64> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList parts;
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        const qint64 from = numbers.at(i - 1) + 1;
        const qint64 to = numbers.at(i) - 1;
        if (from > to)
            continue;
        parts << (from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to));
    }
    return parts.join(QStringLiteral(", "));
}

QString reportLibraryName(const LibraryDatabase& library)
{
    return QFileInfo(library.path()).completeBaseName();
}

std::optional<ReportDocument> produceReport(const LibraryDatabase& library,
                                            const ReportLayout& layout,
                                            const ReportRequest& request,
                                            const ReportProgress& progress)
{
    const Fields fields(layout);
    QList<Row> rows;
    qsizetype steps = 1;
    if (layout.source == ReportSource::Query) {
        if (progress && !progress(0, 1))
            return std::nullopt;
        readRows(library, layout.sql, request, fields, {}, rows);
    } else {
        const QList<QString> tables = tablesOf(library, layout, request.choice);
        steps = tables.size();
        for (qsizetype i = 0; i < tables.size(); i += TablesPerRead) {
            if (progress && !progress(i, tables.size()))
                return std::nullopt;
            readRows(library, layout.sql, request, fields, tables.mid(i, TablesPerRead), rows);
        }
    }

    if (!layout.sort.isEmpty()) {
        QList<std::pair<int, bool>> keys;
        for (const ReportSortKey& k : layout.sort)
            keys.append({fields.indexOf(k.field), k.numeric});
        std::vector<std::vector<SortValue>> sortValues;
        sortValues.reserve(rows.size());
        for (const Row& row : rows) {
            std::vector<SortValue> values;
            values.reserve(keys.size());
            for (const auto& [at, numeric] : keys)
                values.emplace_back(row.at(at), numeric);
            sortValues.push_back(std::move(values));
        }
        std::vector<qsizetype> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const int c =
                    compareSortValues(sortValues[a][k], sortValues[b][k], keys.at(k).second);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        sortValues = {};
        QList<Row> sorted;
        sorted.reserve(rows.size());
        for (const qsizetype at : order)
            sorted << std::move(rows[at]);
        rows = std::move(sorted);
    }

    ReportDocument doc;
    doc.title = layout.title;
    doc.title.replace(QLatin1String("{choice}"), request.choice);
    doc.library = request.libraryName;
    doc.date = request.date;
    doc.groupCaption = layout.groupField.isEmpty() ? QString() : layout.groupCaption;
    for (const ReportColumnSpec& c : layout.columns)
        doc.columns.append({c.caption, c.width, c.align, c.total, c.show == ReportShow::Text});
    doc.rowCount = int(rows.size());

    const int groupAt = layout.groupField.isEmpty() ? -1 : fields.indexOf(layout.groupField);
    const int gapsAt = layout.gapsField.isEmpty() ? -1 : fields.indexOf(layout.gapsField);
    const int runsAt = layout.runsField.isEmpty() ? -1 : fields.indexOf(layout.runsField);
    QList<int> columnAt, timesAt, minusAt;
    for (const ReportColumnSpec& c : layout.columns) {
        columnAt << fields.indexOf(c.field);
        timesAt << (c.times.isEmpty() ? -1 : fields.indexOf(c.times));
        minusAt << (c.minus.isEmpty() ? -1 : fields.indexOf(c.minus));
    }

    auto countText = [&layout](int n) {
        if (layout.countOne.isEmpty())
            return QString();
        return QStringLiteral(": %1 %2").arg(n).arg(n == 1 ? layout.countOne : layout.countMany);
    };
    auto totalCells = [&layout](const Totals& t) {
        QStringList cells;
        for (qsizetype i = 0; i < layout.columns.size(); ++i) {
            const ReportColumnSpec& c = layout.columns.at(i);
            cells << (!c.total                      ? QString()
                      : c.show == ReportShow::Money ? formatCents(t.sums.at(i))
                                                    : QString::number(t.sums.at(i)));
        }
        return cells;
    };

    Totals grand(layout.columns.size());
    Totals group(layout.columns.size());
    QString groupName;
    // Issue numbers of the group by run (series number), for the gaps.
    // Runs in number order: series number 2 before 10.
    const auto runOrder = [](const QString& a, const QString& b) {
        return compareValues(a, b, true) < 0;
    };
    std::map<QString, QList<qint64>, decltype(runOrder)> runs(runOrder);
    auto closeGroup = [&] {
        doc.lines.append({ReportDocument::LineKind::Subtotal,
                          QStringLiteral("Total for ") + groupName + countText(group.rows),
                          totalCells(group), groupName});
        QStringList missing;
        for (const auto& [run, numbers] : runs) {
            const QString m = missingNumbers(numbers);
            if (!m.isEmpty())
                missing << (runs.size() == 1 ? m : QStringLiteral("%1 (no. %2)").arg(m, run));
        }
        if (!missing.isEmpty())
            doc.lines.append({ReportDocument::LineKind::Gaps,
                              QStringLiteral("missing: ") + missing.join(QStringLiteral("; ")),
                              {},
                              groupName});
        runs.clear();
        group = Totals(layout.columns.size());
    };

    // Each row read goes once its line is made, so that a large collection
    // is not held twice over, as read and as laid out.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row row = std::move(rows[r]);
        if (groupAt >= 0) {
            const QString name = row.at(groupAt).toString();
            if (r == 0 || name != groupName) {
                if (r > 0)
                    closeGroup();
                groupName = name;
                doc.lines.append({ReportDocument::LineKind::Group, groupName, {}, groupName});
            }
        }
        ReportDocument::Line line{ReportDocument::LineKind::Row, {}, {}, groupName};
        line.cells.reserve(layout.columns.size());
        for (qsizetype i = 0; i < layout.columns.size(); ++i) {
            bool marked = false;
            const CellValue cell =
                cellOf(layout.columns.at(i), row.at(columnAt.at(i)),
                       timesAt.at(i) >= 0 ? row.at(timesAt.at(i)) : QVariant(),
                       minusAt.at(i) >= 0 ? row.at(minusAt.at(i)) : QVariant(), marked);
            doc.hasMarks = doc.hasMarks || marked;
            line.cells << cell.text;
            if (layout.columns.at(i).total) {
                group.sums[i] += cell.amount;
                grand.sums[i] += cell.amount;
            }
        }
        doc.lines.append(std::move(line));
        ++group.rows;
        ++grand.rows;
        if (gapsAt >= 0) {
            bool ok = false;
            const qint64 n = row.at(gapsAt).toLongLong(&ok);
            if (ok && !row.at(gapsAt).isNull())
                runs[runsAt >= 0 ? row.at(runsAt).toString() : QString()] << n;
        }
    }
    if (groupAt >= 0 && !rows.isEmpty())
        closeGroup();
    const bool anyTotal = std::any_of(layout.columns.cbegin(), layout.columns.cend(),
                                      [](const ReportColumnSpec& c) { return c.total; });
    if (!rows.isEmpty() && (anyTotal || !layout.countOne.isEmpty()))
        doc.lines.append({ReportDocument::LineKind::GrandTotal,
                          QStringLiteral("Grand total") + countText(grand.rows),
                          totalCells(grand),
                          {}});
    if (progress)
        progress(steps, steps);
    return doc;
}

} // namespace iw
