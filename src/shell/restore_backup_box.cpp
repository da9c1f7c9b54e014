/*
 * Runs the Restore Backup dialog. fillChoices fills the library picker and m_choices together, so
 * a picker index is also an index into m_choices. fill puts the chosen library's backups into
 * m_backups and the tree row for row. restoreChosen maps the current row and library back through
 * both lists. A library of the File menu is restored in place, after it is opened if needed, while
 * a backup of a library no longer kept is made into a new library.
 */
#include "shell/restore_backup_box.h"

#include "data/prompter.h"
#include "data/session.h"
#include "library/collection_totals.h"
#include "library/library_files.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace iw
{

namespace
{

QString takenText(const QDateTime& taken)
{
    return QLocale().toString(taken, QLocale::ShortFormat);
}

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

// Two existing files are compared by canonical path, so links and other spellings of one file
// match; otherwise the cleaned absolute paths are compared, so "a/./b" and "a/b" match even when
// missing.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

RestoreBackupBox::RestoreBackupBox(Session& session, LibraryFiles& files, QWidget* parent)
    : QDialog(parent), m_session(session), m_files(files)
{
    setObjectName(QStringLiteral("RestoreBackup"));
    setWindowTitle(QStringLiteral("Restore Backup"));
    setModal(true);

    cbxLibrary = new QComboBox(this);
    cbxLibrary->setObjectName(QStringLiteral("cbxLibrary"));
    cbxLibrary->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* libraryLabel = new QLabel(QStringLiteral("&Library"), this);
    libraryLabel->setBuddy(cbxLibrary);

    lblWhere = new QLabel(this);
    lblWhere->setObjectName(QStringLiteral("lblWhere"));
    lblWhere->setWordWrap(true);
    lblWhere->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lstBackups = new QTreeWidget(this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setRootIsDecorated(false);
    lstBackups->setHeaderLabels(
        {QStringLiteral("Taken"), QStringLiteral("Size"), QStringLiteral("Issues")});
    lstBackups->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstBackups->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lstBackups->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    lstBackups->setMinimumSize(twipsToPixels(5400, 2400, this));

    auto* buttons = new QDialogButtonBox(this);
    btnRestore = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::ActionRole);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    // The dialog is accepted only when a restore succeeded; a No to the question or a failed
    // restore leaves it open.
    connectAction(btnRestore, &QPushButton::clicked, this, m_session.prompter, [this] {
        if (restoreChosen())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-click or Enter on a backup acts as the Restore button.
    connect(lstBackups, &QTreeWidget::itemActivated, btnRestore, &QPushButton::click);

    auto* libraryRow = new QHBoxLayout;
    libraryRow->addWidget(libraryLabel);
    libraryRow->addWidget(cbxLibrary, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(libraryRow);
    layout->addWidget(lblWhere);
    layout->addWidget(lstBackups, 1);
    layout->addWidget(buttons);
    // The picker is filled before its index signal is connected, so adding items does not call
    // fill once per item; fill then runs once for the item now current.
    fillChoices();
    connectAction(cbxLibrary, &QComboBox::currentIndexChanged, this, m_session.prompter,
                  &RestoreBackupBox::fill);
    fill();
    // Arrow keys pick a backup of the open library at once; Alt+L another library.
    lstBackups->setFocus();
}

// The open library first, then the other libraries of the File menu, then
// the libraries no longer kept that left backups behind.
void RestoreBackupBox::fillChoices()
{
    // Both lists are cleared and refilled in step to keep each picker index matching the entry at
    // the same index.
    m_choices.clear();
    cbxLibrary->clear();
    QStringList kept;
    if (m_session.library.isOpen()) {
        const QString open = m_session.library.path();
        kept << open;
        m_choices << Choice{LibraryFiles::FileNamePart(open), open, true, {}, {}};
        cbxLibrary->addItem(LibraryFiles::FileNamePart(open) + QStringLiteral(" (open)"));
    }
    for (const QString& path : m_files.recordedLibraries()) {
        // A recorded library whose file is gone counts among those no longer kept.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        // sameFile keeps one library from being listed twice under two spellings of its path.
        const bool listed = std::any_of(kept.begin(), kept.end(),
                                        [&](const QString& k) { return sameFile(k, path); });
        if (listed)
            continue;
        kept << path;
        m_choices << Choice{LibraryFiles::FileNamePart(path), path, true, {}, {}};
        cbxLibrary->addItem(LibraryFiles::FileNamePart(path));
    }
    // The libraries backupsOfLostLibraries reports for the kept paths and the library folder; each
    // brings its backup list with it, and fill shows that list as it is.
    for (const backups::LostLibraryBackups& lost :
         backups::backupsOfLostLibraries(kept, {m_files.libraryFolder()})) {
        m_choices << Choice{lost.libraryName, lost.libraryPath, false, lost.folder, lost.files};
        // A lost library whose file still exists is only off the File menu; an empty or missing
        // path shows it as deleted.
        const bool present = !lost.libraryPath.isEmpty() && QFileInfo::exists(lost.libraryPath);
        cbxLibrary->addItem(lost.libraryName + (present ? QStringLiteral(" (not in the File menu)")
                                                        : QStringLiteral(" (deleted)")));
    }
    // The tooltip shows the library's path, or the backup folder when no path is known.
    for (int i = 0; i < m_choices.size(); ++i) {
        const Choice& choice = m_choices.at(i);
        const QString where = choice.libraryPath.isEmpty() ? choice.folder : choice.libraryPath;
        cbxLibrary->setItemData(i, QDir::toNativeSeparators(where), Qt::ToolTipRole);
    }
}

void RestoreBackupBox::fill()
{
    // An index of -1 comes from an empty picker: no open library, no recorded library file and no
    // lost backups.
    const int index = cbxLibrary->currentIndex();
    if (index < 0 || index >= m_choices.size()) {
        m_backups.clear();
        lblWhere->setText(QStringLiteral("No library has backups."));
    } else if (const Choice& choice = m_choices.at(index); choice.kept) {
        const QString library = choice.libraryPath;
        m_backups = backups::listOf(library);
        lblWhere->setText(
            QStringLiteral(
                "Backups of ''%1'' are taken before each price update, rename or delete "
                "and once a day when it is opened; the last %2 are kept in the folder\n%3")
                .arg(LibraryFiles::FileNamePart(library))
                .arg(backups::KeptPerLibrary)
                .arg(QDir::toNativeSeparators(backups::folderOf(library))));
    } else {
        m_backups = choice.lostFiles;
        lblWhere->setText(
            QStringLiteral("Backups of ''%1'', a library the program no longer keeps, in the "
                           "folder\n%2\nRestore makes a new library of the one chosen, under a "
                           "name you give it.")
                .arg(choice.name, QDir::toNativeSeparators(choice.folder)));
    }
    // A wrapped text asks for its height only once laid out; at the box's
    // narrowest it takes the most lines, and the list must never be pushed
    // under the buttons for it.
    lblWhere->setMinimumHeight(lblWhere->heightForWidth(lstBackups->minimumWidth()));
    // Rows are added in m_backups order, so a row index is an index into m_backups, which
    // restoreChosen relies on.
    lstBackups->clear();
    for (const BackupFile& backup : m_backups) {
        // A negative count is shown as "?".
        const qint64 issues = issueCountOf(backup.path);
        auto* item = new QTreeWidgetItem(
            lstBackups, {takenText(backup.taken), sizeText(backup.size),
                         issues < 0 ? QStringLiteral("?") : QLocale().toString(issues)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, QDir::toNativeSeparators(backup.path));
    }
    // The first backup is made current so Restore can act at once.
    if (lstBackups->topLevelItemCount() > 0)
        lstBackups->setCurrentItem(lstBackups->topLevelItem(0));
    btnRestore->setEnabled(!m_backups.isEmpty());
}

bool RestoreBackupBox::restoreChosen()
{
    // The current item may be none, giving -1, so both indices are checked against their lists.
    const int row = lstBackups->indexOfTopLevelItem(lstBackups->currentItem());
    const int library = cbxLibrary->currentIndex();
    if (row < 0 || row >= m_backups.size() || library < 0 || library >= m_choices.size())
        return false;
    // Copies, because restoreInPlace may call fillChoices and fill, which replace m_choices and
    // m_backups while these are still in use.
    const BackupFile chosen = m_backups.at(row);
    const Choice choice = m_choices.at(library);
    if (!choice.kept)
        return restoreAsNew(choice, chosen);
    return restoreInPlace(choice, chosen);
}

bool RestoreBackupBox::restoreInPlace(const Choice& choice, const BackupFile& chosen)
{
    // The library counts as open only if the session's open library is this very file.
    const bool isOpen =
        m_session.library.isOpen() && sameFile(choice.libraryPath, m_session.library.path());
    const QString& name = choice.name;
    if (!m_session.prompter.ask(
            QStringLiteral("Replace the library ''%1'' with its backup of %2?\n\n%3The library as "
                           "it is now is backed up first.")
                .arg(name, takenText(chosen.taken),
                     isOpen ? QString() : QStringLiteral("It is opened for this. ")),
            QStringLiteral("Restore Backup"), false, MessageIcon::Question))
        return false;
    // If opening fails or leaves another library open, the picker is rebuilt to match the library
    // now open and nothing is restored.
    if (!isOpen) {
        m_files.OpenRecentLibrary(choice.libraryPath);
        if (!m_session.library.isOpen() ||
            !sameFile(choice.libraryPath, m_session.library.path())) {
            fillChoices();
            fill();
            return false;
        }
    }
    // After a failed restore the backup list is read again.
    if (!m_files.RestoreBackup(chosen.path)) {
        fill();
        return false;
    }
    m_session.prompter.inform(QStringLiteral("The library ''%1'' is now as it was on %2.")
                                  .arg(name, takenText(chosen.taken)),
                              BoxTitle::App, MessageIcon::Information);
    return true;
}

bool RestoreBackupBox::restoreAsNew(const Choice& choice, const BackupFile& chosen)
{
    const QString& name = choice.name;
    // Where it lay, when that name is free; else among the program's libraries.
    const QString suggested =
        !choice.libraryPath.isEmpty() && !QFileInfo::exists(choice.libraryPath)
            ? choice.libraryPath
            : QDir(m_files.libraryFolder()).filePath(name);
    // An empty path means no new library was made; restoreChosen then returns false and the dialog
    // stays open.
    const QString path = m_files.RestoreAsNewLibrary(chosen.path, suggested);
    if (path.isEmpty())
        return false;
    m_session.prompter.inform(
        QStringLiteral("The backup of ''%1'' of %2 is now the library ''%3''.")
            .arg(name, takenText(chosen.taken), LibraryFiles::FileNamePart(path)),
        BoxTitle::App, MessageIcon::Information);
    return true;
}

} // namespace iw
