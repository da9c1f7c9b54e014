// A picture of the import form with the preview of a messy spreadsheet, for
// looking at it: importexport_screenshots <folder>.
#include "importexport/import_form.h"
#include "input/collection_fixture.h"
#include "screenshot_support.h"

#include <QApplication>

using namespace iw;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto out = test::screenshotFolder(argc, argv);
    if (!out)
        return 2;
    test::Library lib;
    QString error;
    const auto table = readCsvFile(QStringLiteral(IW_TEST_FILES "/messy_collection.csv"), &error);
    if (!table)
        qFatal("%s", qPrintable(error));

    ImportForm form(lib.session, *table, QStringLiteral("messy_collection.csv"));
    form.show();
    test::waitShown(&form);
    form.grab().save(out->filePath("import_form.png"));
    return 0;
}
