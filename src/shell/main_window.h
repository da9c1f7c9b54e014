#pragma once

#include "data/session.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QSettings;
class QTabWidget;

namespace iw
{

class InputPage;

class LibraryFiles;
class Prompter;

// The main window "Inkwarden": six pages in the tab control `tabMain`, the
// File, View, Options and Help menus, three pop-up menus for the pages, and
// the open library, which it owns through its Session.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum Page { PageInfo, PageInput, PageEdit, PageWish, PageField, PageReports, PageCount };

    // `settings` is the user's settings store; `programFolder` holds the
    // template library, the help file and the report layouts.
    MainWindow(Prompter& prompter, QSettings& settings, const QString& programFolder,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load of the window: shared values, the start library, the date of
    // the last price update, the input page's name lists, the recent entries.
    void load();

    Session& session() { return m_session; }
    LibraryFiles& libraryFiles() { return *m_files; }
    QTabWidget* tabMain() const { return m_tabs; }
    // "PopU", "PopW" or "PopAll"; nullptr for another name.
    QMenu* popupMenu(const QString& name) const;
    QString helpFile() const { return m_helpFile; }

    // A page's own action when it is turned to, and when it is left.
    void setPageEntry(int page, std::function<void()> action);
    void setPageLeave(int page, std::function<void()> action);

    // Shows the recorded libraries as the File menu's entries 1 to 5.
    void RefreshLibraryMenu();
    // Asks whether to end the program and closes the window unless told No.
    void Exit();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildInfoPage();
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {}, const QString& description = {});
    void pageChanged(int page);
    void showLastAutoUpdate();
    void libraryChanged();
    // The key is the shortcut of one of the window's menu items.
    bool isMenuShortcut(const QKeyEvent& key) const;

    Session m_session;
    std::unique_ptr<LibraryFiles> m_files;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_lastAuto = nullptr;
    InputPage* m_inputPage = nullptr;
    std::array<QAction*, 5> m_recent{};
    QAction* m_recentLine = nullptr;
    QAction* m_confirmSwitch = nullptr;
    QList<QMenu*> m_popups;
    std::array<std::function<void()>, PageCount> m_pageEntry;
    std::array<std::function<void()>, PageCount> m_pageLeave;
    int m_page = PageInfo;
    QString m_helpFile;
};

} // namespace iw
