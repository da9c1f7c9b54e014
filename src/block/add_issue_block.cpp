/*
 * Checks and adds a block of consecutive issue numbers of one regular series in a single step.
 * AddBlock refuses a read-only library and validates the request with blockProblem. In one
 * transaction it then prepares the series table, looks up or creates the publisher key, and lets
 * AddIssueBlock insert each number or, after asking, raise the copy count of a copy already
 * stored. A row-level database error skips only that number; any other DbError ends the block, and
 * the user is told nothing was added. RegularSeriesOnly forces the shared series type to Regular
 * throughout both checking and adding.
 */
#include "block/add_issue_block.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "input/add_issue.h"

#include <limits>

namespace iw
{

namespace
{

// Messages without a title of their own use the application's box title.
const QString& noTitle()
{
    return BoxTitle::App;
}

// The block works on regular series whatever type another page left behind.
class RegularSeriesOnly
{
public:
    // Saves the current type and sets Regular; the destructor restores the saved type, even when
    // an exception leaves the scope.
    explicit RegularSeriesOnly(SharedState& state) : m_state(state), m_kept(state.CurrentSeriesType)
    {
        m_state.CurrentSeriesType = SeriesType::Regular;
    }
    ~RegularSeriesOnly() { m_state.CurrentSeriesType = m_kept; }
    RegularSeriesOnly(const RegularSeriesOnly&) = delete;
    RegularSeriesOnly& operator=(const RegularSeriesOnly&) = delete;

private:
    SharedState& m_state;
    SeriesType m_kept;
};

// Accepts only trimmed whole numbers that fit in qint16: "40000" and "12a" both give nothing,
// although toInt alone would accept 40000.
std::optional<qint16> issueNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

// An empty series number stands for series 1.
QString seriesNoOf(const BlockRequest& request)
{
    const QString seriesNo = request.seriesNo.trimmed();
    return seriesNo.isEmpty() ? QStringLiteral("1") : seriesNo;
}

// The stored copies of an owned issue as a count: empty is the one copy the
// row stands for; nothing when it is no whole number.
std::optional<qlonglong> storedCount(const QString& copies)
{
    const QString trimmed = copies.trimmed();
    if (trimmed.isEmpty())
        return 1;
    bool ok = false;
    // "  3 " gives 3, while "two" gives nothing and the issue is then left uncounted.
    const qlonglong value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

QString numberList(const QList<int>& numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QStringLiteral(", "));
}

} // namespace

std::optional<quint8> gradeOfName(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Compares the trimmed text with each grade's name, ignoring case; the first match wins.
    for (const Grade& grade : gradeTable()) {
        if (trimmed.compare(QLatin1String(grade.name), Qt::CaseInsensitive) == 0)
            return grade.code;
    }
    return std::nullopt;
}

std::optional<BlockProblem> blockProblem(const LibraryDatabase& library, SharedState& state,
                                         const BlockRequest& request)
{
    // Held for the whole check, so seriesNameRefusal and the table name below both see the Regular
    // type.
    const RegularSeriesOnly regular(state);
    if (request.publisher.trimmed().isEmpty())
        return BlockProblem{BlockField::Publisher,
                            QStringLiteral("You need to fill in the Publisher.")};
    if (request.series.trimmed().isEmpty())
        return BlockProblem{BlockField::Series,
                            QStringLiteral("You need to fill in the The Series.")};
    // A text that is no grade would store some other grade without a word.
    if (!gradeOfName(request.condition))
        return BlockProblem{BlockField::Condition,
                            QStringLiteral("You need to fill in the Condition of the Issues.")};

    // From and To get the same two checks with their own field and label; the first bad value
    // found is the one reported.
    const std::pair<BlockField, const QString*> bounds[] = {{BlockField::From, &request.from},
                                                            {BlockField::To, &request.to}};
    for (const auto& [field, text] : bounds) {
        const QString which = field == BlockField::From ? QStringLiteral("First Issue Number")
                                                        : QStringLiteral("Last Issue Number");
        if (text->trimmed().isEmpty())
            return BlockProblem{field, QStringLiteral("You need to fill in the %1.").arg(which)};
        if (!issueNumber(*text))
            return BlockProblem{
                field, QStringLiteral("The %1 ''%2'' must be a whole number between %3 and %4.")
                           .arg(which, text->trimmed())
                           .arg(std::numeric_limits<qint16>::min())
                           .arg(std::numeric_limits<qint16>::max())};
    }
    // Both have a value here, having passed the loop above.
    const int first = *issueNumber(request.from);
    const int last = *issueNumber(request.to);
    if (first > last)
        return BlockProblem{BlockField::From,
                            QStringLiteral("The First Issue Number (%1) is greater than the Last "
                                           "Issue Number (%2).")
                                .arg(first)
                                .arg(last)};
    // The count is inclusive: a first and last of 5 make one issue.
    if (last - first + 1 > MaxBlockIssues)
        return BlockProblem{BlockField::To,
                            QStringLiteral("A block can add at most 1,000 issues at a time; %1 to "
                                           "%2 are %3 issues.")
                                .arg(first)
                                .arg(last)
                                .arg(last - first + 1)};

    QString encoded;
    const QString seriesName = request.series.trimmed();
    // seriesNameRefusal also fills encoded, the form of the name used below to build the series
    // table's name.
    if (const QString problem = seriesNameRefusal(library, state, seriesName, &encoded);
        !problem.isEmpty())
        return BlockProblem{BlockField::Series, problem};

    const QString publisher = request.publisher.trimmed();
    if (publisher.size() > MaxNameLength)
        return BlockProblem{BlockField::Publisher,
                            QStringLiteral("The Publisher ''%1'' is too long: it can hold at most "
                                           "%2 characters.")
                                .arg(publisher)
                                .arg(MaxNameLength)};

    IssueRow row;
    row.set(u"SeriesNo", seriesNoOf(request));
    row.set(u"Cost", request.price.trimmed());
    NarrowerWidths narrower;
    // Widths are read from the existing table only when SeriesState is not 2; otherwise an empty
    // NarrowerWidths is used.
    if (state.SeriesState != 2)
        narrower = narrowerWidths(library,
                                  SeriesTableName(SeriesType::Regular, state.SeriesState, encoded));
    // Only SeriesNo and Cost are set in this row, so any problem that is not on SeriesNo belongs
    // to Price.
    if (const auto problem = issueRowProblem(row, narrower))
        return BlockProblem{problem->column == QLatin1String("SeriesNo") ? BlockField::SeriesNo
                                                                         : BlockField::Price,
                            problem->message};
    return std::nullopt;
}

BlockIssues AddIssueBlock(const LibraryDatabase& library, Prompter& prompter, const QString& table,
                          const NarrowerWidths& narrower, qint16 first, qint16 last,
                          const QString& seriesNo, const QString& price, qint64 publisherKey,
                          quint8 condition)
{
    BlockIssues done;
    // The counter is an int so the loop still ends when last is 32767; a qint16 counter would wrap
    // around instead.
    for (int i = first; i <= last; ++i) {
        try {
            // Matches a row with the same series number, publisher and issue number, and an empty
            // print.
            const auto stored = seekSameCopy(library, table,
                                             {{QStringLiteral("SeriesNo"), seriesNo, true},
                                              {QStringLiteral("PubID"), publisherKey, false},
                                              {QStringLiteral("Issue"), i, false},
                                              {QStringLiteral("Print"), QString(), true}});
            if (stored) {
                const auto copies = storedCount(stored->copies);
                if (!copies) {
                    // A count that is no number is left for the user to mend.
                    done.notAdded << i;
                    continue;
                }
                // Asked once for each number already stored; answering no skips the number without
                // listing it as not added.
                const bool yes = prompter.ask(
                    QStringLiteral("Issue Number  %1  already has %2 copies in your collection. "
                                   "Would you like to add this as an additional copy")
                        .arg(i)
                        .arg(*copies),
                    BoxTitle::IssueControl, true, MessageIcon::None);
                if (!yes)
                    continue;
                IssueRow counted;
                // An empty stored count means one copy, so it is written back as 2.
                counted.set(u"Copies", QString::number(*copies + 1));
                updateIssue(library, table, stored->rowid, counted, narrower);
            } else {
                IssueRow row;
                row.set(u"Issue", i)
                    .set(u"PubID", publisherKey)
                    .set(u"SeriesNo", seriesNo)
                    .set(u"CondID", int(condition))
                    .set(u"Autograph", QStringLiteral("0"))
                    .set(u"Cost", price)
                    .set(u"Print", QStringLiteral(""))
                    .set(u"Copies", QStringLiteral("1"));
                insertIssue(library, table, row, narrower);
            }
            // Counts both new rows and copies counted again; AddBlock adjusts the publisher's use
            // count by this number.
            ++done.count;
        } catch (const DbError& error) {
            // One row refused: the others go on. Anything else ends the block.
            if (!error.isRowLevel())
                throw;
            // The number is listed for the user, and the loop moves on to the next number.
            done.notAdded << i;
        }
    }
    return done;
}

BlockResult AddBlock(Session& session, const BlockRequest& request)
{
    BlockResult result;
    LibraryDatabase& library = session.library;
    SharedState& state = session.state;
    // Checked before anything else, so a read-only library gets its own message and no validation
    // runs.
    if (library.isReadOnly()) {
        session.prompter.inform(library.readOnlyText(), BoxTitle::App, MessageIcon::Warning);
        result.outcome = BlockOutcome::ReadOnly;
        return result;
    }
    result.seriesName = request.series.trimmed();
    result.publisher = request.publisher.trimmed();
    const RegularSeriesOnly regular(state);

    // Returns the result by value, with the Failed outcome and publisherCreated cleared, so a
    // caller can return it directly.
    const auto failed = [&] {
        result.outcome = BlockOutcome::Failed;
        result.publisherCreated = false;
        session.prompter.inform(QStringLiteral("Unable to add the block of issues. Nothing was "
                                               "added to your collection."),
                                BoxTitle::Error, MessageIcon::Information);
        return result;
    };
    // Validation reads the database, so its DbError is caught here and reported as a failure.
    try {
        if (const auto problem = blockProblem(library, state, request)) {
            session.prompter.inform(problem->message, noTitle(), MessageIcon::None);
            result.outcome = BlockOutcome::Refused;
            result.field = problem->field;
            return result;
        }
    } catch (const DbError&) {
        return failed();
    }

    try {
        // Everything up to commit runs in this transaction; an exception skips the commit.
        Transaction transaction(library);
        const SeriesForIssues series = prepareSeriesTable(library, state, result.seriesName);
        const NarrowerWidths narrower = narrowerWidths(library, series.table);
        const qint64 key =
            KeyForName(library, state, result.publisher, QStringLiteral("Pub")).toLongLong();
        // Read right after KeyForName, whose NewKeyCreated flag tells whether the publisher was
        // newly made.
        result.publisherCreated = state.NewKeyCreated;
        const BlockIssues issues =
            AddIssueBlock(library, session.prompter, series.table, narrower,
                          *issueNumber(request.from), *issueNumber(request.to), seriesNoOf(request),
                          request.price.trimmed(), key, *gradeOfName(request.condition));
        // The publisher counts one use per issue added or counted again; the
        // look-up above counted one already.
        if (issues.count != 1)
            AdjustKeyCount(library, QStringLiteral("Pub"), key, IndexID, issues.count - 1);
        // The results are copied only after a successful commit, so a failure reports none of
        // them.
        transaction.commit();
        result.seriesCreated = series.created;
        result.count = issues.count;
        result.notAdded = issues.notAdded;
        result.outcome = BlockOutcome::Added;
    } catch (const DbError&) {
        return failed();
    }
    // Numbers skipped for an unreadable count or a refused row are listed once the block is
    // committed.
    if (!result.notAdded.isEmpty())
        session.prompter.inform(
            QStringLiteral("These issues were not added to your collection: %1.")
                .arg(numberList(result.notAdded)),
            noTitle(), MessageIcon::Information);
    return result;
}

} // namespace iw
