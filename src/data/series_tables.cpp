/*
 * Maps series names to table names and back, and lists, finds and creates the series tables of a
 * library. A table name is the type digit, then the state digit, then the series name with each
 * "." stored as "*". The list functions read these digits back from library.tables().
 * FindSeriesTable leaves its result in SharedState::SeriesState for later callers.
 */
#include "data/series_tables.h"

#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/shared_state.h"

namespace iw
{

QString ReplaceChar(QString text, QChar find, const QString& with)
{
    // An empty replacement leaves the text as it is, and only the first character of `with` is
    // used.
    if (with.isEmpty())
        return text;
    const QChar replacement = with.at(0);
    // Each search starts one past the last match, so a replacement equal to `find` cannot loop.
    for (qsizetype i = text.indexOf(find); i >= 0; i = text.indexOf(find, i + 1))
        text[i] = replacement;
    return text;
}

QString EncodeSeriesName(const QString& name)
{
    return ReplaceChar(name, QLatin1Char('.'), QStringLiteral("*"));
}

QString DecodeSeriesName(const QString& text)
{
    return ReplaceChar(text, QLatin1Char('*'), QStringLiteral("."));
}

QString SeriesTableName(SeriesType type, SeriesTableState state, const QString& name)
{
    Q_ASSERT(state != SeriesTableState::NoTable);
    // For example, Annual, Empty and "Batman" give "21Batman".
    return QString::number(typeDigit(type)) + QString::number(int(state)) + name;
}

const QString& seriesColumnsSql()
{
    // Built once, on first use, from the issue row's statement.
    static const QString sql = QString::fromStdString(issueColumnsSql());
    return sql;
}

const QStringList& seriesColumns()
{
    return issueColumnNames();
}

QString seriesNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A series needs a name.");
    if (name.size() > MaxSeriesNameLength)
        return QStringLiteral("A series name can be at most %1 characters long.")
            .arg(MaxSeriesNameLength);
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("A series name cannot hold control characters.");
    }
    // Table names hold "*" where the name has ".", so a "*" of its own would
    // come back as ".".
    if (name.contains(QLatin1Char('*')))
        return QStringLiteral("A series name cannot hold ''*''. Use another character, such as "
                              "''.'' or ''-''.");
    return {};
}

void FindSeriesTable(const LibraryDatabase& library, SharedState& state, QString& name)
{
    if (name.contains(QLatin1Char('.')))
        name = EncodeSeriesName(name);
    // The state is reset first, so a series with no table under the current type ends as NoTable.
    // WithIssues is tried before Empty, so if both tables exist the series counts as holding
    // issues.
    state.SeriesState = SeriesTableState::NoTable;
    for (const SeriesTableState found : {SeriesTableState::WithIssues, SeriesTableState::Empty}) {
        if (library.hasTable(SeriesTableName(state.CurrentSeriesType, found, name))) {
            state.SeriesState = found;
            return;
        }
    }
}

void CreateSeriesTable(LibraryDatabase& library, const SharedState& state, QString& name,
                       SeriesTableState seriesState)
{
    // The name is always encoded; an encoded name has no "." left, so encoding it twice changes
    // nothing.
    name = EncodeSeriesName(name);
    // One unique index on Auto's four columns serves ID as well: a row unique
    // on the four is unique on ID's six, which begin with them, and every seek
    // on the six finds its one row through the four. Each index more is one
    // schema entry more per series, parsed at every open and rewritten by every
    // rename.
    library.createTable(SeriesTableName(state.CurrentSeriesType, seriesState, name),
                        seriesColumnsSql(),
                        {{QStringLiteral("Auto"),
                          {QStringLiteral("SeriesNo"), QStringLiteral("PubID"),
                           QStringLiteral("Issue"), QStringLiteral("Print")}}});
}

std::optional<SeriesType> seriesTypeOfTable(const QString& tableName)
{
    // A series table name needs both digits and at least one name character. Only the first digit
    // is checked: "10X" is Regular, while "1X" and "5AB" are no series table.
    if (tableName.size() < 3)
        return std::nullopt;
    return seriesTypeOfDigit(tableName.at(0).digitValue());
}

QStringList ListAllSeries(const LibraryDatabase& library, SeriesEntryForm form)
{
    QStringList entries;
    for (const QString& table : library.tables()) {
        if (!seriesTypeOfTable(table))
            continue;
        // mid(2) drops both digits; the Typed form puts the type digit back, so table "10Batman"
        // lists as "1  Batman".
        const QString name = DecodeSeriesName(table.mid(2));
        entries << (form == SeriesEntryForm::Typed ? table.left(1) + QStringLiteral("  ") + name
                                                   : name);
    }
    return entries;
}

QStringList ListSeriesOfType(const LibraryDatabase& library, const SharedState& state,
                             SeriesListMode mode)
{
    QStringList entries;
    // While the block-add form is open, the edit page lists empty series as well.
    const bool withEmpty = state.BlockFormOpen || mode == SeriesListMode::InputPage ||
                           mode == SeriesListMode::ReportsPage;
    for (const QString& table : library.tables()) {
        // Comparing the optional with the type also skips tables that are no series table.
        if (seriesTypeOfTable(table) != state.CurrentSeriesType)
            continue;
        // State digit '1' marks a series with no issues.
        if (!withEmpty && table.at(1) == QLatin1Char('1'))
            continue;
        entries << DecodeSeriesName(table.mid(2));
    }
    return entries;
}

QString SeriesTypeWord(const QString& typedEntry)
{
    const auto type =
        typedEntry.isEmpty() ? std::nullopt : seriesTypeOfDigit(typedEntry.at(0).digitValue());
    if (!type)
        return {};
    switch (*type) {
    case SeriesType::Regular:
        return QStringLiteral("ISSUE");
    case SeriesType::Annual:
        return QStringLiteral("ANNUAL");
    case SeriesType::Trade:
        return QStringLiteral("TRADE PAPERBACK");
    case SeriesType::Misc:
        return QStringLiteral("MISC");
    }
    return {};
}

QString SeriesTypeName(SeriesType type)
{
    switch (type) {
    case SeriesType::Regular:
        return QStringLiteral("Issue");
    case SeriesType::Annual:
        return QStringLiteral("Annual");
    case SeriesType::Trade:
        return QStringLiteral("Trade");
    case SeriesType::Misc:
        return QStringLiteral("Misc");
    }
    return {};
}

} // namespace iw
