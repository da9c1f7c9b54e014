/*
 * Shows the open library's backups in a modal dialog and restores the one chosen. fill reads the
 * list into m_backups and builds one row per backup in the same order, so a row's index selects
 * its BackupFile. restoreChosen relies on that match: it asks first, then passes the chosen path
 * to LibraryFiles::RestoreBackup. After a failed restore, fill runs again so the list matches the
 * folder; after a successful one, the dialog closes with accept.
 */
#include "backup/restore_backup_box.h"

#include "data/prompter.h"
#include "data/session.h"
#include "shell/library_files.h"
#include "shell/window_helpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// The same short local format is used in the list, the question and the confirmation, so all three
// show the time the same way.
QString takenText(const QDateTime& taken)
{
    return QLocale().toString(taken, QLocale::ShortFormat);
}

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

} // namespace

RestoreBackupBox::RestoreBackupBox(Session& session, LibraryFiles& files, QWidget* parent)
    : QDialog(parent), m_session(session), m_files(files)
{
    setObjectName(QStringLiteral("RestoreBackup"));
    setWindowTitle(QStringLiteral("Restore Backup"));
    setModal(true);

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
    // The dialog closes only when the restore succeeded; a declined question or a failed restore
    // leaves it open.
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        if (restoreChosen())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a row or pressing Enter on it acts like pressing Restore; click() does
    // nothing while the button is disabled.
    connect(lstBackups, &QTreeWidget::itemActivated, btnRestore, &QPushButton::click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWhere);
    layout->addWidget(lstBackups, 1);
    layout->addWidget(buttons);
    fill();
}

void RestoreBackupBox::fill()
{
    const QString library = m_session.library.path();
    // Stored so that row indexes in the list map back to backups in the same order.
    m_backups = backups::listOf(library);
    lblWhere->setText(
        QStringLiteral("Backups of ''%1'' are taken before each price update, rename or delete "
                       "and once a day when it is opened; the last %2 are kept in the folder\n%3")
            .arg(LibraryFiles::FileNamePart(library))
            .arg(backups::KeptPerLibrary)
            .arg(QDir::toNativeSeparators(backups::folderOf(library))));
    lstBackups->clear();
    for (const BackupFile& backup : m_backups) {
        // A negative count means the number could not be read, and "?" is shown instead.
        const qint64 issues = backups::issueCountOf(backup.path);
        auto* item = new QTreeWidgetItem(
            lstBackups, {takenText(backup.taken), sizeText(backup.size),
                         issues < 0 ? QStringLiteral("?") : QLocale().toString(issues)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, QDir::toNativeSeparators(backup.path));
    }
    // The newest backup, in the first row, starts out selected, so Restore works straight away.
    if (lstBackups->topLevelItemCount() > 0)
        lstBackups->setCurrentItem(lstBackups->topLevelItem(0));
    btnRestore->setEnabled(!m_backups.isEmpty());
}

bool RestoreBackupBox::restoreChosen()
{
    // indexOfTopLevelItem gives -1 when no item is current; the upper bound catches a list that no
    // longer matches m_backups.
    const int row = lstBackups->indexOfTopLevelItem(lstBackups->currentItem());
    if (row < 0 || row >= m_backups.size())
        return false;
    // Copied out before the restore, because fill replaces m_backups.
    const BackupFile chosen = m_backups.at(row);
    const QString name = LibraryFiles::FileNamePart(m_session.library.path());
    if (!m_session.prompter.ask(
            QStringLiteral("Replace the library ''%1'' with its backup of %2?\n\nThe library as "
                           "it is now is backed up first.")
                .arg(name, takenText(chosen.taken)),
            QStringLiteral("Restore Backup"), false, MessageIcon::Question))
        return false;
    if (!m_files.RestoreBackup(chosen.path)) {
        // Refilling picks up whatever the attempt changed in the backup folder.
        fill();
        return false;
    }
    m_session.prompter.inform(QStringLiteral("The library ''%1'' is now as it was on %2.")
                                  .arg(name, takenText(chosen.taken)),
                              BoxTitle::App, MessageIcon::Information);
    return true;
}

} // namespace iw
