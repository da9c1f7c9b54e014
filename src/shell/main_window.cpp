#include "shell/main_window.h"

#include "block/block_form.h"
#include "data/library_database.h"
#include "data/prompter.h"
#include "help/help_desk.h"
#include "importexport/export_collection.h"
#include "importexport/import_form.h"
#include "library/library_files.h"
#include "priceupdate/auto_update_form.h"
#include "search/search_form.h"
#include "shell/about_box.h"
#include "shell/restore_backup_box.h"
#include "shell/window_placement.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

namespace iw
{

MainWindow::MainWindow(Prompter& prompter, QSettings& settings, const QString& programFolder,
                       const QList<PageEntry>& pages, QWidget* parent)
    : QMainWindow(parent), m_session(prompter, programFolder),
      m_files(std::make_unique<LibraryFiles>(m_session, settings)), m_settings(settings),
      m_pageEntries(pages)
{
    setObjectName(QStringLiteral("Inkwarden"));
    setWindowTitle(LibraryFiles::NoLibraryCaption);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabMain"));
    for (const PageEntry& entry : m_pageEntries) {
        WindowPage* page = entry.make(m_session, m_tabs);
        const int index = m_tabs->addTab(page, entry.tab);
        page->setShownCheck([this, index] { return m_tabs->currentIndex() == index; });
        connectAction(page, &WindowPage::exitRequested, this, m_session.prompter,
                      &MainWindow::Exit);
        connectAction(page, &WindowPage::autoUpdateRequested, this, m_session.prompter,
                      &MainWindow::openAutoUpdate);
        page->restoreArrangement(settings);
        m_pages << page;
    }
    setCentralWidget(m_tabs);
    connectAction(m_tabs, &QTabWidget::currentChanged, this, m_session.prompter,
                  &MainWindow::pageChanged);

    buildMenus();
    new HelpDesk(this, [this] { return m_helpFile; });
    // The menu items' descriptions show here. No corner grip: it would make
    // the bar taller and the first-start size larger than it is meant to be;
    // the window's edges resize it.
    statusBar()->setSizeGripEnabled(false);
    // A quiet note while the day's backup is made behind the window; the
    // menu items' descriptions do not cover it.
    auto* backupNote = new QLabel(QStringLiteral("Making today's backup of the library..."));
    backupNote->setObjectName(QStringLiteral("lblBackupNote"));
    backupNote->setVisible(false);
    statusBar()->addPermanentWidget(backupNote);
    connect(m_files.get(), &LibraryFiles::dayBackupUnderway, backupNote, &QWidget::setVisible);
    // A write that waits for the work behind the window shows the busy pointer.
    LibraryDatabase::writeWaitShown = [](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    // The size of a first start is also the smallest; only a system font too
    // large for the pages makes it larger, so that no field is ever cut off.
    // The window grows from there; the grids and lists take the room.
    setMinimumSize(firstStartSize());
    resize(minimumSize());

    connect(m_files.get(), &LibraryFiles::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_files.get(), &LibraryFiles::libraryMenuChanged, this,
            &MainWindow::RefreshLibraryMenu);
    connect(m_files.get(), &LibraryFiles::libraryChanged, this, &MainWindow::libraryChanged);
    connect(m_files.get(), &LibraryFiles::libraryClosing, this, [this] {
        for (WindowPage* page : m_pages)
            page->libraryClosing();
    });

    // Every key passes here before the focused field sees it.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    m_files->CloseLibrary();
}

QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& caption,
                             const QKeySequence& shortcut, const QString& description)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    item->setStatusTip(description);
    return item;
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connectAction(addItem(file, QStringLiteral("mnuNew"), QStringLiteral("New Library"),
                          QKeySequence(Qt::CTRL | Qt::Key_N),
                          QStringLiteral("Add a New Library to the program")),
                  &QAction::triggered, m_files.get(), m_session.prompter,
                  &LibraryFiles::NewLibrary);
    connectAction(addItem(file, QStringLiteral("mnuOpen"), QStringLiteral("Open Library"), {},
                          QStringLiteral("Open a new Library")),
                  &QAction::triggered, m_files.get(), m_session.prompter,
                  &LibraryFiles::OpenLibrary);
    connectAction(addItem(file, QStringLiteral("mnuRename"), QStringLiteral("Rename Library")),
                  &QAction::triggered, m_files.get(), m_session.prompter,
                  &LibraryFiles::RenameLibrary);
    m_recentLine = file->addSeparator();
    m_recentLine->setObjectName(QStringLiteral("mnuLine"));
    m_recentLine->setVisible(false);
    for (int n = 0; n < int(m_recent.size()); ++n) {
        QAction* entry =
            addItem(file, QStringLiteral("mnuLib%1").arg(n + 1), QStringLiteral("&%1").arg(n + 1));
        entry->setVisible(false);
        connectAction(entry, &QAction::triggered, this, m_session.prompter,
                      [this, entry] { m_files->OpenRecentLibrary(entry->data().toString()); });
        m_recent[n] = entry;
    }
    file->addSeparator()->setObjectName(QStringLiteral("mnuLine1"));
    connectAction(addItem(file, QStringLiteral("mnuDeleteLib"), QStringLiteral("Delete Library"),
                          {}, QStringLiteral("Delete a selected Library")),
                  &QAction::triggered, m_files.get(), m_session.prompter,
                  &LibraryFiles::DeleteLibrary);
    connectAction(addItem(file, QStringLiteral("mnuRestore"), QStringLiteral("Restore Backup..."),
                          {}, QStringLiteral("Put a backup in place of the open Library")),
                  &QAction::triggered, this, m_session.prompter, [this] {
                      if (!insistOnLibrary())
                          return;
                      RestoreBackupBox box(m_session, *m_files, this);
                      box.exec();
                  });
    file->addSeparator()->setObjectName(QStringLiteral("mnuLineImport"));
    connectAction(addItem(file, QStringLiteral("mnuImport"), QStringLiteral("Import Collection..."),
                          {}, QStringLiteral("Add the issues of a spreadsheet (CSV) file")),
                  &QAction::triggered, this, m_session.prompter, [this] {
                      if (insistOnLibrary() && ImportCollection(m_session, this))
                          libraryChanged();
                  });
    connectAction(addItem(file, QStringLiteral("mnuExport"), QStringLiteral("Export Collection..."),
                          {}, QStringLiteral("Write every issue to a spreadsheet (CSV) file")),
                  &QAction::triggered, this, m_session.prompter, [this] {
                      if (insistOnLibrary())
                          ExportCollection(m_session);
                  });
    connectAction(addItem(file, QStringLiteral("mnuExit"), QStringLiteral("E&xit"),
                          QKeySequence(Qt::CTRL | Qt::Key_E)),
                  &QAction::triggered, this, m_session.prompter, &MainWindow::Exit);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    for (int page = 0; page < m_pageEntries.size(); ++page) {
        const PageEntry& entry = m_pageEntries.at(page);
        connectAction(addItem(view, entry.viewItem, entry.viewCaption), &QAction::triggered, this,
                      m_session.prompter, [this, page] { m_tabs->setCurrentIndex(page); });
    }

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    m_confirmSwitch =
        addItem(options, QStringLiteral("mnuOff"), QStringLiteral("&Turn Off Delete Message Boxes"),
                {}, QStringLiteral("Turn off the delete comfirmation boxes"));
    m_confirmSwitch->setCheckable(true);
    connect(m_confirmSwitch, &QAction::triggered, this,
            [this](bool checked) { m_session.state.ConfirmDeletes = !checked; });
    options->addSeparator()->setObjectName(QStringLiteral("mnuLine2"));
    // The forms connect themselves to these items.
    connectAction(addItem(options, QStringLiteral("mnuMulti"),
                          QStringLiteral("&Multiple Issues Adding Form"), QKeySequence(Qt::Key_F9),
                          QStringLiteral("Input multiple issues into collection")),
                  &QAction::triggered, this, m_session.prompter, &MainWindow::openBlockForm);
    connectAction(addItem(options, QStringLiteral("mnuAuto"),
                          QStringLiteral("&AutoUpdate Collection Form"), QKeySequence(Qt::Key_F11),
                          QStringLiteral("Automatically Updates your Issue Collection")),
                  &QAction::triggered, this, m_session.prompter, &MainWindow::openAutoUpdate);
    connectAction(
        addItem(options, QStringLiteral("mnuSearch"), QStringLiteral("&Search Collection Form")),
        &QAction::triggered, this, m_session.prompter, &MainWindow::openSearchForm);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addItem(help, QStringLiteral("mnuContents"), QStringLiteral("Contents"));
    addItem(help, QStringLiteral("mnuHsearch"), QStringLiteral("Search"));
    connectAction(addItem(help, QStringLiteral("mnuAbout"), QStringLiteral("&About Inkwarden")),
                  &QAction::triggered, this, m_session.prompter, [this] {
                      AboutBox about(this);
                      about.exec();
                  });

    struct PopupItem {
        const char* name;
        const char* caption;
    };
    auto addPopup = [this](const char* name, std::initializer_list<PopupItem> items) {
        auto* menu = new QMenu(QString::fromLatin1(name), this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const PopupItem& item : items)
            addItem(menu, QString::fromLatin1(item.name), QString::fromLatin1(item.caption));
        m_popups << menu;
    };
    addPopup("PopU", {{"mnuPopEdit", "Edit Issue Information"},
                      {"mnuPopDelete", "Delete"},
                      {"mnuPopWish", "Transfer To Wish List"}});
    addPopup("PopW", {{"mnuWTrans", "Transfer to Collection"}, {"mnuWDelete", "Delete"}});
    addPopup("PopAll", {{"mnuWThis", "Whats This?"}});
}

QMenu* MainWindow::popupMenu(const QString& name) const
{
    for (QMenu* menu : m_popups) {
        if (menu->objectName() == name)
            return menu;
    }
    return nullptr;
}

QSize MainWindow::firstStartSize() const
{
    return twipsToPixels(9345, 6135, this).expandedTo(minimumSizeHint());
}

void MainWindow::load(const QString& libraryPath)
{
    restoreWindowPlacement(this, m_settings, firstStartSize());
    SharedState& state = m_session.state;
    state.CurrentSeriesType = SeriesType::Regular;
    state.BlockFormOpen = false;
    state.ConfirmDeletes = true;
    state.GuestsChanged = false;
    m_confirmSwitch->setChecked(false);

    // Opening a library already brought every page up to date; the pages are
    // filled here only when none was opened (filling them reads every series).
    const int changesBefore = m_libraryChanges;
    if (libraryPath.isEmpty())
        m_files->OpenStartLibrary();
    else
        m_files->OpenGivenLibrary(libraryPath);
    if (m_libraryChanges == changesBefore)
        libraryChanged();
    RefreshLibraryMenu();
    m_helpFile = QDir(m_session.programFolder).filePath(QStringLiteral("Inkwar~1.HLP"));
}

// Everything shown from a library follows the change to another one.
void MainWindow::libraryChanged()
{
    ++m_libraryChanges;
    for (WindowPage* page : m_pages)
        page->libraryChanged();
}

void MainWindow::RefreshLibraryMenu()
{
    const QStringList paths = m_files->recordedLibraries();
    bool any = false;
    for (int n = 0; n < int(m_recent.size()); ++n) {
        QAction* entry = m_recent[n];
        const QString path = paths.value(n);
        if (path.isEmpty()) {
            entry->setText(QStringLiteral("&%1").arg(n + 1));
            entry->setData(QString());
            entry->setVisible(false);
            continue;
        }
        // An '&' in a path is shown, not taken as a mnemonic.
        entry->setText(QStringLiteral("&%1 %2").arg(n + 1).arg(
            QString(path).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        entry->setData(path);
        entry->setVisible(true);
        any = true;
    }
    m_recentLine->setVisible(any);
}

// A menu title whose Alt+letter a control of the page in front also claims
// gives the letter up while that page is shown: the control the user is
// looking at wins, and no letter is claimed twice (which would make it do
// nothing at all).
void MainWindow::yieldMenuLetters(QWidget* page)
{
    QSet<QString> taken;
    const auto claim = [&taken](const QString& text) {
        const QString key = QKeySequence::mnemonic(text).toString();
        if (!key.isEmpty())
            taken.insert(key);
    };
    if (page) {
        for (const auto* button : page->findChildren<QAbstractButton*>())
            claim(button->text());
        for (const auto* label : page->findChildren<QLabel*>()) {
            if (label->buddy())
                claim(label->text());
        }
        for (const auto* box : page->findChildren<QGroupBox*>())
            claim(box->title());
    }
    for (QAction* menu : menuBar()->actions()) {
        QVariant title = menu->property("fullTitle");
        if (!title.isValid()) {
            title = menu->text();
            menu->setProperty("fullTitle", title);
        }
        const QString full = title.toString();
        const bool clash = taken.contains(QKeySequence::mnemonic(full).toString());
        menu->setText(clash ? QString(full).remove(QLatin1Char('&')) : full);
    }
}

void MainWindow::pageChanged(int page)
{
    const int left = m_page;
    m_page = page;
    yieldMenuLetters(m_pages.value(page));
    insistOnLibrary();
    if (WindowPage* entered = m_pages.value(page))
        entered->pageEntered();
    // The page left lets go of what it shows only after the new page is in.
    if (left != page) {
        if (WindowPage* leaving = m_pages.value(left))
            leaving->pageLeft();
    }
}

bool MainWindow::insistOnLibrary()
{
    if (m_session.library.isOpen())
        return true;
    m_session.prompter.inform(QStringLiteral("You must open a Collection Library first."),
                              BoxTitle::App, MessageIcon::Information);
    m_files->OpenLibrary();
    return m_session.library.isOpen();
}

void MainWindow::Exit()
{
    if (!m_session.prompter.ask(
            QStringLiteral("Are You Sure You Want To Exit The Inkwarden Program?"),
            QStringLiteral("Thank You For Using The Inkwarden Program"), false,
            MessageIcon::Question))
        return;
    close();
}

void MainWindow::openAutoUpdate()
{
    if (!m_session.library.isOpen()) {
        m_session.prompter.inform(QStringLiteral("You must open a Collection Library first."),
                                  BoxTitle::App, MessageIcon::Information);
        return;
    }
    AutoUpdate form(m_session,
                    {[this] { return m_files->lastUpdateFile(); },
                     [this](const QString& path) { m_files->rememberUpdateFile(path); }},
                    this);
    form.exec();
    // The info page shows the new month. The other pages keep what they show:
    // a run adds no series or name, and a page being typed into is not reset.
    if (form.libraryUpdated()) {
        for (WindowPage* page : m_pages)
            page->collectionChanged();
    }
}

void MainWindow::openBlockForm()
{
    if (!insistOnLibrary())
        return;
    BlockForm form(m_session, this);
    form.exec();
    // The form opens over any page, the totals' page too.
    for (WindowPage* page : m_pages)
        page->collectionChanged();
}

void MainWindow::openSearchForm()
{
    if (!insistOnLibrary())
        return;
    std::optional<SearchHit> hit;
    {
        SearchForm form(m_session, this);
        form.exec();
        hit = form.issueToShow();
    }
    if (!hit)
        return;
    // The page first, which shows its first series; then the issue's own.
    const auto shower = std::find_if(m_pages.begin(), m_pages.end(),
                                     [](const WindowPage* page) { return page->showsIssues(); });
    if (shower == m_pages.end())
        return;
    m_tabs->setCurrentIndex(int(shower - m_pages.begin()));
    (*shower)->showIssue(hit->type, hit->seriesName, hit->rowid);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveWindowPlacement(this, m_settings);
    for (const WindowPage* page : m_pages)
        page->saveArrangement(m_settings);
    m_files->CloseLibrary();
    event->accept();
}

bool MainWindow::isMenuShortcut(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    const QList<QAction*> items = findChildren<QAction*>();
    return std::any_of(items.begin(), items.end(), [&pressed](const QAction* item) {
        return item->isEnabled() && item->shortcuts().contains(pressed);
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::ShortcutOverride && widget && widget->window() == this &&
        isMenuShortcut(*static_cast<QKeyEvent*>(event))) {
        // The menus' keys work from every field: a text field must not keep
        // one for itself (a line edit takes Ctrl+E as "end of line" under
        // some key bindings).
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on a focused button presses it, in every window and on every
        // page, as Space does; the rule that Enter moves on does not apply.
        if (auto* button = qobject_cast<QPushButton*>(widget); enter && button) {
            if (!key->isAutoRepeat() && button->isEnabled())
                button->click();
            return true;
        }
        // Enter moves on as Tab does, unless the page's fields take it themselves.
        const WindowPage* shown = m_pages.value(m_tabs->currentIndex());
        if (enter && !(shown && shown->takesEnter()) && widget && widget->window() == this &&
            !qobject_cast<QMenuBar*>(widget)) {
            focusNextPrevChild(true);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace iw
