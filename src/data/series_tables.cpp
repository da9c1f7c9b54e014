#include "data/series_tables.h"

#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/shared_state.h"

namespace iw
{

QString ReplaceChar(QString text, QChar find, const QString& with)
{
    if (with.isEmpty())
        return text;
    const QChar replacement = with.at(0);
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

QString SeriesTableName(int type, int state, const QString& name)
{
    return QString::number(type) + QString::number(state) + name;
}

const QString& seriesColumnsSql()
{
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
    state.SeriesState = 2;
    for (int digit : {0, 1}) {
        if (library.hasTable(SeriesTableName(state.CurrentSeriesType, digit, name))) {
            state.SeriesState = digit;
            return;
        }
    }
}

void CreateSeriesTable(LibraryDatabase& library, const SharedState& state, QString& name,
                       int seriesState)
{
    name = EncodeSeriesName(name);
    const QStringList autoColumns = {QStringLiteral("SeriesNo"), QStringLiteral("PubID"),
                                     QStringLiteral("Issue"), QStringLiteral("Print")};
    library.createTable(SeriesTableName(state.CurrentSeriesType, seriesState, name),
                        seriesColumnsSql(),
                        {{QStringLiteral("ID"), autoColumns + QStringList{QStringLiteral("CondID"),
                                                                          QStringLiteral("CatID")}},
                         {QStringLiteral("Auto"), autoColumns}});
}

int seriesTypeOfTable(const QString& tableName)
{
    if (tableName.size() < 3)
        return 0;
    const char16_t first = tableName.at(0).unicode();
    return (first >= u'1' && first <= u'4') ? int(first - u'0') : 0;
}

QStringList ListAllSeries(const LibraryDatabase& library, int mode)
{
    QStringList entries;
    for (const QString& table : library.tables()) {
        if (seriesTypeOfTable(table) == 0)
            continue;
        const QString name = DecodeSeriesName(table.mid(2));
        entries << (mode == TypedEntries ? table.left(1) + QStringLiteral("  ") + name : name);
    }
    return entries;
}

QStringList ListSeriesOfType(const LibraryDatabase& library, const SharedState& state, int mode)
{
    QStringList entries;
    const bool withEmpty = state.BlockFormOpen || mode == 1 || mode == 5;
    for (const QString& table : library.tables()) {
        if (seriesTypeOfTable(table) != state.CurrentSeriesType)
            continue;
        if (!withEmpty && table.at(1) == QLatin1Char('1'))
            continue;
        entries << DecodeSeriesName(table.mid(2));
    }
    return entries;
}

QString SeriesTypeWord(const QString& typedEntry)
{
    switch (typedEntry.isEmpty() ? 0 : typedEntry.at(0).unicode()) {
    case u'1':
        return QStringLiteral("ISSUE");
    case u'2':
        return QStringLiteral("ANNUAL");
    case u'3':
        return QStringLiteral("TRADE PAPERBACK");
    case u'4':
        return QStringLiteral("MISC");
    default:
        return {};
    }
}

QString SeriesTypeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("Issue");
    case 2:
        return QStringLiteral("Annual");
    case 3:
        return QStringLiteral("Trade");
    case 4:
        return QStringLiteral("Misc");
    default:
        return {};
    }
}

} // namespace iw
