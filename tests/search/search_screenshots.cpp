// Pictures of the search form with an issue found, for looking at them:
// search_screenshots <folder>.
#include "input/collection_fixture.h"
#include "screenshot_support.h"
#include "search/search_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using namespace iw;

// Saves two pictures into the folder given on the command line: the empty form, then the form
// after a title search for "night watch" with the next button focused. Returns 2 when no folder is
// given.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto out = test::screenshotFolder(argc, argv);
    if (!out)
        return 2;
    test::Library lib;
    lib.seedIssue(1, "Harbor Patrol",
                  {{"SeriesNo", "1"}, {"Issue", 4}, {"Print", "B"}, {"Title", "Night Watch"}});
    lib.seedIssue(2, "Harbor Patrol",
                  {{"SeriesNo", "2"}, {"Issue", 1}, {"Title", "Night Watch Special"}});

    SearchForm form(lib.session);
    form.show();
    test::waitShown(&form);
    form.grab().save(out->filePath("search_form.png"));

    auto* in = form.findChild<QComboBox*>("ScbxSearchIn");
    in->setCurrentIndex(in->findText("Title"));
    form.findChild<QLineEdit*>("StxtInfo")->setText("night watch");
    form.search();
    form.findChild<QWidget*>("SbtnNext")->setFocus();
    // Pending events run first, so the found issue and the focus are painted before the grab.
    app.processEvents();
    form.grab().save(out->filePath("search_form_found.png"));
    return 0;
}
