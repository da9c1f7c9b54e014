#pragma once

#include "backup/library_backup.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace iw
{

class LibraryFiles;
struct Session;

// "Restore Backup": the backups of a library with the time each was taken,
// its size and its number of issues, and where they are kept. The library is
// picked at the top: the open one (the first shown), the others of the File
// menu, and those the program no longer keeps whose backups are still in its
// backup folders. Restore puts the chosen backup in place of its library
// after a question (a library of the File menu is opened for it); a backup
// of a library no longer kept becomes a new library the user names.
class RestoreBackupBox : public QDialog
{
    Q_OBJECT
public:
    RestoreBackupBox(Session& session, LibraryFiles& files, QWidget* parent = nullptr);

    // The chosen backup, after a question; true when it is now the open library.
    bool restoreChosen();

private:
    // One entry of the library picker.
    struct Choice {
        QString name;        // the library's file name
        QString libraryPath; // where it lies (or lay, for a library no longer kept)
        bool kept = true;    // the open library or one of the File menu
        QString folder;      // a library no longer kept: where its backups are
        QList<BackupFile> lostFiles;
    };
    void fillChoices();
    void fill();
    bool restoreInPlace(const Choice& choice, const BackupFile& chosen);
    bool restoreAsNew(const Choice& choice, const BackupFile& chosen);

    Session& m_session;
    LibraryFiles& m_files;
    QList<Choice> m_choices;
    QList<BackupFile> m_backups;
    QComboBox* cbxLibrary = nullptr;
    QLabel* lblWhere = nullptr;
    QTreeWidget* lstBackups = nullptr;
    QPushButton* btnRestore = nullptr;
};

} // namespace iw
