#include "input/add_issue.h"

#include "data/db_error.h"
#include "data/entry_text.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/name_order.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"

namespace iw
{

namespace
{

// Leaves the add for the failure path without a statement having failed.
struct AddCancelled {
};
struct NotAWholeNumber {
};

// A count field read as a whole number; the empty text counts none.
qlonglong wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok)
        throw NotAWholeNumber{};
    return value;
}

// An integer column's value: absent when empty, a number when it is one, and
// otherwise the text itself, which the table refuses.
QVariant integerOrText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    return ok ? QVariant(value) : QVariant(text);
}

// A text column's value: the empty text, never an absent one, for an empty field.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QVariant keyValue(const QString& key)
{
    return key.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(key.toLongLong());
}

} // namespace

QString requiredPhrase(SeriesType seriesType)
{
    switch (seriesType) {
    case SeriesType::Annual:
        return QStringLiteral("an Annual Number.");
    case SeriesType::Trade:
        return QStringLiteral("the Title of the book.");
    case SeriesType::Misc:
        return QStringLiteral("what Catagory its in.");
    case SeriesType::Regular:
        break;
    }
    return QStringLiteral("an Issue Number.");
}

RequiredField CheckRequiredInputs(Prompter& prompter, const QString& series,
                                  const QString& publisher, const QString& third,
                                  const QString& phrase)
{
    if (series.trimmed().isEmpty()) {
        prompter.inform(QStringLiteral("Need to fill Series Box"), BoxTitle::Message,
                        MessageIcon::Information);
        return RequiredField::Series;
    }
    if (publisher.trimmed().isEmpty()) {
        prompter.inform(QStringLiteral("Need to fill in Publishers Name."), BoxTitle::Message,
                        MessageIcon::Information);
        return RequiredField::Publisher;
    }
    if (third.trimmed().isEmpty()) {
        prompter.inform(QStringLiteral("You need to specify ") + phrase, BoxTitle::Message,
                        MessageIcon::Information);
        return RequiredField::Third;
    }
    return RequiredField::None;
}

QString seriesNameRefusal(const LibraryDatabase& library, SharedState& state, const QString& name,
                          QString* encoded)
{
    const QString trimmed = name.trimmed();
    QString probe = trimmed;
    FindSeriesTable(library, state, probe);
    if (encoded)
        *encoded = probe;
    const QString problem = seriesNameProblem(trimmed);
    if (!problem.isEmpty() && (state.SeriesState == 2 || trimmed.contains(QLatin1Char('*'))))
        return problem;
    return {};
}

SeriesForIssues prepareSeriesTable(LibraryDatabase& library, SharedState& state,
                                   const QString& name)
{
    QString encoded = name.trimmed();
    state.SeriesState = 2;
    FindSeriesTable(library, state, encoded);
    return MakeSeriesReady(library, state, encoded);
}

SeriesForIssues MakeSeriesReady(LibraryDatabase& library, SharedState& state, QString encodedName)
{
    const SeriesType type = state.CurrentSeriesType;
    SeriesForIssues series;
    switch (state.SeriesState) {
    case 0:
        break;
    case 1:
        library.renameTable(SeriesTableName(type, 1, encodedName),
                            SeriesTableName(type, 0, encodedName));
        series.filled = true;
        break;
    default:
        state.SeriesState = 0;
        CreateSeriesTable(library, state, encodedName, 0);
        series.created = true;
        break;
    }
    state.SeriesState = 0;
    series.table = SeriesTableName(type, 0, encodedName);
    return series;
}

std::optional<StoredCopy> seekSameCopy(const LibraryDatabase& library, const QString& table,
                                       const QList<SeekColumn>& columns,
                                       const std::optional<QString>& title)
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
    QSqlQuery row =
        runSql(library.database(),
               QStringLiteral("SELECT rowid, \"Copies\", \"Autograph\", \"Title\" FROM %1 WHERE %2 "
                              "ORDER BY rowid")
                   .arg(quoteIdentifier(table), where.join(QStringLiteral(" AND "))),
               values);
    while (row.next()) {
        if (title && !sameName(row.value(3).toString().trimmed(), title->trimmed()))
            continue;
        return StoredCopy{row.value(0).toLongLong(), row.value(1).toString(),
                          row.value(2).toString()};
    }
    return std::nullopt;
}

AddIssueResult AddIssue(Session& session, const AddIssueRequest& request)
{
    // A library that cannot be written is refused before anything is tried.
    if (session.library.isReadOnly()) {
        session.prompter.inform(LibraryDatabase::readOnlyText(session.library.path()),
                                BoxTitle::App, MessageIcon::Warning);
        AddIssueResult refused;
        refused.outcome = AddOutcome::ReadOnly;
        return refused;
    }
    SharedState& state = session.state;
    LibraryDatabase& library = session.library;
    const SeriesType type = state.CurrentSeriesType;
    AddIssueResult result;
    result.seriesName = request.series.trimmed();

    const QString& third = !hasIssueNumbers(type) ? request.title
                           : hasCategories(type)  ? request.category
                                                  : request.issue;
    result.missing = CheckRequiredInputs(session.prompter, request.series, request.publisher, third,
                                         requiredPhrase(type));
    if (result.missing != RequiredField::None) {
        result.outcome = AddOutcome::MissingInput;
        return result;
    }

    // A new series becomes a table named after it: refuse what cannot be one
    // before anything is written.
    QString probe;
    if (const QString problem = seriesNameRefusal(library, state, result.seriesName, &probe);
        !problem.isEmpty()) {
        session.prompter.inform(problem, BoxTitle::Message, MessageIcon::Information);
        result.outcome = AddOutcome::BadSeriesName;
        return result;
    }
    const int probedState = state.SeriesState;

    const QString copies = request.copies.isEmpty() ? QStringLiteral("1") : request.copies;
    const QString seriesNo = request.seriesNo.isEmpty() ? QStringLiteral("1") : request.seriesNo;
    const QString sale = request.sale.isEmpty() ? QStringLiteral("0") : request.sale;
    const QString autographs =
        request.autographs.isEmpty() ? QStringLiteral("0") : request.autographs;
    // Trade paperbacks have no issue number, and only miscellaneous issues a
    // category, whatever the hidden fields still hold.
    const QString issue = hasIssueNumbers(type) ? request.issue : QString();
    const QString category = hasCategories(type) ? request.category.trimmed() : QString();

    // The row as entered, checked against the widths and ranges of the series
    // table before anything is written; a value that does not fit keeps the
    // entries for the user to mend.
    IssueRow entered;
    const QString date = storedDate(request.date);
    if (!date.isEmpty())
        entered.set(u"Date", date);
    if (hasIssueNumbers(type))
        entered.set(u"Issue", integerOrText(issue));
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("Title"), request.title},
        {QStringLiteral("SeriesNo"), seriesNo},
        {QStringLiteral("Print"), request.print},
        {QStringLiteral("Autograph"), autographs},
        {QStringLiteral("AutographValue"), request.autographValue},
        {QStringLiteral("SalePrice"), request.salePrice},
        {QStringLiteral("Copies"), copies},
        {QStringLiteral("Comments"), request.comments},
        {QStringLiteral("Cost"), request.price},
        {QStringLiteral("NMValue"), request.nearMint},
        {QStringLiteral("Value"), request.conditionValue},
    };
    for (const auto& [column, text] : texts)
        entered.set(column, textValue(text));
    entered.set(u"Sale", integerOrText(sale));
    entered.set(u"CondID", int(state.CurrentCondID));
    NarrowerWidths narrower;
    try {
        if (probedState != 2)
            narrower = narrowerWidths(library, SeriesTableName(type, probedState, probe));
    } catch (const DbError&) {
        // Unreadable now: the add below meets the same failure and reports it.
    }
    if (const auto problem = issueRowProblem(entered, narrower)) {
        session.prompter.inform(problem->message, BoxTitle::Message, MessageIcon::Information);
        result.outcome = AddOutcome::ValueRefused;
        result.refusedColumn = problem->column;
        return result;
    }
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
            !problem.isEmpty()) {
            session.prompter.inform(problem, BoxTitle::Message, MessageIcon::Information);
            result.outcome = AddOutcome::ValueRefused;
            result.refusedColumn = typed.column;
            return result;
        }
    }

    AddIssueResult names; // created names, kept until the add is stored
    bool additionalCopy = false;
    try {
        Transaction transaction(library);

        QString name = result.seriesName;
        state.SeriesState = 2;
        FindSeriesTable(library, state, name);
        std::optional<StoredCopy> sameCopy;
        if (state.SeriesState == 0) {
            const QString pubKey =
                KeyOfName(library, QStringLiteral("Pub"), request.publisher.trimmed());
            const QString catKey = KeyOfName(library, QStringLiteral("Catagory"), category);
            const QVariant issueValue = integerOrText(issue);
            sameCopy = seekSameCopy(library, SeriesTableName(type, 0, name),
                                    {{QStringLiteral("SeriesNo"), seriesNo, true},
                                     {QStringLiteral("PubID"), keyValue(pubKey), false},
                                     {QStringLiteral("Issue"), issueValue, false},
                                     {QStringLiteral("Print"), request.print, true},
                                     {QStringLiteral("CondID"), int(state.CurrentCondID), false},
                                     {QStringLiteral("CatID"), keyValue(catKey), false}},
                                    issueValue.isNull() ? std::optional<QString>(request.title)
                                                        : std::nullopt);
            if (sameCopy) {
                const bool yes = session.prompter.ask(
                    QStringLiteral("Issue already has ") + sameCopy->copies +
                        QStringLiteral(" copies in your collection. Would you like to add this "
                                       "as an additional copy"),
                    BoxTitle::IssueControl, true, MessageIcon::None);
                if (!yes)
                    throw AddCancelled{};
                additionalCopy = true;
            }
        }
        const SeriesForIssues series = prepareSeriesTable(library, state, result.seriesName);
        result.seriesFilled = series.filled;
        result.seriesCreated = series.created;
        const QString& table = series.table;

        // Every name counts one more use, also for an additional copy.
        QVariantMap keys;
        auto resolve = [&](const QString& text, const QString& lookup, const QString& column,
                           QStringList& created) {
            const QString trimmed = text.trimmed();
            const QString key = KeyForName(library, state, trimmed, lookup);
            keys.insert(column, key.toLongLong());
            if (state.NewKeyCreated)
                created << trimmed;
        };
        if (hasCategories(type))
            resolve(category, QStringLiteral("Catagory"), QStringLiteral("CatID"),
                    names.newCategories);
        resolve(request.publisher, QStringLiteral("Pub"), QStringLiteral("PubID"),
                names.newPublishers);
        if (!request.location.trimmed().isEmpty())
            resolve(request.location, QStringLiteral("Location"), QStringLiteral("LocID"),
                    names.newLocations);
        if (!request.penciller.trimmed().isEmpty())
            resolve(request.penciller, QStringLiteral("Artist"), QStringLiteral("ArtistID"),
                    names.newPencillers);
        if (!request.inker.trimmed().isEmpty())
            resolve(request.inker, QStringLiteral("Inker"), QStringLiteral("InkID"),
                    names.newInkers);
        if (!request.writer.trimmed().isEmpty())
            resolve(request.writer, QStringLiteral("Writer"), QStringLiteral("WriterID"),
                    names.newWriters);

        if (request.guestsChanged) {
            const StoredGuestSet guests = StoreGuestSet(library, state, request.guests);
            names.newCharacters = guests.newCharacters;
            // An additional copy keeps the guest set of the stored row.
            keys.insert(QStringLiteral("GuestID"), guests.guestId);
        }

        if (additionalCopy) {
            IssueRow counts;
            counts.set(u"Copies",
                       QString::number(wholeNumber(sameCopy->copies) + wholeNumber(copies)));
            if (request.autographValue > QLatin1String("$"))
                counts.set(u"Autograph", QString::number(wholeNumber(sameCopy->autographs) +
                                                         wholeNumber(autographs)));
            updateIssue(library, table, sameCopy->rowid, counts, narrower);
        } else {
            IssueRow row = entered;
            for (auto it = keys.cbegin(); it != keys.cend(); ++it)
                row.set(it.key(), it.value());
            insertIssue(library, table, row, narrower);
        }
        transaction.commit();
        result.outcome = additionalCopy ? AddOutcome::CopiesAdded : AddOutcome::Added;
    } catch (const IssueRowRefused& refused) {
        // Rolled back; the entries stay for the user to mend.
        session.prompter.inform(refused.description(), BoxTitle::Message, MessageIcon::Information);
        result.seriesCreated = false;
        result.seriesFilled = false;
        result.outcome = AddOutcome::ValueRefused;
        result.refusedColumn = refused.column();
        return result;
    } catch (const DbError&) {
        result.outcome = AddOutcome::Failed;
    } catch (const NotAWholeNumber&) {
        result.outcome = AddOutcome::Failed;
    } catch (const AddCancelled&) {
        result.outcome = AddOutcome::Cancelled;
    }

    if (!result.stored()) {
        // The transaction is rolled back by now, table changes included.
        result.seriesCreated = false;
        result.seriesFilled = false;
        session.prompter.inform(
            QStringLiteral("Unable to enter issue or canceled. Addition was unsuccessful."),
            BoxTitle::Error, MessageIcon::Information);
        return result;
    }
    result.newCategories = names.newCategories;
    result.newPublishers = names.newPublishers;
    result.newLocations = names.newLocations;
    result.newPencillers = names.newPencillers;
    result.newInkers = names.newInkers;
    result.newWriters = names.newWriters;
    result.newCharacters = names.newCharacters;
    return result;
}

} // namespace iw
