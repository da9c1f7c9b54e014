#include "reports/report_engine.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/library_database.h"
#include "data/raw_statement.h"
#include "data/series_tables.h"
#include "data/sliced_tables.h"
#include "data/sql_names.h"
#include "reports/report_amounts.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace iw
{

namespace
{

const QString SeriesField = QStringLiteral("series");
const QString TypeField = QStringLiteral("type");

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

// A value as the library gave it, kept without a QVariant: a large report
// reads a million of them, and each is converted once, to what its use needs.
struct Value {
    enum class Kind : quint8 { Null, Integer, Real, Text, Bytes };
    QString text; // Text; Bytes one character per byte, as Latin-1
    union {
        qint64 integer = 0;
        double real;
    };
    Kind kind = Kind::Null;
};

// The value as Qt's driver would have given it, for the rarer uses.
QVariant variantOf(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Value::Kind::Integer:
        return value.integer;
    case Value::Kind::Real:
        return value.real;
    case Value::Kind::Bytes:
        return value.text.toLatin1();
    case Value::Kind::Text:
        break;
    }
    return value.text;
}

// The value as text, as QVariant::toString() gives it.
QString textOf(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Text:
        return value.text;
    case Value::Kind::Integer:
        return QString::number(value.integer);
    default:
        return variantOf(value).toString();
    }
}

Value readValue(const RawStatement& query, int column)
{
    Value value;
    switch (query.storage(column)) {
    case RawStatement::Storage::Null:
        break;
    case RawStatement::Storage::Integer:
        value.kind = Value::Kind::Integer;
        value.integer = query.integer(column);
        break;
    case RawStatement::Storage::Real:
        value.kind = Value::Kind::Real;
        value.real = query.real(column);
        break;
    case RawStatement::Storage::Bytes:
        value.kind = Value::Kind::Bytes;
        value.text = QString::fromLatin1(query.bytes(column));
        break;
    case RawStatement::Storage::Text:
        value.kind = Value::Kind::Text;
        value.text = query.text(column);
        break;
    }
    return value;
}

// The rows read, each the values of the fields in their fixed order, one
// row after another in blocks of a fixed size: a large report never moves
// what it read to make room for more, and lets each block go once its rows
// are laid out.
class Rows
{
public:
    explicit Rows(qsizetype width)
        : m_width(width),
          m_rowsPerBlock(std::max<qsizetype>(1, BlockValues / std::max<qsizetype>(1, width)))
    {
    }

    qsizetype count() const { return qsizetype(m_starts.size()); }
    Value& at(qsizetype row, int field) { return m_starts[size_t(row)][field]; }

    // Room for the values of one more row.
    Value* add()
    {
        if (m_used == m_rowsPerBlock) {
            m_blocks.push_back(std::make_unique<Value[]>(size_t(m_rowsPerBlock * m_width)));
            m_left.push_back(0);
            m_used = 0;
        }
        Value* row = m_blocks.back().get() + m_used * m_width;
        ++m_used;
        ++m_left.back();
        m_starts.push_back(row);
        return row;
    }

    // Row `row` is laid out: its values go, and its block with the last of them.
    void release(qsizetype row)
    {
        const size_t block = size_t(row / m_rowsPerBlock);
        for (qsizetype f = 0; f < m_width; ++f)
            m_starts[size_t(row)][f] = Value();
        if (--m_left[block] == 0)
            m_blocks[block].reset();
    }

private:
    // Under the size the allocator hands back to the system at once: a
    // block let go is taken again for the lines.
    static constexpr qsizetype BlockValues = 2048;

    qsizetype m_width;
    qsizetype m_rowsPerBlock;
    qsizetype m_used = m_rowsPerBlock;
    std::vector<std::unique_ptr<Value[]>> m_blocks;
    std::vector<qsizetype> m_left; // rows of each block not yet laid out
    std::vector<Value*> m_starts;  // where each row begins
};

// Fields a series table's statement gives no column for: they come from the
// table's place.
constexpr int SeriesPlace = -2;
constexpr int TypePlace = -3;

// Reads the rows of one statement over the series tables `tables`, each
// table's statement a term of it, in order, with the table's place in
// `tables` before its columns; the fields a series table adds to each of its
// rows (Series, Type) come from that place. With no tables, `sql` is read as
// it stands.
void readRows(const LibraryDatabase& library, const QString& sql, const ReportRequest& request,
              const Fields& fields, const QStringList& tables, Rows& rows)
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
    // Read below Qt SQL: its QVariants for every value of every row took
    // most of the time of a large report.
    RawStatement query(library.database(), statement);
    bool row = query.run(values);
    const int first = tables.isEmpty() ? 0 : 1; // after the table's place
    QList<int> positions;
    for (const QString& name : fields.names()) {
        int at = -1;
        for (int i = first; i < query.columnCount() && at < 0; ++i) {
            if (query.columnName(i).compare(name, Qt::CaseInsensitive) == 0)
                at = i;
        }
        if (at < 0 && !tables.isEmpty() && (name == SeriesField || name == TypeField))
            at = name == SeriesField ? SeriesPlace : TypePlace;
        else if (at < 0)
            throw ReportLayoutError(
                QStringLiteral(
                    "The report layout names the field ''%1'', which its sql does not give.")
                    .arg(name));
        positions << at;
    }
    QList<Value> series;
    QList<Value> types;
    for (const QString& table : tables) {
        Value name;
        name.kind = Value::Kind::Text;
        name.text = DecodeSeriesName(table.mid(2));
        series << name;
        Value type;
        type.kind = Value::Kind::Integer;
        type.integer = table.left(1).toInt();
        types << type;
    }
    for (; row; row = query.next()) {
        const qsizetype from = tables.isEmpty() ? -1 : query.integer(0);
        Value* values = rows.add();
        for (int at : positions)
            *values++ = at >= 0             ? readValue(query, at)
                        : at == SeriesPlace ? series.at(from)
                                            : types.at(from);
    }
}

// The number a text reads as, when it is one: plain digits, the usual
// case, at once; anything else as QString reads it.
double numberOf(const QString& text, bool* isNumber)
{
    constexpr qsizetype ExactDigits = 15; // below 2^53: the same double either way
    if (!text.isEmpty() && text.size() <= ExactDigits) {
        qint64 n = 0;
        bool plain = true;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                plain = false;
                break;
            }
            n = n * 10 + (c.unicode() - u'0');
        }
        if (plain) {
            *isNumber = true;
            return double(n);
        }
    }
    return text.trimmed().toDouble(isNumber);
}

// A value as the sort compares it, worked out once per row rather than at
// every comparison: a large report's sort makes millions of them.
struct SortValue {
    QString text; // unused, and left empty, for a number of a numeric key
    double number = 0;
    bool isNumber = false;

    SortValue(const QString& value, bool numeric) : text(value)
    {
        if (numeric)
            number = numberOf(text, &isNumber);
    }
    SortValue(const Value& value, bool numeric)
    {
        if (numeric && value.kind == Value::Kind::Integer) {
            number = double(value.integer);
            isNumber = true;
            return;
        }
        text = textOf(value);
        if (numeric && value.kind != Value::Kind::Null)
            number = numberOf(text, &isNumber);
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

struct Totals {
    int rows = 0;
    QList<qint64> sums;
    explicit Totals(qsizetype columns = 0) : sums(columns, 0) {}
};

struct CellValue {
    QString text;
    qint64 amount = 0; // cents or copies, for totals
};

// Texts that come back row after row (numbers, amounts, grades), made once
// and shared by every cell that shows them: a large report makes fewer and
// keeps less.
class SharedTexts
{
public:
    SharedTexts()
    {
        for (qsizetype code = 0; code < qsizetype(m_grades.size()); ++code)
            m_grades[size_t(code)] = gradeNameOfCode(QVariant(qint64(code)));
    }

    QString number(qint64 n)
    {
        return shared(m_numbers, n, [n] { return QString::number(n); });
    }
    QString cents(qint64 c)
    {
        return shared(m_cents, c, [c] { return formatCents(c); });
    }
    QString grade(const Value& code)
    {
        if (code.kind == Value::Kind::Integer && code.integer >= 0 &&
            code.integer < qint64(m_grades.size()))
            return m_grades[size_t(code.integer)];
        return gradeNameOfCode(variantOf(code));
    }
    // The value as text, numbers shared.
    QString text(const Value& value)
    {
        return value.kind == Value::Kind::Integer ? number(value.integer) : textOf(value);
    }

private:
    template <class Make>
    static QString shared(QHash<qint64, QString>& known, qint64 key, Make make)
    {
        auto it = known.constFind(key);
        if (it == known.cend())
            it = known.insert(key, make());
        return *it;
    }

    QHash<qint64, QString> m_numbers;
    QHash<qint64, QString> m_cents;
    std::array<QString, 7> m_grades;
};

// One amount less another, as a change of value. Each counts here as it
// counts in its own column's total: an empty one as nothing (a value that
// went to nothing fell by all it was), one that is no amount as nothing too,
// and then the change is marked. So the change's total is always the total
// of the one column less the total of the other.
CellValue changeOf(const QString& text, const QString& less, bool& marked, SharedTexts& texts)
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
    return {noAmount ? formatCents(change) + MarkOfNoAmount : texts.cents(change), change};
}

// `times` and `minus` are null when the column has none.
CellValue cellOf(const ReportColumnSpec& column, const Value& value, const Value* times,
                 const Value* minus, bool& marked, SharedTexts& texts)
{
    const QString text = texts.text(value);
    switch (column.show) {
    case ReportShow::Text:
        return {text};
    case ReportShow::Date:
        return {formatIssueDate(text)};
    case ReportShow::Grade:
        return {texts.grade(value)};
    case ReportShow::Type: {
        const auto type = seriesTypeOfDigit(variantOf(value).toInt());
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
        return {texts.number(*n), *n};
    }
    case ReportShow::Money: {
        if (!column.minus.isEmpty())
            return changeOf(text, minus ? texts.text(*minus) : QString(), marked, texts);
        if (text.trimmed().isEmpty())
            return {};
        const auto cents = parseCents(text);
        if (!cents) {
            marked = true;
            return {text + MarkOfNoAmount};
        }
        if (column.times.isEmpty())
            return {texts.cents(*cents), *cents};
        const QString count = times ? texts.text(*times) : QString();
        const auto n = parseCount(count);
        if (!n) {
            if (!count.trimmed().isEmpty())
                marked = true;
            return {count.trimmed().isEmpty() ? QString() : count + MarkOfNoAmount};
        }
        return {texts.cents(*cents * *n), *cents * *n};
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
    Rows rows(fields.names().size());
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
    const qsizetype rowCount = rows.count();

    // The rows in the order they are shown, as places in `rows`.
    std::vector<qsizetype> order(static_cast<size_t>(rowCount));
    std::iota(order.begin(), order.end(), 0);
    if (!layout.sort.isEmpty()) {
        QList<std::pair<int, bool>> keys;
        for (const ReportSortKey& k : layout.sort)
            keys.append({fields.indexOf(k.field), k.numeric});
        const qsizetype width = keys.size();
        std::vector<SortValue> sortValues;
        sortValues.reserve(size_t(rowCount * width));
        for (qsizetype r = 0; r < rowCount; ++r) {
            for (const auto& [at, numeric] : keys)
                sortValues.emplace_back(rows.at(r, at), numeric);
        }
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            for (qsizetype k = 0; k < width; ++k) {
                const int c =
                    compareSortValues(sortValues[size_t(a * width + k)],
                                      sortValues[size_t(b * width + k)], keys.at(k).second);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }

    ReportDocument doc;
    doc.title = layout.title;
    doc.title.replace(QLatin1String("{choice}"), request.choice);
    doc.library = request.libraryName;
    doc.date = request.date;
    doc.groupCaption = layout.groupField.isEmpty() ? QString() : layout.groupCaption;
    for (const ReportColumnSpec& c : layout.columns)
        doc.columns.append({c.caption, c.width, c.align, c.total, c.show == ReportShow::Text});
    doc.rowCount = int(rowCount);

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
        return compareSortValues(SortValue(a, true), SortValue(b, true), true) < 0;
    };
    using Runs = std::map<QString, QList<qint64>, decltype(runOrder)>;
    Runs runs(runOrder);
    // The run of the row before: the rows of a run mostly come together.
    Runs::iterator lastRun = runs.end();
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
        lastRun = runs.end();
        group = Totals(layout.columns.size());
    };

    // A line for each row, and for each group its heading, subtotal and
    // gaps: the lines are known at most that many, and placed once.
    qsizetype groups = 0;
    if (groupAt >= 0) {
        for (qsizetype r = 0; r < rowCount; ++r) {
            if (r == 0 || textOf(rows.at(order[size_t(r)], groupAt)) !=
                              textOf(rows.at(order[size_t(r - 1)], groupAt)))
                ++groups;
        }
    }
    doc.lines.reserve(rowCount + 3 * groups + 1);

    SharedTexts texts;
    for (qsizetype r = 0; r < rowCount; ++r) {
        const qsizetype at = order[size_t(r)];
        const auto field = [&rows, at](int f) -> const Value& { return rows.at(at, f); };
        if (groupAt >= 0) {
            const QString name = textOf(field(groupAt));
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
                cellOf(layout.columns.at(i), field(columnAt.at(i)),
                       timesAt.at(i) >= 0 ? &field(timesAt.at(i)) : nullptr,
                       minusAt.at(i) >= 0 ? &field(minusAt.at(i)) : nullptr, marked, texts);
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
            const Value& gap = field(gapsAt);
            bool ok = gap.kind == Value::Kind::Integer;
            const qint64 n = ok ? gap.integer : variantOf(gap).toLongLong(&ok);
            if (ok && gap.kind != Value::Kind::Null) {
                const QString run = runsAt >= 0 ? textOf(field(runsAt)) : QString();
                if (lastRun == runs.end() || lastRun->first != run)
                    lastRun = runs.try_emplace(run).first;
                lastRun->second << n;
            }
        }
        // Each row read goes once its line is made, so that a large
        // collection is not held twice over, as read and as laid out.
        rows.release(at);
    }
    if (groupAt >= 0 && rowCount > 0)
        closeGroup();
    const bool anyTotal = std::any_of(layout.columns.cbegin(), layout.columns.cend(),
                                      [](const ReportColumnSpec& c) { return c.total; });
    if (rowCount > 0 && (anyTotal || !layout.countOne.isEmpty()))
        doc.lines.append({ReportDocument::LineKind::GrandTotal,
                          QStringLiteral("Grand total") + countText(grand.rows),
                          totalCells(grand),
                          {}});
    if (progress)
        progress(steps, steps);
    return doc;
}

} // namespace iw
