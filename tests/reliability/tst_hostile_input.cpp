// Odd and hostile texts typed into every entry field of the operations that
// store or look up what a user types. Each is stored as typed (trimmed where
// the field trims) or refused with a message, and a refusal leaves the
// library exactly as it was; nothing typed is ever run as SQL.
#include "input/collection_fixture.h"
#include "library_dump.h"

#include "block/add_issue_block.h"
#include "data/opened_issue.h"
#include "edit/save_edited_issue.h"
#include "fieldlist/field_entries.h"
#include "input/add_issue.h"
#include "search/search_collection.h"
#include "wish/wish_list.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>

using namespace iw;
using iw::test::dumpOf;
using iw::test::Library;

namespace
{

// What an operation made of the text.
enum class Result {
    Stored,  // the library took it
    Refused, // said why, changed nothing
    Nothing, // nothing to do (an empty field), changed nothing
    Failed,  // the library refused it: the generic failure message, nothing changed
    Found,   // a look-up that found something, changed nothing
};

// Gives the outcome word used in the tally key, as in "AddIssue series: stored"; "?" is reached
// only for a value outside the enum.
const char* resultName(Result r)
{
    switch (r) {
    case Result::Stored:
        return "stored";
    case Result::Refused:
        return "refused";
    case Result::Nothing:
        return "nothing";
    case Result::Failed:
        return "failed";
    case Result::Found:
        return "found";
    }
    return "?";
}

// A field of an operation; `run` types `text` into it on a library holding
// Batman #1 and #2 of DC and runs the operation.
struct Field {
    // Used both as the first part of each data row's name and as the first part of the tally key.
    QString name;
    // The kind chooses which hostile texts typedTexts gives the field. Only Name fields also get
    // the hero names, and only Name and Text fields are searched for in the dump after a store.
    enum Kind { Name, Text, Number, Money, Date } kind;
    // Called once per data row, on a freshly seeded Library. It builds a valid request, puts the
    // text into this one field, and returns what the operation made of it.
    std::function<Result(Library&, const QString& text)> run;
    // Where a stored text must show: a series name becomes part of a table name.
    bool seriesName = false;
    // The operation's one failure message is its answer to what the library
    // refuses here (an issue number that is no number, a rename the list
    // cannot take): still nothing may change.
    bool failureAnswers = false;
};

// Added and CopiesAdded both count as stored and Failed is the generic failure. Every other
// AddOutcome counts as a refusal, which everyEntryField then requires to come with a message.
Result of(AddOutcome o)
{
    switch (o) {
    case AddOutcome::Added:
    case AddOutcome::CopiesAdded:
        return Result::Stored;
    case AddOutcome::Failed:
        return Result::Failed;
    default:
        return Result::Refused;
    }
}

// Maps each field-list outcome to its own Result; the trailing Failed is reached only for a value
// outside the enum.
Result of(EntryOutcome o)
{
    switch (o) {
    case EntryOutcome::Done:
        return Result::Stored;
    case EntryOutcome::Nothing:
        return Result::Nothing;
    case EntryOutcome::Failed:
        return Result::Failed;
    case EntryOutcome::Refused:
        return Result::Refused;
    }
    return Result::Failed;
}

// A complete request for Flash #7 of DC at $20.00, a series the seeded library does not hold. With
// every other field valid, the one field a row replaces decides the outcome.
AddIssueRequest addRequest()
{
    AddIssueRequest r;
    r.series = QStringLiteral("Flash");
    r.publisher = QStringLiteral("DC");
    r.issue = QStringLiteral("7");
    r.nearMint = QStringLiteral("$20.00");
    return r;
}

// The series type is set before every add, so each row runs as a regular series whatever an
// earlier call on the session left behind.
Result add(Library& lib, const std::function<void(AddIssueRequest&)>& fill)
{
    lib.session.state.CurrentSeriesType = SeriesType::Regular;
    AddIssueRequest r = addRequest();
    fill(r);
    return of(AddIssue(lib.session, r).outcome);
}

// Edits the first Batman issue, the lowest rowid of the seeded table. The issue is opened through
// OpenIssueHandover first; if that fails, the row counts as Failed and fails unless the field sets
// failureAnswers.
Result save(Library& lib, const std::function<void(EditedIssue&)>& fill)
{
    lib.session.state.CurrentSeriesType = SeriesType::Regular;
    const qint64 rowid =
        lib.value(QStringLiteral("SELECT min(rowid) FROM \"10Batman\"")).toLongLong();
    if (!OpenIssueHandover(lib.session.library, lib.session.state, QStringLiteral("Batman"), rowid))
        return Result::Failed;
    EditedIssue e;
    e.series = QStringLiteral("Batman");
    e.rowid = rowid;
    e.publisher = QStringLiteral("DC");
    e.grade = QStringLiteral("Near Mint");
    e.copies = QStringLiteral("1");
    fill(e);
    const SaveOutcome o = SaveEditedIssue(lib.session, e).outcome;
    // Saved counts as Stored and Failed as Failed; every other SaveOutcome counts as a refusal.
    return o == SaveOutcome::Saved    ? Result::Stored
           : o == SaveOutcome::Failed ? Result::Failed
                                      : Result::Refused;
}

// Only Added and not-Added are told apart here. A wish therefore never yields Failed or Nothing,
// and any refusal must come with a message.
Result wish(Library& lib, const std::function<void(WishEntry&)>& fill)
{
    WishEntry e;
    e.series = QStringLiteral("Flash");
    e.issue = QStringLiteral("7");
    e.typeIndex = 0;
    fill(e);
    const AddWishOutcome o = AddWish(lib.session, e).outcome;
    return o == AddWishOutcome::Added ? Result::Stored : Result::Refused;
}

// A valid block of Flash issues 1 to 3 at Near Mint for DC, so only the field a row replaces can
// make it fail.
Result block(Library& lib, const std::function<void(BlockRequest&)>& fill)
{
    BlockRequest r;
    r.series = QStringLiteral("Flash");
    r.publisher = QStringLiteral("DC");
    r.condition = QStringLiteral("Near Mint");
    r.from = QStringLiteral("1");
    r.to = QStringLiteral("3");
    fill(r);
    const BlockOutcome o = AddBlock(lib.session, r).outcome;
    return o == BlockOutcome::Added    ? Result::Stored
           : o == BlockOutcome::Failed ? Result::Failed
                                       : Result::Refused;
}

// A look-up only: whether or not it finds an issue, everyEntryField requires the dump to be
// unchanged. Nothing here just means no match.
Result find(Library& lib, SearchField field, const QString& text)
{
    return FindIssue(lib.session.library, field, text) ? Result::Found : Result::Nothing;
}

// Passed as a function to AddSeriesEntry and RenameSeriesEntry as the source of the series type.
SeriesType regular()
{
    return SeriesType::Regular;
}

// The data rows store an index into this list, and everyEntryField rebuilds the list and takes the
// same index. The order of the appends must therefore stay the same from call to call. A third
// initializer of true sets seriesName, and a fourth sets failureAnswers.
QList<Field> fields()
{
    using K = Field::Kind;
    // The lambdas capture nothing, so rebuilding this list for every row depends only on the code
    // below.
    QList<Field> all;
    // Names.
    all.append({"AddIssue series", K::Name,
                [](Library& l, const QString& t) { return add(l, [&](auto& r) { r.series = t; }); },
                true});
    all.append({"AddIssue publisher", K::Name, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.publisher = t; });
                }});
    all.append({"AddIssue writer", K::Name, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.writer = t; });
                }});
    all.append({"AddIssue location", K::Name, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.location = t; });
                }});
    // The guest goes into the first guest slot, with guestsChanged set alongside it.
    all.append({"AddIssue guest", K::Name, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) {
                        r.guestsChanged = true;
                        r.guests[0] = {t, true};
                    });
                }});
    all.append({"SaveEditedIssue publisher", K::Name, [](Library& l, const QString& t) {
                    return save(l, [&](auto& e) { e.publisher = t; });
                }});
    all.append({"SaveEditedIssue inker", K::Name, [](Library& l, const QString& t) {
                    return save(l, [&](auto& e) { e.inker = t; });
                }});
    // A wish keeps its series as typed; no table is made for it.
    all.append({"AddWish series", K::Name, [](Library& l, const QString& t) {
                    return wish(l, [&](auto& e) { e.series = t; });
                }});
    all.append(
        {"AddBlock series", K::Name,
         [](Library& l, const QString& t) { return block(l, [&](auto& r) { r.series = t; }); },
         true});
    all.append({"AddBlock publisher", K::Name, [](Library& l, const QString& t) {
                    return block(l, [&](auto& r) { r.publisher = t; });
                }});
    // The prompter's answers are scripted before the call; a question beyond the script shows in
    // prompter.unexpected, which fails the row.
    all.append({"field list: add publisher", K::Name, [](Library& l, const QString& t) {
                    l.prompter.answer(true, true);
                    return of(AddNameEntry(l.session, QStringLiteral("Pub"), t, false));
                }});
    all.append({"field list: add character", K::Name, [](Library& l, const QString& t) {
                    l.prompter.answer(true, true);
                    return of(AddNameEntry(l.session, QStringLiteral("Char"), t, true));
                }});
    all.append({"field list: add series", K::Name,
                [](Library& l, const QString& t) {
                    l.prompter.answer(true, true);
                    return of(AddSeriesEntry(l.session, t, regular));
                },
                true});
    // Renames DC, the publisher every seeded issue points to. With failureAnswers set, the generic
    // failure message is accepted as this operation's answer, as long as the dump stays the same.
    all.append({"field list: rename publisher", K::Name,
                [](Library& l, const QString& t) {
                    l.prompter.answer(true, true);
                    return of(RenameNameEntry(l.session, QStringLiteral("Pub"),
                                              QStringLiteral("DC"), t, false));
                },
                false, true});
    // "1  Batman" is the field-list entry for the seeded series. A stored rename is then looked
    // for in its encoded form.
    all.append({"field list: rename series", K::Name,
                [](Library& l, const QString& t) {
                    l.prompter.answer(true, true);
                    return of(
                        RenameSeriesEntry(l.session, QStringLiteral("1  Batman"), t, regular));
                },
                true});
    // Free texts.
    all.append({"AddIssue title", K::Text, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.title = t; });
                }});
    all.append({"AddIssue comments", K::Text, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.comments = t; });
                }});
    all.append({"SaveEditedIssue title", K::Text, [](Library& l, const QString& t) {
                    return save(l, [&](auto& e) { e.title = t; });
                }});
    all.append({"SaveEditedIssue comments", K::Text, [](Library& l, const QString& t) {
                    return save(l, [&](auto& e) { e.comments = t; });
                }});
    all.append({"AddWish title", K::Text, [](Library& l, const QString& t) {
                    return wish(l, [&](auto& e) { e.title = t; });
                }});
    all.append({"AddWish comments", K::Text, [](Library& l, const QString& t) {
                    return wish(l, [&](auto& e) { e.comments = t; });
                }});
    // The seeded comments hold an apostrophe ("Robin's first"), so quoting texts are searched
    // against stored text that contains a quote.
    all.append({"FindIssue comments", K::Text,
                [](Library& l, const QString& t) { return find(l, SearchField::Comments, t); }});
    all.append({"FindIssue title", K::Text,
                [](Library& l, const QString& t) { return find(l, SearchField::Title, t); }});
    // Issue numbers.
    all.append({"AddIssue issue", K::Number,
                [](Library& l, const QString& t) { return add(l, [&](auto& r) { r.issue = t; }); },
                false, true});
    all.append({"AddIssue series number", K::Number, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.seriesNo = t; });
                }});
    all.append({"AddIssue copies", K::Number, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.copies = t; });
                }});
    all.append({"SaveEditedIssue copies", K::Number, [](Library& l, const QString& t) {
                    return save(l, [&](auto& e) { e.copies = t; });
                }});
    all.append({"AddWish issue", K::Number, [](Library& l, const QString& t) {
                    return wish(l, [&](auto& e) { e.issue = t; });
                }});
    all.append({"AddBlock from", K::Number, [](Library& l, const QString& t) {
                    return block(l, [&](auto& r) { r.from = t; });
                }});
    all.append({"AddBlock to", K::Number,
                [](Library& l, const QString& t) { return block(l, [&](auto& r) { r.to = t; }); }});
    // Money.
    all.append({"AddIssue price", K::Money, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.price = t; });
                }});
    all.append({"AddIssue near mint", K::Money, [](Library& l, const QString& t) {
                    return add(l, [&](auto& r) { r.nearMint = t; });
                }});
    all.append({"SaveEditedIssue cost", K::Money, [](Library& l, const QString& t) {
                    return save(l, [&](auto& e) { e.cost = t; });
                }});
    all.append({"AddBlock price", K::Money, [](Library& l, const QString& t) {
                    return block(l, [&](auto& r) { r.price = t; });
                }});
    // Dates.
    all.append({"AddIssue date", K::Date,
                [](Library& l, const QString& t) { return add(l, [&](auto& r) { r.date = t; }); }});
    all.append({"SaveEditedIssue date", K::Date, [](Library& l, const QString& t) {
                    return save(l, [&](auto& e) { e.date = t; });
                }});
    all.append({"FindIssue issue date", K::Date,
                [](Library& l, const QString& t) { return find(l, SearchField::IssueDate, t); }});
    return all;
}

// The hostile texts for each kind of field; names and free texts share them.
QList<std::pair<QString, QString>> typedTexts(Field::Kind kind)
{
    // Names and free texts share one list. Numbers, money and dates each have their own list.
    switch (kind) {
    case Field::Name:
    case Field::Text:
        // The DROP TABLE text names Pub, the table holding DC, so a statement that ran would
        // change the dump and fail the row. "empty" and "blanks only" both trim to nothing.
        return {{"apostrophe", "Ra's al Ghul"},
                {"double quotes", "The \"Thing\""},
                {"brackets", "[X-Men]"},
                {"closing bracket", "X]Men"},
                {"statement and comment", "Bat'; DROP TABLE Pub;--"},
                {"comment only", ";--"},
                {"tab", "Night\tOwl"},
                {"spaces around", "  Sandman  "},
                {"5,000 characters", QString(5000, QLatin1Char('x'))},
                {"sqlite_ prefix", "sqlite_master"},
                {"sqlite_ prefix, capitals", "SQLITE_Batman"},
                {"accents, small", QString::fromUtf8("\u00e9lan \u00f1o\u00f1o")},
                {"accents, capital", QString::fromUtf8("\u00c9LAN \u00d1O\u00d1O")},
                {"percent and underscore", "100%_pure"},
                {"empty", ""},
                {"blanks only", "   "}};
    // 32767 and 32768 sit on either side of the largest signed 16-bit value. "1e3", " 5 " and "5'"
    // are near-numbers that a loose parse could take.
    case Field::Number:
        return {{"0", "0"},         {"-1", "-1"},      {"32767", "32767"},
                {"32768", "32768"}, {"12a", "12a"},    {"empty", ""},
                {"1e3", "1e3"},     {"spaces", " 5 "}, {"quote", "5'"}};
    case Field::Money:
        return {{"$", "$"},      {"abc", "abc"}, {"$1,234.50", "$1,234.50"},
                {"1e9", "1e9"},  {"empty", ""},  {"-$5.00", "-$5.00"},
                {"quote", "$1'"}};
    // 13/99 and 00/00 have impossible months, 997 has no slash, and 09/97 is well-formed.
    case Field::Date:
        return {{"13/99", "13/99"}, {"997", "997"},   {"09/97", "09/97"},
                {"empty", ""},      {"abcd", "abcd"}, {"00/00", "00/00"}};
    }
    // Reached only for a kind outside the enum; the field then gets no rows.
    return {};
}

// Realistic names: the hero names kept in the repo that hold punctuation,
// every few of them.
QStringList heroNames()
{
    // IW_TEST_FILES is the folder the build gives the tests for their data files.
    QFile file(QStringLiteral(IW_TEST_FILES "/hero-names.json"));
    // An unreadable file gives an empty list, which the heroes.size() > 10 check in the data
    // function turns into a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList picked;
    int odd = 0;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array()) {
        const QString name = v.toString();
        // A name is plain when it holds only letters, digits and spaces; only the other names are
        // considered.
        const bool plain = std::all_of(name.begin(), name.end(),
                                       [](QChar c) { return c.isLetterOrNumber() || c == ' '; });
        // The && skips the counter for plain names, and the postfix ++ tests the old value. For
        // non-plain names counted 0 to 12, the picks are 0, 6 and 12: the first and then every
        // sixth.
        if (!plain && odd++ % 6 == 0)
            picked << name;
    }
    return picked;
}

// Two Batman issues, #1 and #2, series number 1 of DC. Their comment holds an apostrophe, so
// quoting texts meet stored quotes in look-ups and edits.
void seed(Library& lib)
{
    // DC's key in the Pub table, so the seeded issues point to a real publisher row.
    const qlonglong dc = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
    for (int issue : {1, 2})
        lib.seedIssue(1, QStringLiteral("Batman"),
                      {{"SeriesNo", "1"},
                       {"Issue", issue},
                       {"PubID", dc},
                       {"CondID", 0},
                       {"Title", "Year One"},
                       {"Comments", "Robin's first"},
                       {"Copies", "1"}});
}

} // namespace

// Runs every hostile text against every entry field, each row on its own fresh library, and checks
// that the outcome and the library's dump agree.
class TestHostileInput : public QObject
{
    Q_OBJECT
    QMap<QString, int> tally; // field and outcome: how many texts

private slots:
    // Prints how many texts ended in each outcome per field; the QMap gives the lines in key
    // order.
    void cleanupTestCase()
    {
        for (auto it = tally.cbegin(); it != tally.cend(); ++it)
            qInfo("%s: %d", qPrintable(it.key()), it.value());
    }

    // Makes one row per field and text. The row carries the field's index into fields() and the
    // text itself.
    void everyEntryField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        const QList<Field> all = fields();
        const QStringList heroes = heroNames();
        // Guards against a missing or short hero-name file silently dropping the realistic names.
        QVERIFY(heroes.size() > 10);
        for (int f = 0; f < all.size(); ++f) {
            for (const auto& [label, text] : typedTexts(all.at(f).kind))
                QTest::addRow("%s: %s", qPrintable(all.at(f).name), qPrintable(label)) << f << text;
            if (all.at(f).kind == Field::Name) {
                for (const QString& hero : heroes)
                    QTest::addRow("%s: %s", qPrintable(all.at(f).name), qPrintable(hero))
                        << f << hero;
            }
        }
    }

    // Each row gets a new, freshly seeded Library, so no row's stored text can affect another row.
    void everyEntryField()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        const Field f = fields().at(field);
        Library lib;
        seed(lib);
        // The dump opens with the integrity result. Checking it before the run makes sure a later
        // failure is the operation's doing.
        const QString before = dumpOf(lib.session.library.database());
        QVERIFY(before.startsWith(QStringLiteral("integrity: ok\n")));

        const Result result = f.run(lib, text);

        const QString after = dumpOf(lib.session.library.database());
        const QStringList said = lib.prompter.allTexts();
        // Any question the prompter was not scripted for fails the row before the outcome is
        // looked at.
        QVERIFY2(lib.prompter.unexpected.isEmpty(), qPrintable(lib.prompter.unexpected.join('\n')));
        QVERIFY2(after.startsWith(QStringLiteral("integrity: ok\n")), qPrintable(after.left(300)));
        // Counted only once the dump and prompter checks above have passed, so the totals cover
        // rows that reached the outcome checks.
        ++tally[f.name + QStringLiteral(": ") + QLatin1String(resultName(result))];
        switch (result) {
        case Result::Stored: {
            // A store must change something; an unchanged dump with Stored would mean the
            // operation claimed work it didn't do.
            QVERIFY(after != before);
            // Stored as typed, only the blanks around it dropped.
            const QString kept = text.trimmed();
            // Numbers, money and dates are only required to change the dump. Names and texts must
            // also appear in it, trimmed, and series names in their encoded form.
            if (f.kind == Field::Name || f.kind == Field::Text) {
                const QString shown = f.seriesName ? EncodeSeriesName(kept) : kept;
                QVERIFY2(after.contains(shown), qPrintable(shown));
            }
            break;
        }
        case Result::Failed:
            // Otherwise input the operation let through to the library, which
            // refused it: the user would hear only that it failed.
            QVERIFY2(f.failureAnswers, qPrintable(QStringLiteral("refused by the library only: ") +
                                                  said.join(QLatin1Char('|'))));
            // Even an accepted generic failure must have told the user something.
            QVERIFY(!said.isEmpty());
            QCOMPARE(after, before);
            break;
        case Result::Refused:
            // The first message must have words in it, not just exist.
            QVERIFY2(!said.isEmpty(), "refused without a word");
            QVERIFY(!said.first().isEmpty());
            QCOMPARE(after, before);
            break;
        // An empty field and a look-up both leave the library byte-for-byte as it was in the dump.
        case Result::Nothing:
        case Result::Found:
            QCOMPARE(after, before);
            break;
        }
    }
};

// Runs without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"
