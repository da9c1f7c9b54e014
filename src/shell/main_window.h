#pragma once

#include "data/session.h"
#include "shell/page_registry.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class QSettings;
class QTabWidget;

namespace iw
{

class LibraryFiles;
class Prompter;

// The main window "Inkwarden": the pages of the registry in the tab control `tabMain`, the
// File, View, Options and Help menus, three pop-up menus for the pages, and
// the open library, which it owns through its Session.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `settings` is the user's settings store; `programFolder` holds the
    // template library, the help file and the report layouts; `pages` makes
    // the pages, in tab order.
    MainWindow(Prompter& prompter, QSettings& settings, const QString& programFolder,
               const QList<PageEntry>& pages = programPages(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load of the window: shared values, the start library, the date of
    // the last price update, the input page's name lists, the recent entries.
    // A `libraryPath` (from the command line) is opened in place of the start library.
    void load(const QString& libraryPath = {});

    Session& session() { return m_session; }
    LibraryFiles& libraryFiles() { return *m_files; }
    QTabWidget* tabMain() const { return m_tabs; }
    WindowPage* page(int index) const { return m_pages.value(index); }
    // "PopU", "PopW" or "PopAll"; nullptr for another name.
    QMenu* popupMenu(const QString& name) const;
    QString helpFile() const { return m_helpFile; }

    // Shows the recorded libraries as the File menu's entries 1 to 5.
    void RefreshLibraryMenu();
    // Asks whether to end the program and closes the window unless told No.
    void Exit();
    // The price-update form, modal; the info page shows the month of a run
    // it completed.
    void openAutoUpdate();
    // The block-add form, modal.
    void openBlockForm();
    // The search form, modal; Go To Issue shows the issue found on the edit page.
    void openSearchForm();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The size on a first start, and the smallest.
    QSize firstStartSize() const;
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {}, const QString& description = {});
    void pageChanged(int page);
    void yieldMenuLetters(QWidget* page);
    // True when a library is open; otherwise says so and offers Open Library.
    bool insistOnLibrary();
    void libraryChanged();
    // The key is the shortcut of one of the window's menu items.
    bool isMenuShortcut(const QKeyEvent& key) const;

    Session m_session;
    std::unique_ptr<LibraryFiles> m_files;
    QSettings& m_settings;
    QTabWidget* m_tabs = nullptr;
    QList<WindowPage*> m_pages;
    QList<PageEntry> m_pageEntries;
    std::array<QAction*, 5> m_recent{};
    QAction* m_recentLine = nullptr;
    QAction* m_confirmSwitch = nullptr;
    QList<QMenu*> m_popups;
    int m_page = 0;
    QString m_helpFile;
    int m_libraryChanges = 0;
};

} // namespace iw
