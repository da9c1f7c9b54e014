/*
 * Saves the individual comic form's edits to one stored issue. SaveEditedIssue runs its checks in
 * order: required entries, a series name, a read-only library, the bound fields' counts and
 * widths, then name lengths. Each refusal informs the user and returns its outcome before anything
 * is written. Inside one transaction it rereads the stored row and resolves each changed name, and
 * the guest set when guests changed, to keys. It lowers the use count of each key replaced, then
 * writes every field and the cover. After a commit, the session's opened names become the form's,
 * so the next save compares against them.
 */
#include "edit/save_edited_issue.h"

#include "data/db_error.h"
#include "data/guest_set.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/opened_issue.h"
#include "data/prompter.h"
#include "data/required_entries.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"
#include "edit/edit_rows.h"

namespace iw
{

namespace
{

// The one message shown for any database failure during the write.
const QString FailureText =
    QStringLiteral("Unable to enter issue or canceled. Addition was unsuccessful.");

DbError saveFailure(const QString& why)
{
    // Lets a vanished row leave through the same DbError path as an engine failure.
    return DbError(QSqlError(why, QString(), QSqlError::StatementError), QStringLiteral("save"));
}

QVariant nullKey()
{
    // A null of integer type, written when a name field is cleared.
    return QVariant(QMetaType(QMetaType::LongLong));
}

bool isEmptyKey(const QVariant& key)
{
    // Null, empty text and -1 all mean no name. -1 is what an emptied guest slot gets.
    return key.isNull() || key.toString().isEmpty() || key.toLongLong() == -1;
}

// One use less for the name a changed field replaces; a count never goes below 0.
void lowerKeyCount(const LibraryDatabase& library, const NameTable& t, const QVariant& key)
{
    if (isEmptyKey(key))
        return;
    // coalesce treats a null count as 1, so it becomes 0, and max keeps a 0 at 0.
    runSql(library.database(),
           QStringLiteral("UPDATE %1 SET keycount = max(coalesce(keycount, 1) - 1, 0) "
                          "WHERE %2 = ?")
               .arg(quoteIdentifier(t.table), quoteIdentifier(t.keyColumn)),
           {key.toLongLong()});
}

// The texts of the fields bound to the row, as the form holds them, by column.
QList<std::pair<QString, QString>> boundTexts(const EditedIssue& issue)
{
    // The check loop stops at the first bad count, so this order decides which field is reported.
    return {
        {QStringLiteral("Print"), issue.print},
        {QStringLiteral("Title"), issue.title},
        {QStringLiteral("Copies"), issue.copies},
        {QStringLiteral("Cost"), issue.cost},
        {QStringLiteral("NMValue"), issue.nearMint},
        {QStringLiteral("Value"), issue.conditionValue},
        {QStringLiteral("Date"), issue.date},
        {QStringLiteral("Comments"), issue.comments},
        {QStringLiteral("Sale"), issue.sale},
        {QStringLiteral("SalePrice"), issue.salePrice},
        {QStringLiteral("Autograph"), issue.autographs},
        {QStringLiteral("AutographValue"), issue.autographValue},
    };
}

// `table` is looked up with nameTable and `slot` indexes the opened names. `text` points into the
// EditedIssue, which outlives the loop.
struct NameField {
    const char* table;
    int slot;
    const QString* text;
};

} // namespace

EditedField CheckEditedIssue(Prompter& prompter, SeriesType type, const QString& publisher,
                             const QString& title, const QString& category)
{
    // The form changes neither the series nor the issue number.
    const auto missing =
        missingEntry(type, {std::nullopt, publisher, std::nullopt, title, category});
    if (!missing)
        return EditedField::None;
    prompter.inform(missing->message, BoxTitle::Message, MessageIcon::Information);
    // The first missing entry picks the field. Anything other than Title or Category is reported
    // as Publisher.
    switch (missing->entry) {
    case RequiredEntry::Title:
        return EditedField::Title;
    case RequiredEntry::Category:
        return EditedField::Category;
    default:
        return EditedField::Publisher;
    }
}

SaveEditedResult SaveEditedIssue(Session& session, const EditedIssue& issue)
{
    SharedState& state = session.state;
    LibraryDatabase& library = session.library;
    const SeriesType type = state.CurrentSeriesType;
    SaveEditedResult result;
    result.missing =
        CheckEditedIssue(session.prompter, type, issue.publisher, issue.title, issue.category);
    if (result.missing != EditedField::None) {
        result.outcome = SaveOutcome::MissingInput;
        return result;
    }
    if (issue.series.trimmed().isEmpty()) {
        result.outcome = SaveOutcome::NoSeries;
        return result;
    }
    if (refusedReadOnly(session)) {
        result.outcome = SaveOutcome::ReadOnly;
        return result;
    }
    const QString table = editedSeriesTable(type, issue.series);
    NarrowerWidths narrower;
    // On failure `narrower` keeps its default value.
    try {
        narrower = narrowerWidths(library, table);
    } catch (const DbError&) {
        // Unreadable now: the save below meets the same failure and reports it.
    }
    IssueRow written;
    for (const auto& [column, text] : boundTexts(issue)) {
        if (const auto problem = countProblem(column, text)) {
            session.prompter.inform(*problem, BoxTitle::Message, MessageIcon::Information);
            result.outcome = SaveOutcome::ValueRefused;
            result.refusedColumn = column;
            return result;
        }
        // issueColumn is dereferenced, so every column in boundTexts must be an issue column.
        written.set(column, enteredValue(*issueColumn(column), text));
    }
    // The grade code comes from session state, not from the form's texts.
    written.set(u"CondID", int(state.CurrentCondID));
    // Checked before the transaction, so a refusal writes nothing.
    if (const auto problem = issueRowProblem(written, narrower)) {
        session.prompter.inform(problem->message, BoxTitle::Message, MessageIcon::Information);
        result.outcome = SaveOutcome::ValueRefused;
        result.refusedColumn = problem->column;
        return result;
    }
    // A name too long for its list would fail only at the write, with the
    // one failure message that does not say which field.
    QList<std::pair<QString, QString>> typedNames = {{QStringLiteral("Publisher"), issue.publisher},
                                                     {QStringLiteral("Catagory"), issue.category},
                                                     {QStringLiteral("Location"), issue.location},
                                                     {QStringLiteral("Artist"), issue.penciller},
                                                     {QStringLiteral("Inker"), issue.inker},
                                                     {QStringLiteral("Writer"), issue.writer}};
    // Guest names are length-checked only when the guests changed, each under the Charactor label.
    if (issue.guestsChanged) {
        for (const GuestSlot& guest : issue.guests)
            typedNames.append({QStringLiteral("Charactor"), guest.name});
    }
    for (const auto& [label, name] : typedNames) {
        // Names are checked trimmed, the form in which they are compared and stored below.
        if (const QString problem = nameLengthProblem(label, name.trimmed()); !problem.isEmpty()) {
            session.prompter.inform(problem, BoxTitle::Message, MessageIcon::Information);
            result.outcome = SaveOutcome::ValueRefused;
            return result;
        }
    }

    // Padding with empty strings to OpenedSlot::Count keeps every at(slot) below in range when the
    // state holds fewer names.
    QStringList opened = state.OpenedIssueNames;
    while (opened.size() < OpenedSlot::Count)
        opened << QString();
    QList<std::pair<QString, QString>> created;
    try {
        Transaction transaction(library);
        // Reread inside the transaction, so the old keys are the ones actually being replaced.
        const auto stored = readIssueRow(library, table, issue.rowid);
        if (!stored)
            throw saveFailure(QStringLiteral("the issue is no longer in its series"));

        // Names: only a field whose text changed since the form opened.
        QList<NameField> fields;
        if (hasCategories(type))
            fields.append({"Catagory", OpenedSlot::Category, &issue.category});
        fields.append({"Pub", OpenedSlot::Publisher, &issue.publisher});
        fields.append({"Location", OpenedSlot::Location, &issue.location});
        fields.append({"Artist", OpenedSlot::Penciller, &issue.penciller});
        fields.append({"Inker", OpenedSlot::Inker, &issue.inker});
        fields.append({"Writer", OpenedSlot::Writer, &issue.writer});
        for (const NameField& field : fields) {
            const QString text = field.text->trimmed();
            // Unchanged text costs no lookup and no count change.
            if (text == opened.at(field.slot).trimmed())
                continue;
            const NameTable t = *nameTable(QString::fromLatin1(field.table));
            const QVariant oldKey = stored->value(t.issueColumn);
            // When the typed name resolves to the key already stored, the field and its count stay
            // as they are.
            const QString sameKey = KeyOfName(library, t.table, text);
            if (!sameKey.isEmpty() && !oldKey.isNull() &&
                sameKey.toLongLong() == oldKey.toLongLong())
                continue; // the same name, perhaps in other letter case
            QVariant newKey = nullKey();
            if (!text.isEmpty()) {
                // KeyForName may create the name. NewKeyCreated then marks it, and the code and
                // text go into newNames.
                newKey = KeyForName(library, state, text, t.table).toLongLong();
                if (state.NewKeyCreated)
                    created.append({t.code, text});
            }
            // The old key loses a use only after the new key is in hand.
            lowerKeyCount(library, t, oldKey);
            written.set(t.issueColumn, newKey);
        }

        if (issue.guestsChanged) {
            const NameTable characters = *nameTable(QStringLiteral("Charactor"));
            QVariant guestKey = stored->value(QStringLiteral("GuestID"));
            QVariantList guestSlots(GuestSlotCount);
            std::optional<QVariantList> guestRow;
            // Without a GuestID, or when readGuestKeys finds no set for it, guestSlots stays a
            // list of GuestSlotCount invalid values.
            if (!guestKey.isNull())
                guestRow = readGuestKeys(library, guestKey);
            if (guestRow)
                guestSlots = *guestRow;
            // Keys start as stored, so slots left unchanged keep theirs.
            QVariantList keys = guestSlots;
            for (int i = 0; i < GuestSlotCount; ++i) {
                const GuestSlot& slot = issue.guests.at(i);
                // Compared untrimmed, unlike the name fields above.
                if (slot.name == opened.at(OpenedSlot::FirstGuest + i))
                    continue;
                const QString name = slot.name.trimmed();
                const QVariant oldKey = guestSlots.at(i);
                if (name.isEmpty()) {
                    // An emptied slot gets -1, and its old key is still lowered below.
                    keys[i] = qlonglong(-1);
                } else {
                    const QString sameKey = KeyOfName(library, characters.table, name);
                    // A name resolving to the slot's current key is skipped entirely, count
                    // included.
                    if (!sameKey.isEmpty() && !isEmptyKey(oldKey) &&
                        sameKey.toLongLong() == oldKey.toLongLong())
                        continue;
                    keys[i] = KeyForCharacter(library, state, name, slot.hero).toLongLong();
                    if (state.NewKeyCreated)
                        created.append({characters.code, name});
                }
                lowerKeyCount(library, characters, oldKey);
            }
            // An existing set is updated in place. Otherwise a new set is inserted and its id
            // written into the issue's GuestID.
            if (guestRow) {
                updateGuestKeys(library, guestKey, keys);
            } else {
                // No guest set yet, or the key names none: a fresh one.
                for (QVariant& key : keys) {
                    // Slots left invalid from the default list become typed nulls before the
                    // insert.
                    if (!key.isValid())
                        key = nullKey();
                }
                written.set(u"GuestID", insertGuestKeys(library, keys));
            }
        }

        // Every field in one write, inside the transaction: nothing is reported
        // as saved that the library has not taken.
        updateIssue(library, table, issue.rowid, written, narrower);
        // The cover goes in the same transaction, so it is committed or dropped with the row.
        applyCoverEdit(library, table, issue.rowid, issue.cover);
        transaction.commit();
    } catch (const DbError&) {
        // Every failure inside the transaction, a vanished row included, ends here before the
        // commit.
        session.prompter.inform(FailureText, BoxTitle::Error, MessageIcon::Information);
        result.outcome = SaveOutcome::Failed;
        return result;
    }

    // The form's names are what the issue has now.
    QStringList names(OpenedSlot::Count);
    names[OpenedSlot::Category] = issue.category;
    for (int i = 0; i < GuestSlotCount; ++i)
        names[OpenedSlot::FirstGuest + i] = issue.guests.at(i).name;
    names[OpenedSlot::Location] = issue.location;
    names[OpenedSlot::Publisher] = issue.publisher;
    names[OpenedSlot::Penciller] = issue.penciller;
    names[OpenedSlot::Inker] = issue.inker;
    names[OpenedSlot::Writer] = issue.writer;
    names[OpenedSlot::Grade] = issue.grade;
    // A newly inserted guest set's id replaces the form's guest key; otherwise the form's key
    // stays.
    names[OpenedSlot::GuestKey] =
        written.has(u"GuestID") ? written.value(u"GuestID").toString() : issue.guestKey;
    state.OpenedIssueNames = names;
    result.newNames = created;
    result.outcome = SaveOutcome::Saved;
    session.prompter.inform(QStringLiteral("Your Update Was Successful."), BoxTitle::App,
                            MessageIcon::None);
    return result;
}

} // namespace iw
