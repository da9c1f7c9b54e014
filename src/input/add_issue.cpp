#include "input/add_issue.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/entry_text.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/name_order.h"
#include "data/prompter.h"
#include "data/required_entries.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"
#include "data/statement_cache.h"

namespace iw
{

namespace
{

// A count field read as a whole number; the empty text counts none.
qlonglong wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok)
        throw CountNotWhole{};
    return value;
}

QVariant keyValue(const QString& key)
{
    return key.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(key.toLongLong());
}

} // namespace

QString seriesNameRefusal(const LibraryDatabase& library, SharedState& state, const QString& name,
                          QString* encoded)
{
    const QString trimmed = name.trimmed();
    QString probe = trimmed;
    FindSeriesTable(library, state, probe);
    if (encoded)
        *encoded = probe;
    const QString problem = seriesNameProblem(trimmed);
    if (!problem.isEmpty() &&
        (state.SeriesState == SeriesTableState::NoTable || trimmed.contains(QLatin1Char('*'))))
        return problem;
    return {};
}

SeriesForIssues prepareSeriesTable(LibraryDatabase& library, SharedState& state,
                                   const QString& name)
{
    QString encoded = name.trimmed();
    state.SeriesState = SeriesTableState::NoTable;
    FindSeriesTable(library, state, encoded);
    return MakeSeriesReady(library, state, encoded);
}

SeriesForIssues MakeSeriesReady(LibraryDatabase& library, SharedState& state, QString encodedName)
{
    const SeriesType type = state.CurrentSeriesType;
    SeriesForIssues series;
    switch (state.SeriesState) {
    case SeriesTableState::WithIssues:
        break;
    case SeriesTableState::Empty:
        renameSeriesTable(library, SeriesTableName(type, SeriesTableState::Empty, encodedName),
                          SeriesTableName(type, SeriesTableState::WithIssues, encodedName));
        series.filled = true;
        break;
    case SeriesTableState::NoTable:
        state.SeriesState = SeriesTableState::WithIssues;
        CreateSeriesTable(library, state, encodedName, SeriesTableState::WithIssues);
        series.created = true;
        break;
    }
    state.SeriesState = SeriesTableState::WithIssues;
    series.table = SeriesTableName(type, SeriesTableState::WithIssues, encodedName);
    return series;
}

std::optional<StoredCopy> seekSameCopy(const LibraryDatabase& library, const QString& table,
                                       const QList<SeekColumn>& columns,
                                       const std::optional<QString>& title,
                                       StatementCache* statements)
{
    QStringList where;
    QVariantList values;
    for (const SeekColumn& c : columns) {
        const QString column = quoteIdentifier(c.column);
        const bool empty = c.value.isNull() || (c.text && c.value.toString().isEmpty());
        if (empty) {
            where << (c.text ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column)
                             : QStringLiteral("%1 IS NULL").arg(column));
        } else {
            where << QStringLiteral("%1 = ?").arg(column);
            values << c.value;
        }
    }
    const QString sql =
        QStringLiteral("SELECT rowid, \"Copies\", \"Autograph\", \"Title\" FROM %1 WHERE %2 "
                       "ORDER BY rowid")
            .arg(quoteIdentifier(table), where.join(QStringLiteral(" AND ")));
    std::optional<QSqlQuery> own;
    QSqlQuery& row = statements ? statements->run(sql, values)
                                : own.emplace(runSql(library.database(), sql, values));
    std::optional<StoredCopy> found;
    while (!found && row.next()) {
        if (title && !sameName(row.value(3).toString().trimmed(), title->trimmed()))
            continue;
        found =
            StoredCopy{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString()};
    }
    // A kept statement is left closed for the writes that follow.
    row.finish();
    return found;
}

namespace
{

// The values an add writes, from the entry fields: the empty counts and
// series number have their defaults, and the fields a series type does not
// use are left out whatever the hidden fields still hold.
struct EnteredIssue {
    QString seriesName; // trimmed, as entered
    QString copies;
    QString seriesNo;
    QString autographs;
    QString issue;    // empty for trade paperbacks
    QString category; // trimmed; empty but for miscellaneous issues
    IssueRow row;     // every column the add writes but the keys
};

// The request's texts by the column each is written to: every column but the
// keys, the grade, the date and the issue number, which the add works out.
QList<std::pair<QString, QString>> columnTexts(const AddIssueRequest& r)
{
    QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("SeriesNo"), r.seriesNo},
        {QStringLiteral("Print"), r.print},
        {QStringLiteral("Title"), r.title},
        {QStringLiteral("Copies"), r.copies},
        {QStringLiteral("Cost"), r.price},
        {QStringLiteral("NMValue"), r.nearMint},
        {QStringLiteral("Value"), r.conditionValue},
        {QStringLiteral("Comments"), r.comments},
        {QStringLiteral("Sale"), r.sale},
        {QStringLiteral("SalePrice"), r.salePrice},
        {QStringLiteral("Autograph"), r.autographs},
        {QStringLiteral("AutographValue"), r.autographValue},
    };
    for (auto it = r.otherColumns.cbegin(); it != r.otherColumns.cend(); ++it)
        texts.append({it.key(), it.value()});
    return texts;
}

EnteredIssue enteredIssue(const SharedState& state, const AddIssueRequest& request)
{
    const SeriesType type = state.CurrentSeriesType;
    EnteredIssue e;
    e.seriesName = request.series.trimmed();
    for (auto [name, text] : columnTexts(request)) {
        // IssueRow::set refuses a name that is no column.
        const IssueColumn* column = issueColumn(name);
        if (column && text.isEmpty())
            text = columnText(column->emptyAtAdd);
        e.row.set(name, column ? enteredValue(*column, text) : QVariant());
    }
    e.copies = e.row.value(u"Copies").toString();
    e.seriesNo = e.row.value(u"SeriesNo").toString();
    e.autographs = e.row.value(u"Autograph").toString();
    e.issue = hasIssueNumbers(type) ? request.issue : QString();
    e.category = hasCategories(type) ? request.category.trimmed() : QString();
    const QString date = storedDate(request.date);
    if (!date.isEmpty())
        e.row.set(u"Date", date);
    if (hasIssueNumbers(type))
        e.row.set(u"Issue", enteredValue(*issueColumn(u"Issue"), e.issue));
    e.row.set(u"CondID", int(state.CurrentCondID));
    return e;
}

// The narrower widths of the table the series probed as `probedState` has.
NarrowerWidths probedWidths(const LibraryDatabase& library, SeriesType type,
                            SeriesTableState probedState, const QString& encodedName)
{
    try {
        if (probedState != SeriesTableState::NoTable)
            return narrowerWidths(library, SeriesTableName(type, probedState, encodedName));
    } catch (const DbError&) {
        // Unreadable now: the writes meet the same failure and report it.
    }
    return {};
}

} // namespace

std::optional<AddRefusal> addRefusal(const LibraryDatabase& library, SharedState& state,
                                     const AddIssueRequest& request)
{
    const SeriesType type = state.CurrentSeriesType;
    if (const auto missing = missingEntry(type, {request.series, request.publisher, request.issue,
                                                 request.title, request.category})) {
        const RequiredField field = missing->entry == RequiredEntry::Series ? RequiredField::Series
                                    : missing->entry == RequiredEntry::Publisher
                                        ? RequiredField::Publisher
                                        : RequiredField::Third;
        return AddRefusal{AddOutcome::MissingInput, field, QString(), missing->message};
    }

    // A new series becomes a table named after it: refuse what cannot be one
    // before anything is written.
    QString probe;
    if (QString problem = seriesNameRefusal(library, state, request.series, &probe);
        !problem.isEmpty())
        return AddRefusal{AddOutcome::BadSeriesName, RequiredField::None, QString(), problem};

    // The row as entered, checked against the widths and ranges of the series
    // table before anything is written; a value that does not fit keeps the
    // entries for the user to mend.
    const EnteredIssue entered = enteredIssue(state, request);
    if (const auto problem =
            issueRowProblem(entered.row, probedWidths(library, type, state.SeriesState, probe)))
        return AddRefusal{AddOutcome::ValueRefused, RequiredField::None, problem->column,
                          problem->message};
    // A name too long for its list would fail only at the write, with the
    // one failure message that does not say which field.
    struct TypedName {
        QString label;
        QString column; // the issue row's column of its key, for the field to mend
        QString name;
    };
    QList<TypedName> typedNames = {
        {QStringLiteral("Publisher"), QStringLiteral("PubID"), request.publisher},
        {QStringLiteral("Catagory"), QStringLiteral("CatID"), request.category},
        {QStringLiteral("Location"), QStringLiteral("LocID"), request.location},
        {QStringLiteral("Artist"), QStringLiteral("ArtistID"), request.penciller},
        {QStringLiteral("Inker"), QStringLiteral("InkID"), request.inker},
        {QStringLiteral("Writer"), QStringLiteral("WriterID"), request.writer}};
    if (request.guestsChanged) {
        for (const GuestSlot& guest : request.guests)
            typedNames.append({QStringLiteral("Charactor"), QStringLiteral("GuestID"), guest.name});
    }
    for (const TypedName& typed : typedNames) {
        if (const QString problem = nameLengthProblem(typed.label, typed.name.trimmed());
            !problem.isEmpty())
            return AddRefusal{AddOutcome::ValueRefused, RequiredField::None, typed.column, problem};
    }
    return std::nullopt;
}

AddIssueResult addIssueRows(LibraryDatabase& library, SharedState& state,
                            const AddIssueRequest& request, const CountAgain& countAgain,
                            StatementCache* statements)
{
    const SeriesType type = state.CurrentSeriesType;
    const EnteredIssue entered = enteredIssue(state, request);
    AddIssueResult result;
    result.seriesName = entered.seriesName;

    QString name = entered.seriesName;
    state.SeriesState = SeriesTableState::NoTable;
    FindSeriesTable(library, state, name);
    const NarrowerWidths narrower = probedWidths(library, type, state.SeriesState, name);
    std::optional<StoredCopy> sameCopy;
    if (state.SeriesState == SeriesTableState::WithIssues) {
        const QString pubKey =
            KeyOfName(library, QStringLiteral("Pub"), request.publisher.trimmed(), statements);
        const QString catKey =
            KeyOfName(library, QStringLiteral("Catagory"), entered.category, statements);
        const QVariant issueValue = enteredValue(*issueColumn(u"Issue"), entered.issue);
        sameCopy = seekSameCopy(
            library, SeriesTableName(type, SeriesTableState::WithIssues, name),
            {{QStringLiteral("SeriesNo"), entered.seriesNo, true},
             {QStringLiteral("PubID"), keyValue(pubKey), false},
             {QStringLiteral("Issue"), issueValue, false},
             {QStringLiteral("Print"), request.print, true},
             {QStringLiteral("CondID"), int(state.CurrentCondID), false},
             {QStringLiteral("CatID"), keyValue(catKey), false}},
            issueValue.isNull() ? std::optional<QString>(request.title) : std::nullopt, statements);
        if (sameCopy && !countAgain(*sameCopy))
            throw AddDeclined{};
    }
    const bool additionalCopy = sameCopy.has_value();
    const SeriesForIssues series = prepareSeriesTable(library, state, entered.seriesName);
    result.seriesFilled = series.filled;
    result.seriesCreated = series.created;
    const QString& table = series.table;

    // Every name counts one more use, also for an additional copy.
    QVariantMap keys;
    auto resolve = [&](const QString& text, const QString& lookup, const QString& column,
                       QStringList& created) {
        const QString trimmed = text.trimmed();
        const QString key = KeyForName(library, state, trimmed, lookup, statements);
        keys.insert(column, key.toLongLong());
        if (state.NewKeyCreated)
            created << trimmed;
    };
    if (hasCategories(type))
        resolve(entered.category, QStringLiteral("Catagory"), QStringLiteral("CatID"),
                result.newCategories);
    resolve(request.publisher, QStringLiteral("Pub"), QStringLiteral("PubID"),
            result.newPublishers);
    if (!request.location.trimmed().isEmpty())
        resolve(request.location, QStringLiteral("Location"), QStringLiteral("LocID"),
                result.newLocations);
    if (!request.penciller.trimmed().isEmpty())
        resolve(request.penciller, QStringLiteral("Artist"), QStringLiteral("ArtistID"),
                result.newPencillers);
    if (!request.inker.trimmed().isEmpty())
        resolve(request.inker, QStringLiteral("Inker"), QStringLiteral("InkID"), result.newInkers);
    if (!request.writer.trimmed().isEmpty())
        resolve(request.writer, QStringLiteral("Writer"), QStringLiteral("WriterID"),
                result.newWriters);

    if (request.guestsChanged) {
        const StoredGuestSet guests = StoreGuestSet(library, state, request.guests, statements);
        result.newCharacters = guests.newCharacters;
        // An additional copy keeps the guest set of the stored row.
        keys.insert(QStringLiteral("GuestID"), guests.guestId);
    }

    if (additionalCopy) {
        IssueRow counts;
        counts.set(u"Copies",
                   QString::number(wholeNumber(sameCopy->copies) + wholeNumber(entered.copies)));
        if (request.autographValue > QLatin1String("$"))
            counts.set(u"Autograph", QString::number(wholeNumber(sameCopy->autographs) +
                                                     wholeNumber(entered.autographs)));
        updateIssue(library, table, sameCopy->rowid, counts, narrower);
        // A cover given with the copy becomes the stored issue's.
        if (!request.cover.isEmpty())
            storeCover(library, table, sameCopy->rowid, request.cover);
    } else {
        IssueRow row = entered.row;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            row.set(it.key(), it.value());
        const qint64 rowid = insertIssue(library, table, row, narrower, statements);
        // A row id may come again after the last row went: no cover left
        // behind by then may pass to the new issue.
        applyCoverEdit(library, table, rowid, {true, request.cover}, statements);
    }
    result.outcome = additionalCopy ? AddOutcome::CopiesAdded : AddOutcome::Added;
    return result;
}

AddIssueResult AddIssue(Session& session, const AddIssueRequest& request)
{
    // A library that cannot be written is refused before anything is tried.
    if (refusedReadOnly(session)) {
        AddIssueResult refused;
        refused.outcome = AddOutcome::ReadOnly;
        return refused;
    }
    SharedState& state = session.state;
    LibraryDatabase& library = session.library;
    AddIssueResult result;
    result.seriesName = request.series.trimmed();

    if (const auto refusal = addRefusal(library, state, request)) {
        session.prompter.inform(refusal->message, BoxTitle::Message, MessageIcon::Information);
        result.outcome = refusal->outcome;
        result.missing = refusal->missing;
        result.refusedColumn = refusal->refusedColumn;
        return result;
    }

    const auto askToCountAgain = [&session](const StoredCopy& stored) {
        return session.prompter.ask(
            QStringLiteral("Issue already has ") + stored.copies +
                QStringLiteral(" copies in your collection. Would you like to add this "
                               "as an additional copy"),
            BoxTitle::IssueControl, true, MessageIcon::None);
    };
    try {
        Transaction transaction(library);
        AddIssueResult added = addIssueRows(library, state, request, askToCountAgain);
        transaction.commit();
        return added;
    } catch (const IssueRowRefused& refused) {
        // Rolled back; the entries stay for the user to mend.
        session.prompter.inform(refused.description(), BoxTitle::Message, MessageIcon::Information);
        result.outcome = AddOutcome::ValueRefused;
        result.refusedColumn = refused.column();
        return result;
    } catch (const DbError&) {
        result.outcome = AddOutcome::Failed;
    } catch (const CountNotWhole&) {
        result.outcome = AddOutcome::Failed;
    } catch (const AddDeclined&) {
        result.outcome = AddOutcome::Cancelled;
    }

    // The transaction is rolled back by now, table changes included.
    session.prompter.inform(
        QStringLiteral("Unable to enter issue or canceled. Addition was unsuccessful."),
        BoxTitle::Error, MessageIcon::Information);
    return result;
}

} // namespace iw
