// Pictures of the block form, empty and filled in, for looking at them:
// block_screenshots <folder>.
#include "block/block_form.h"
#include "input/collection_fixture.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using namespace iw;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without a usable output folder there is nothing to save into, so the program exits with code
    // 2.
    const auto out = test::screenshotFolder(argc, argv);
    if (!out)
        return 2;
    test::Library lib;
    // Two publishers give the publisher combo a choice; both seeded series use Acme.
    const qlonglong acme = lib.keyOf("Pub", "Acme");
    lib.keyOf("Pub", "Marvel");
    lib.seedIssue(1, "Harbor Patrol", {{"SeriesNo", "1"}, {"Issue", 1}, {"PubID", acme}});
    lib.seedIssue(1, "Dr. Strange", {{"SeriesNo", "1"}, {"Issue", 5}, {"PubID", acme}});

    BlockForm form(lib.session);
    form.show();
    // The form is grabbed only once it is shown, so the picture has the laid-out widgets.
    test::waitShown(&form);
    form.grab().save(out->filePath("block_form.png"));

    form.findChild<QComboBox*>("cdbBlkSeries")->setEditText("Harbor Patrol");
    form.findChild<QComboBox*>("cdbBlkPub")->setEditText("Acme");
    form.findChild<QComboBox*>("cbxBlkCond")->setCurrentText("Very Fine");
    form.findChild<QLineEdit*>("txtBlkFrom")->setText("2");
    form.findChild<QLineEdit*>("txtBlkTo")->setText("12");
    auto* price = form.findChild<QLineEdit*>("mbxBlkValue");
    // The price gets focus and text, then focus moves to the Add button, and processEvents lets
    // the form react to the price losing focus before the second picture.
    price->setFocus();
    price->setText("1250.5");
    form.findChild<QWidget*>("btnBlkAdd")->setFocus();
    app.processEvents();
    form.grab().save(out->filePath("block_form_filled.png"));
    return 0;
}
