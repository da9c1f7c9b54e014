/*
 * Gives report tests the folder of the report layouts and a library seeded with awkward data.
 * ReportLibrary creates "Odd Names.iwl" through Library and fills it inside one transaction:
 * lookup entries, two characters, issues in regular, annual, trade and misc series, an empty
 * series table and two wish-list rows. Lookup keys come from keyOf, and each issue is written by
 * seedIssue from a map of column names to values. guests adds one Guest row and hands back its key
 * for an issue's GuestID. All of this is committed only at the end of the constructor.
 */
#pragma once

#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"
#include "input/collection_fixture.h"

#include <QSqlQuery>
#include <QVariantMap>

namespace iw::test
{

// The folder of the report layouts in the source tree.
inline QString reportLayoutFolder()
{
    // IW_REPORT_LAYOUTS must be defined by the build as a string literal, since QStringLiteral
    // accepts only a literal.
    return QStringLiteral(IW_REPORT_LAYOUTS);
}

// A small collection with awkward names: apostrophes, quotes and "." in
// series names, a name that reads like SQL, a hole in a run of issues and a
// value that is no amount. Every name and every series but "Empty Run" is
// used by at least one issue, so every report has rows.
struct ReportLibrary : Library {
    // Library creates the file under this name. The constructor then fills it through
    // session.library.
    ReportLibrary() : Library(QStringLiteral("Odd Names.iwl"))
    {
        // One transaction: a file write per statement would make every test slow.
        Transaction transaction(session.library);
        // Each key is looked up or made in the named table and later used as an issue's foreign
        // key, as with PubID or LocID.
        const QVariant marvel = keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        const QVariant oreilly = keyOf(QStringLiteral("Pub"), QStringLiteral("O'Reilly Press"));
        const QVariant box = keyOf(QStringLiteral("Location"), QStringLiteral("Box 'A'"));
        const QVariant shelf = keyOf(QStringLiteral("Location"), QStringLiteral("Shelf \"2\""));
        const QVariant artist = keyOf(QStringLiteral("Artist"), QStringLiteral("Jack O'Brien"));
        const QVariant inker = keyOf(QStringLiteral("Inker"), QStringLiteral("Ink \"Blot\" Smith"));
        const QVariant writer = keyOf(QStringLiteral("Writer"), QStringLiteral("Stan \"The Man\""));
        const QVariant sketch = keyOf(QStringLiteral("Catagory"), QStringLiteral("Con. Sketch"));
        // Character keys are taken as integers so that guests can place them in Guest's character
        // slots.
        const qlonglong ras =
            KeyForCharacter(session.library, session.state, QStringLiteral("Ra's al Ghul"), false)
                .toLongLong();
        const qlonglong bat =
            KeyForCharacter(session.library, session.state, QStringLiteral("Batman"), true)
                .toLongLong();

        // Dr. Strange: issues 1, 2, 3, 5 and 8 of run 1: 4 and 6-7 missing.
        for (int issue : {1, 2, 3, 5, 8}) {
            // Issue 8's Value "abc" is the value that is no amount. Issue 3 gets Ra's al Ghul and
            // Batman as guests, and issue 5 alone carries a sale.
            QVariantMap f{
                {"SeriesNo", "1"},     {"Issue", issue},
                {"Print", ""},         {"Title", QStringLiteral("Strange Tales %1").arg(issue)},
                {"NMValue", "$10.00"}, {"Value", issue == 8 ? "abc" : "$0.10"},
                {"CondID", 2},         {"Copies", "1"},
                {"PubID", marvel},     {"LocID", box},
                {"ArtistID", artist},  {"InkID", inker},
                {"WriterID", writer}};
            if (issue == 3)
                f["GuestID"] = guests({ras, bat});
            if (issue == 5) {
                f["Sale"] = 2;
                f["SalePrice"] = "$5.25";
            }
            seedIssue(SeriesType::Regular, QStringLiteral("Dr. Strange"), f);
        }
        seedIssue(SeriesType::Regular, QStringLiteral("The \"Quoted\" Ones"),
                  {{"SeriesNo", "2"},
                   {"Issue", 1},
                   {"Print", "A"},
                   {"Title", "Hello, \"World\""},
                   {"NMValue", "$1,000.00"},
                   {"Value", "1000"},
                   {"CondID", 1},
                   {"Copies", "2"},
                   {"PubID", oreilly},
                   {"LocID", shelf},
                   {"Autograph", "1"},
                   {"AutographValue", "$40.00"},
                   {"GuestID", guests({bat})}});
        // CreateSeriesTable is given session.state with CurrentSeriesType set to Regular. It makes
        // the "Empty Run" table with no issues.
        session.state.CurrentSeriesType = SeriesType::Regular;
        QString empty = QStringLiteral("Empty Run");
        CreateSeriesTable(session.library, session.state, empty, SeriesTableState::Empty);

        // Issue 1997 is an annual numbered by year.
        seedIssue(SeriesType::Annual, QStringLiteral("Ra's Annual"),
                  {{"SeriesNo", "1"},
                   {"Issue", 1997},
                   {"Title", "Summer Special"},
                   {"Value", "$4.00"},
                   {"Copies", "1"},
                   {"PubID", marvel}});
        seedIssue(SeriesType::Trade, QStringLiteral("Mr. Monster"),
                  {{"SeriesNo", "1"},
                   {"Title", "Origins"},
                   {"Value", "$19.95"},
                   {"Copies", "1"},
                   {"PubID", oreilly}});
        seedIssue(SeriesType::Misc, QStringLiteral("Con Sketches"),
                  {{"SeriesNo", "1"},
                   {"Issue", 1},
                   {"Title", "Sketch of Ra's"},
                   {"Value", "$75.00"},
                   {"Copies", "1"},
                   {"CatID", sketch}});

        // The wish-list rows want issue 4, the gap in Dr. Strange's run, and a Mr. Monster title
        // containing quotes, both given as SQL literals.
        runSql(session.library.database(),
               QStringLiteral("INSERT INTO QWish (Type, Series, SeriesNo, Issue, Print, Title, "
                              "Comments) VALUES (1, 'Dr. Strange', '1', '4', '', 'The Gap', "
                              "'wanted, badly'), (3, 'Mr. Monster', '1', '', '', "
                              "'Origins \"2\"', '')"));
        transaction.commit();
    }

    // Fills the five slots Char1 to Char5 in order and leaves the rest null, so {bat} gives bat
    // followed by four nulls; entries past the fifth are dropped. It returns the largest GuestID,
    // which is the row just added, or an empty QVariant when no row comes back.
    QVariant guests(const QList<qlonglong>& characters)
    {
        QVariantList values;
        for (int slot = 0; slot < 5; ++slot)
            values << (slot < characters.size() ? QVariant(characters.at(slot)) : QVariant());
        runSql(session.library.database(),
               QStringLiteral("INSERT INTO Guest (Char1, Char2, Char3, Char4, Char5) VALUES "
                              "(?, ?, ?, ?, ?)"),
               values);
        QSqlQuery last =
            runSql(session.library.database(), QStringLiteral("SELECT max(GuestID) FROM Guest"));
        return last.next() ? last.value(0) : QVariant();
    }
};

} // namespace iw::test
