// A picture of the wish list page in the program's window, for looking at
// it: wish_screenshots <folder>.
#include "data/issue_row.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/sql_names.h"
#include "screenshot_support.h"
#include "scripted_prompter.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "shell/shell_fixture.h"
#include "support/window_pages.h"
#include "wish/wish_page.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>

using namespace iw;
using namespace iw::test;

// Builds a throwaway shell with a new library, fills its wish table, sets the page's entry fields
// and saves one window grab; returns 2 when screenshotFolder yields no folder, 1 when the wish
// page cannot be reached, and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto out = test::screenshotFolder(argc, argv);
    if (!out)
        return 2;
    test::ShellFolders folders;
    QSettings settings(folders.settingsFile(), QSettings::IniFormat);
    test::ScriptedPrompter prompter;
    MainWindow window(prompter, settings, folders.program(), programPages());
    const QString path = test::ShellFolders::makeLibrary(folders.inProgram("Collection.iwl"));
    // These keys are written before load() so the settings already name the new library as the
    // only and last one used.
    settings.setValue("Inkwarden/LibAmount", "1");
    settings.setValue("Inkwarden/LastLib", "Lib1");
    settings.setValue("Inkwarden/Lib1", path);
    window.load();
    Session& session = window.session();
    // Each series named in the wishes below gets its own empty series table.
    for (const char* name : {"Harbor Patrol", "Mr. Monster", "Sandman"}) {
        QString encoded = QString::fromLatin1(name);
        CreateSeriesTable(session.library, session.state, encoded, SeriesTableState::Empty);
    }
    // Values follow the INSERT's column order: Type, Series, SeriesNo, Issue, Print, Title,
    // Comments; empty strings store blank text.
    const QList<QVariantList> wishes = {
        {1, "Harbor Patrol", "1", "12", "", "Night Watch", "First appearance of the Owl"},
        {1, "Harbor Patrol", "1", "13", "B", "", ""},
        {2, "Mr. Monster", "2", "3", "", "Doc", "From the fair"},
        {3, "Sandman", "1", "1", "", "Preludes", "Any printing"},
        {4, "Sandman", "1", "5", "", "", ""},
    };
    // Only the table name is put into the SQL text, through quoteIdentifier; the seven values are
    // bound to the placeholders.
    for (const QVariantList& wish : wishes)
        runSql(session.library.database(),
               QStringLiteral("INSERT INTO %1 (Type, Series, SeriesNo, Issue, Print, Title, "
                              "Comments) VALUES (?, ?, ?, ?, ?, ?, ?)")
                   .arg(quoteIdentifier("QWish")),
               wish);
    window.show();
    auto* page = turnTo<WishPage>(window);
    if (!page)
        return 1;
    // Filling the entry fields shows the form in use next to the rows; selectRow(2) highlights the
    // third row, counting from zero.
    page->findChild<QComboBox*>("WcbxSeries")->setEditText("Mr. Monster");
    page->findChild<QLineEdit*>("WtxtIssue")->setText("4");
    page->findChild<QLineEdit*>("WtxtSeriesNu")->setText("2");
    page->findChild<QComboBox*>("WcbxType")->setCurrentIndex(1);
    page->grid()->selectRow(2);
    // Waiting first lets the window be shown before grab() renders it into wish_page.png in the
    // chosen folder.
    test::waitShown(&window);
    window.grab().save(out->filePath("wish_page.png"));

    return 0;
}
