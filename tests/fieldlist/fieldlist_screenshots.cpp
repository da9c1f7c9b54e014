// Pictures of the field list page with the series list and with the
// characters, for looking at them: fieldlist_screenshots <folder>.
#include "fieldlist/field_list_page.h"
#include "input/collection_fixture.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

using namespace iw;

int main(int argc, char** argv)
{
    // QApplication has to exist before the page or any other widget is built, and it takes the
    // command line so the folder argument can be read from it.
    QApplication app(argc, argv);
    // Reads the output folder from the command line; when none is usable the program ends with
    // code 2 before any picture is drawn.
    const auto out = test::screenshotFolder(argc, argv);
    if (!out)
        return 2;
    test::Library lib;
    for (const char* name : {"Batman", "Dr. Strange", "Harbor Patrol", "Sandman"})
        lib.seedIssue(SeriesType::Regular, name, {{"SeriesNo", "1"}, {"Issue", 1}});
    lib.seedIssue(SeriesType::Trade, "Mr. Monster", {{"SeriesNo", "1"}, {"Title", "One"}});
    // The series type for the new table is read from session state, so it is set before the empty
    // annual Batman is made beside the regular one.
    lib.session.state.CurrentSeriesType = SeriesType::Annual;
    QString annual = QStringLiteral("Batman");
    CreateSeriesTable(lib.session.library, lib.session.state, annual, SeriesTableState::Empty);
    for (const auto& [name, hero] : {std::pair{"Hawk", true}, {"Logan", true}, {"Magneto", false}})
        KeyForCharacter(lib.session.library, lib.session.state, name, hero);

    FieldListPage page(lib.session);
    page.resize(760, 420);
    page.show();
    page.pageEntered();
    test::waitShown(&page);
    auto* series = page.findChild<QListWidget*>("FlbxSeries");
    series->setCurrentRow(1);
    // Lets the page repaint after the selection change, so the grab shows the selected row; the
    // second picture waits the same way.
    app.processEvents();
    page.grab().save(out->filePath("field_list_series.png"));

    page.ShowFieldList(6);
    page.findChild<QListWidget*>("FlbxField")->setCurrentRow(2);
    app.processEvents();
    page.grab().save(out->filePath("field_list_characters.png"));
    return 0;
}
