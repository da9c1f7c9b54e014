#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "data/schema_upgrade.h"
#include "stats/opening_point.h"

class QSettings;

namespace iw
{

struct Session;

// Where the per-user settings live: organisation and application "Burlstone",
// every key in the group "Inkwarden".
inline constexpr char SettingsOrganisation[] = "Burlstone";
inline constexpr char SettingsApplication[] = "Burlstone";
inline constexpr char SettingsGroup[] = "Inkwarden";

// The collection libraries a user keeps: the one to open at start, the very
// first one, New, Open, Rename and Delete, the five recorded libraries and the
// window caption that names the open one. No widgets: every question goes
// through the session's Prompter, so the whole of it runs in tests.
//
// Every operation leaves the settings, the files and the open library
// consistent: what cannot be done is reported and changes nothing.
class LibraryFiles : public QObject
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 5;
    static inline const QString TemplateName = QStringLiteral("st007.ace");
    static inline const QString NoLibraryCaption = QStringLiteral("Inkwarden Library System");

    // `settings` is the user's settings store (or a test's); keys go into its
    // "Inkwarden" group.
    LibraryFiles(Session& session, QSettings& settings, QObject* parent = nullptr);
    ~LibraryFiles() override;

    // A setting's text; the empty text when the key has no value.
    QString setting(const QString& key) const;
    // LastAuto: the update file last chosen for a price update, where the
    // next Browse starts.
    QString lastUpdateFile() const;
    void rememberUpdateFile(const QString& path);

    // For a path: the slot key ("Lib1".."Lib5") that holds it, or the empty
    // text. For the empty path: the first free slot, or the empty text when
    // all five are taken.
    // Paths are compared as files: the same file reached another way holds the
    // same slot.
    QString SlotForLibrary(const QString& path) const;
    // Every slot key whose path is the file at `path`: one file may be
    // recorded under two spellings.
    QStringList everySlotHolding(const QString& path) const;
    // The paths of slots Lib1..Lib5, the empty text for a free slot.
    QStringList recordedLibraries() const;
    // The text after the last separator ('/' or '\'), or the whole path.
    static QString FileNamePart(const QString& path);
    // The main window's caption for the open library (or for none).
    QString libraryCaption() const;

    QString templatePath() const;
    // The folder for libraries the program names itself (the first one, a
    // renamed one): the program's folder, or the user's data folder when the
    // program's folder cannot be written to (an installed program).
    QString libraryFolder() const;

    void OpenStartLibrary();
    // At start, a library named on the command line (a double-clicked file):
    // it is opened and recorded as any opened library; one that cannot be
    // opened is reported and the start library opens as usual.
    void OpenGivenLibrary(const QString& path);
    void OpenLibrary();
    void NewLibrary();
    void RenameLibrary();
    void DeleteLibrary();
    // A recorded library chosen from the File menu.
    void OpenRecentLibrary(const QString& path);
    // Puts the backup at `backupPath` in place of the open library, after
    // backing up the library as it is; reopens it either way. True when the
    // backup is now the open library; otherwise told why, the library as it was.
    bool RestoreBackup(const QString& backupPath);
    // Makes a new library of the backup at `backupPath` (of a library the
    // program no longer keeps), under a file name the user chooses, starting
    // from `suggestedPath`; never over an existing file. The new library is
    // recorded and opened as a new library is. Its path, or the empty text
    // when cancelled or refused (told why).
    QString RestoreAsNewLibrary(const QString& backupPath, const QString& suggestedPath);
    // Closes the open library, if any (at the end of the program).
    void CloseLibrary();
    // The open library's soundness is checked behind the window; when the
    // check has found damage the library is closed, the user told, and
    // offered a new library with what can still be read. This waits for the
    // check and does that now (otherwise done when the check ends, outside
    // any other operation).
    void settleSoundness();
    // The day's backup is made behind the window too, once the check has found
    // the library sound; writes wait for it, so that it holds the library as
    // it was opened. This waits for the check and the backup and acts on both
    // now (a backup that could not be made is told of).
    void settleBehindWork();

    void ShowLibraryCaption();

    // The steps that bring a library made by an earlier version up to date
    // when it is opened: the program's own unless a test gives others.
    void useSchemaSteps(const QList<SchemaStep>& steps);

    // Called after each step of New, Rename and Delete that changes a file or
    // the settings, so that tests can end the process there. Never set by the
    // program.
    static inline void (*stepWatcher)() = nullptr;

signals:
    // Before the open library is closed: let go of every query and model on it.
    void libraryClosing();
    // The open library has changed (another one, or none).
    void libraryChanged();
    void captionChanged(const QString& caption);
    // The recorded libraries should be shown afresh in the File menu.
    void libraryMenuChanged();
    // The day's backup of the open library is being made (true), or no longer.
    void dayBackupUnderway(bool underway);

private:
    void setSetting(const QString& key, const QString& value);
    void writeLibraryCount();
    void saveSettings();
    void noteUnfinished(const QStringList& work);
    bool setAsideUnreadableSettings();
    void finishInterruptedWork();
    void tell(const QString& text);
    void tellAboutFile(const QString& problem, const QString& path);
    QString chooseLibraryFile(const QString& title, const QString& listFilter);

    void firstRun();
    bool isTemplate(const QString& path) const;
    bool isOpenLibrary(const QString& path) const;
    bool createLibraryFile(const QString& path);
    QString chooseNewLibraryPath(const QString& title, const QString& suggested);
    bool alreadyOnFile(const QString& path);
    QString makeNewLibraryFile();
    bool tellOfLeftoverChanges(const QString& path);
    bool switchTo(const QString& path);
    void backUpOnOpening();
    void dayBackupEnded();
    void endDayBackup(bool tellFailure);
    void closeCurrent();
    void recordOpenedLibrary();
    QString newLibraryPath(const QString& name);
    bool offerToUnlistBadLibrary();
    bool openCurrent(const QString& path, QString* error = nullptr);
    bool bringUpToDate(QString* error);
    void soundnessKnown();
    void actOnSoundness();
    void offerSalvage(const QString& damagedPath, const QString& damage);
    void salvageInto(const QString& readFrom, const QString& damagedPath);
    bool settleUnfinishedChanges(const QString& path);
    void settleForeignObjects();
    bool deleteLibraryFile(const QString& path, const QStringList& heldSlots);

    // Marks the span of one user operation, however many others it runs.
    class Operation
    {
    public:
        explicit Operation(LibraryFiles& files);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        LibraryFiles& m_files;
        QStringList m_recordedBefore;
    };

    Session& m_session;
    QSettings& m_settings;
    int m_operationDepth = 0;
    bool m_settingsFailureTold = false;
    // The check of the library opened last, until it has been acted on.
    QFutureWatcher<QString> m_soundness;
    bool m_soundnessPending = false;
    bool m_interruptedWorkDone = false;
    // The store was read at start; it could not be and was put aside.
    bool m_settingsChecked = false;
    bool m_settingsSetAside = false;
    QList<SchemaStep> m_schemaSteps = schema::steps();
    // The value history's point of the day's first opening, counted behind.
    OpeningPoint m_openingPoint;
    // The day's backup of the open library while it is being made; its
    // result is the text for the user when it could not be.
    struct DayBackup;
    std::unique_ptr<DayBackup> m_dayBackup;
    QFutureWatcher<QString> m_dayBackupDone;
};

} // namespace iw
