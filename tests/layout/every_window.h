#pragma once

// The program after its first start with one series of issues, and every form
// it opens, made as the program makes them: for the layout checks and for the
// pictures of the windows.

#include "support/library_fixture.h"
#include "support/scripted_prompter.h"

#include "block/block_form.h"
#include "data/issue_row.h"
#include "data/lookup_tables.h"
#include "data/opened_issue.h"
#include "data/series_tables.h"
#include "edit/comic_form.h"
#include "help/help_book.h"
#include "help/help_box.h"
#include "importexport/csv_text.h"
#include "importexport/import_form.h"
#include "input/series_type_form.h"
#include "priceupdate/auto_update_form.h"
#include "search/search_form.h"
#include "shell/about_box.h"
#include "shell/main_window.h"
#include "shell/restore_backup_box.h"
#include "shell/splash_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace iw::test
{

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

// A series name as long as collectors' series names often are.
inline const QString LongSeries = QStringLiteral("The Amazing Harbor Patrol Adventures");

class EveryWindow
{
public:
    EveryWindow()
    {
        QStandardPaths::setTestModeEnabled(true);
        QFile::copy(templatePath(), QDir(m_program.path()).filePath("st007.ace"));
        m_prompter.texts << QStringLiteral("mycomics");
        window.load();
        Session& session = window.session();
        if (!session.library.isOpen())
            qFatal("the first library was not made");

        // A series with issues, so that the grids and lists have rows to show.
        session.state.CurrentSeriesType = SeriesType(1);
        QString encoded = LongSeries;
        FindSeriesTable(session.library, session.state, encoded);
        CreateSeriesTable(session.library, session.state, encoded, SeriesTableState::WithIssues);
        const QString pub = KeyForName(session.library, session.state, "Acme", "Pub");
        for (int issue = 1; issue <= 3; ++issue) {
            IssueRow row;
            row.set(u"SeriesNo", "1");
            row.set(u"Issue", issue);
            row.set(u"PubID", pub);
            row.set(u"Title", QStringLiteral("Night Watch part %1").arg(issue));
            row.set(u"Value", "$12.50");
            rowid = insertIssue(
                session.library,
                SeriesTableName(SeriesType(1), SeriesTableState::WithIssues, encoded), row);
        }
    }

    // Page `page` of the main window, in the registry's order, with its
    // inner page `inner` when it has inner pages; a page with the series list
    // of single issues shows the series.
    bool showPage(int page, int inner = -1)
    {
        window.tabMain()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        WindowPage* shown = window.page(page);
        if (!shown)
            return false;
        if (inner >= 0) {
            auto* tabs = innerPages(page);
            if (!tabs || inner >= tabs->count())
                return false;
            tabs->setCurrentIndex(inner);
        }
        if (auto* series = shown->findChild<QListWidget*>(QStringLiteral("UlbxSeries"))) {
            const auto found = series->findItems(LongSeries, Qt::MatchExactly);
            if (found.size() != 1)
                return false;
            series->setCurrentItem(found.first());
        }
        QCoreApplication::processEvents();
        return true;
    }

    // The tabs of a page's inner pages; nullptr for a page without.
    QTabWidget* innerPages(int page) const
    {
        WindowPage* shown = window.page(page);
        return shown ? shown->findChild<QTabWidget*>() : nullptr;
    }

    // Every form and box of the program, each with the name of its picture.
    QList<std::pair<QString, WindowMaker>> forms()
    {
        Session& session = window.session();
        QWidget* owner = &window;
        return {
            {"splash", [] { return std::make_unique<SplashWindow>(); }},
            {"about_box", [owner] { return std::make_unique<AboutBox>(owner); }},
            {"series_type_form",
             [&session, owner] { return std::make_unique<SeriesTypeForm>(session.state, owner); }},
            {"block_form",
             [&session, owner] { return std::make_unique<BlockForm>(session, owner); }},
            {"search_form",
             [&session, owner] { return std::make_unique<SearchForm>(session, owner); }},
            {"price_update_form",
             [&session, owner] {
                 return std::make_unique<AutoUpdate>(session, LastAutoSetting{}, owner);
             }},
            {"restore_backup_box",
             [this, &session, owner] {
                 return std::make_unique<RestoreBackupBox>(session, window.libraryFiles(), owner);
             }},
            {"import_form",
             [&session, owner] {
                 QString error;
                 auto table =
                     readCsvFile(QStringLiteral(IW_TEST_FILES "/messy_collection.csv"), &error);
                 if (!table)
                     qFatal("%s", qPrintable(error));
                 return std::make_unique<ImportForm>(session, *table,
                                                     QStringLiteral("messy_collection.csv"), owner);
             }},
            {"comic_form",
             [this, &session, owner] {
                 const auto row =
                     OpenIssueHandover(session.library, session.state, LongSeries, rowid);
                 if (!row)
                     qFatal("the issue to open is missing");
                 return std::make_unique<ComicForm>(session, rowid, *row, owner);
             }},
            {"help_box",
             [owner] {
                 auto box = std::make_unique<HelpBox>(owner);
                 if (auto book = HelpBook::read(QStringLiteral(IW_HELP_FILE)))
                     box->setBook(std::move(*book));
                 return box;
             }},
        };
    }

private:
    // First made, last gone: the library closes before its folder goes.
    QTemporaryDir m_program;
    QSettings m_settings{QDir(m_program.path()).filePath("settings.ini"), QSettings::IniFormat};
    ScriptedPrompter m_prompter;

public:
    MainWindow window{m_prompter, m_settings, m_program.path()};
    qint64 rowid = 0;
};

} // namespace iw::test
