#pragma once

#include "backup/library_backup.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace iw
{

class LibraryFiles;
struct Session;

// "Restore Backup": the backups of the open library with the time each was
// taken, its size and its number of issues, and where they are kept.
// Restore puts the chosen one in place of the library after a question.
class RestoreBackupBox : public QDialog
{
    Q_OBJECT
public:
    RestoreBackupBox(Session& session, LibraryFiles& files, QWidget* parent = nullptr);

    // The chosen backup, after a question; true when the library is now that backup.
    bool restoreChosen();

private:
    void fill();

    Session& m_session;
    LibraryFiles& m_files;
    QList<BackupFile> m_backups;
    QLabel* lblWhere = nullptr;
    QTreeWidget* lstBackups = nullptr;
    QPushButton* btnRestore = nullptr;
};

} // namespace iw
