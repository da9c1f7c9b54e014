#include "library/library_files.h"

#include "backup/library_backup.h"
#include "data/db_error.h"
#include "data/file_copy.h"
#include "data/library_database.h"
#include "data/prompter.h"
#include "data/session.h"
#include "library/file_filter.h"
#include "salvage/salvage_library.h"
#include "salvage/unfinished_changes.h"
#include "stats/value_history.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace iw
{

namespace
{

const QString LibAmountKey = QStringLiteral("LibAmount");
const QString LastLibKey = QStringLiteral("LastLib");
const QString FilePathKey = QStringLiteral("FilePath");
const QString LastAutoKey = QStringLiteral("LastAuto");
// A change of library files under way: what the next start finishes or
// undoes when the program ended in the middle of it.
const QString UnfinishedKey = QStringLiteral("Unfinished");
const QString NewWork = QStringLiteral("new");
const QString RenameWork = QStringLiteral("rename");
const QString DeleteWork = QStringLiteral("delete");
// A rename before and after the settings name the library by its new name.
const QString BothNames = QStringLiteral("both names");
const QString NewNameRecorded = QStringLiteral("new name recorded");
// A file being made, beside the name it takes when whole.
const QString PartSuffix = QStringLiteral(".part");
const QString LibraryExtension = QStringLiteral(".iwl");

const QString OpenFilter = QStringLiteral("Inkwarden Library (*.iwl)|*.iwl|All Files (*.*)|*.*");
const QString NewFilter = QStringLiteral("Inkwarden Library (*.iwl)|*.iwl| All Files(*.*)|*.*");
const QString DeleteFilter = QStringLiteral("Inkwarden Library (*.iwl)|*.iwl");

// SQLite keeps unfinished changes of a library beside it under these names.
// They belong to the library: moved with it, never deleted by us.
const QStringList CompanionSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal")};

QString slotKey(int n)
{
    return QStringLiteral("Lib") + QString::number(n);
}

bool isSlotKey(const QString& key)
{
    for (int n = 1; n <= LibraryFiles::SlotCount; ++n) {
        if (key == slotKey(n))
            return true;
    }
    return false;
}

QString quoted(const QString& path)
{
    return QStringLiteral("''") + LibraryFiles::FileNamePart(path) + QStringLiteral("''");
}

QString cleanPath(const QString& path)
{
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool samePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return cleanPath(a) == cleanPath(b);
}

QStringList existingCompanions(const QString& path)
{
    QStringList found;
    for (const QString& suffix : CompanionSuffixes) {
        if (QFileInfo::exists(path + suffix))
            found << path + suffix;
    }
    return found;
}

// '/' cannot be in a file name, and '\' would cut the name in the caption.
bool isValidLibraryName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QString badNameText(const QString& name)
{
    return QStringLiteral("''%1'' cannot be the name of a library: a name may not hold ''/'' or "
                          "''\\''.")
        .arg(name);
}

void reachedStep()
{
    if (LibraryFiles::stepWatcher != nullptr)
        LibraryFiles::stepWatcher();
}

// Makes the file at `from` reachable as `to` too, which must not exist: a
// second link to it, or, where links cannot be made (another disk), a copy
// that appears under `to` only when it is whole.
bool addName(const QString& from, const QString& to, QString* error)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        reachedStep();
        return true;
    }
    if (errno == EEXIST) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QString part = to + PartSuffix;
    QFile::remove(part);
    if (!copyWholeFile(from, part, error))
        return false;
    reachedStep();
    QFile::setPermissions(part, QFile::permissions(from));
    QFile copy(part);
    if (!copy.rename(to)) {
        *error = copy.errorString();
        copy.remove();
        return false;
    }
    reachedStep();
    return true;
}

// Gives a library its second name, with whatever SQLite keeps beside it;
// all of it or nothing.
bool addLibraryName(const QString& from, const QString& to, QString* error)
{
    if (!addName(from, to, error))
        return false;
    for (const QString& companion : existingCompanions(from)) {
        const QString suffix = companion.mid(from.size());
        if (!addName(companion, to + suffix, error)) {
            for (const QString& made : existingCompanions(to))
                QFile::remove(made);
            QFile::remove(to);
            return false;
        }
    }
    return true;
}

// Takes away one name of a library, the library file before what lies beside
// it, so that no library is ever left without its journal.
bool dropLibraryName(const QString& path, QString* error)
{
    QFile file(path);
    if (file.exists() && !file.remove()) {
        *error = file.errorString();
        return false;
    }
    reachedStep();
    for (const QString& companion : existingCompanions(path)) {
        QFile::remove(companion);
        reachedStep();
    }
    return true;
}

// What is left of a second name that was being made.
void dropUnfinishedName(const QString& path)
{
    QString ignored;
    dropLibraryName(path, &ignored);
    QFile::remove(path + PartSuffix);
    for (const QString& suffix : CompanionSuffixes)
        QFile::remove(path + suffix + PartSuffix);
}

} // namespace

struct LibraryFiles::DayBackup {
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> thread;
    QFuture<QString> result;
    QString path;
};

LibraryFiles::LibraryFiles(Session& session, QSettings& settings, QObject* parent)
    : QObject(parent), m_session(session), m_settings(settings), m_openingPoint(session.library)
{
    connect(&m_soundness, &QFutureWatcherBase::finished, this, &LibraryFiles::soundnessKnown);
    connect(&m_dayBackupDone, &QFutureWatcherBase::finished, this, &LibraryFiles::dayBackupEnded);
}

LibraryFiles::~LibraryFiles()
{
    if (m_dayBackup) {
        m_dayBackup->stop = true;
        m_dayBackup->thread->wait();
    }
}

QString LibraryFiles::setting(const QString& key) const
{
    if (key.isEmpty())
        return {};
    return m_settings.value(QLatin1String(SettingsGroup) + QLatin1Char('/') + key).toString();
}

void LibraryFiles::setSetting(const QString& key, const QString& value)
{
    m_settings.setValue(QLatin1String(SettingsGroup) + QLatin1Char('/') + key, value);
}

QString LibraryFiles::lastUpdateFile() const
{
    return setting(LastAutoKey);
}

void LibraryFiles::rememberUpdateFile(const QString& path)
{
    setSetting(LastAutoKey, path);
    saveSettings();
}

// The count follows the slots themselves, so it cannot drift from them.
void LibraryFiles::writeLibraryCount()
{
    int count = 0;
    for (const QString& path : recordedLibraries()) {
        if (!path.isEmpty())
            ++count;
    }
    setSetting(LibAmountKey, QString::number(count));
}

// One operation may save several times; a store that cannot be written is
// reported once for it. When it is over, the File menu shows the recorded
// libraries afresh if they changed.
LibraryFiles::Operation::Operation(LibraryFiles& files) : m_files(files)
{
    if (m_files.m_operationDepth++ == 0) {
        m_files.m_settingsFailureTold = false;
        m_recordedBefore = m_files.recordedLibraries();
    }
}

LibraryFiles::Operation::~Operation()
{
    if (--m_files.m_operationDepth == 0 && m_files.recordedLibraries() != m_recordedBefore)
        emit m_files.libraryMenuChanged();
}

void LibraryFiles::saveSettings()
{
    m_settings.sync();
    reachedStep();
    // A store keeps the first error it met for good; a fresh store on the same
    // file, which shares what is still unwritten, tells whether this save got
    // through.
    QSettings probe(m_settings.fileName(), m_settings.format());
    probe.sync();
    if (probe.status() == QSettings::NoError || m_settingsFailureTold)
        return;
    m_settingsFailureTold = true;
    tellAboutFile(QStringLiteral("The settings could not be saved: the program will not "
                                 "remember this change at its next start."),
                  m_settings.fileName());
}

// Written with the settings it belongs with, in one save: the store is
// written whole or not at all, so the record and the files never disagree.
void LibraryFiles::noteUnfinished(const QStringList& work)
{
    if (work.isEmpty())
        m_settings.remove(QLatin1String(SettingsGroup) + QLatin1Char('/') + UnfinishedKey);
    else
        m_settings.setValue(QLatin1String(SettingsGroup) + QLatin1Char('/') + UnfinishedKey, work);
}

// Settings that cannot be read (a damaged file) would be taken for a first
// start, and the next save would write over them. The file is kept aside
// under a dated name instead, the user told, and the start goes on with no
// library recorded. True when that was done at this start.
bool LibraryFiles::setAsideUnreadableSettings()
{
    if (m_settingsChecked)
        return m_settingsSetAside;
    m_settingsChecked = true;
    const QFileInfo file(m_settings.fileName());
    // The store reads each part of its file when a key in it is first asked
    // for, and only then finds it unreadable: all of it is read first.
    m_settings.allKeys();
    if (m_settings.status() == QSettings::NoError || !file.isFile())
        return false;
    m_settingsSetAside = true;
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString kept;
    for (int n = 1; kept.isEmpty() || QFileInfo::exists(kept); ++n)
        kept = file.dir().filePath(file.completeBaseName() + QStringLiteral("-unreadable-") + date +
                                   (n > 1 ? QLatin1Char('-') + QString::number(n) : QString()) +
                                   suffix);
    const QString unreadable =
        QStringLiteral("The program's settings could not be read, so it does not know your "
                       "libraries. ");
    const QString choose = QStringLiteral("Choose the library to open.");
    if (!QFile::rename(file.filePath(), kept)) {
        tellAboutFile(unreadable + choose, file.filePath());
        return true;
    }
    // What the store read of the damaged file goes with it.
    m_settings.sync();
    tellAboutFile(unreadable +
                      QStringLiteral("The unreadable file is kept as %1. ").arg(quoted(kept)) +
                      choose,
                  kept);
    return true;
}

// A library change cut short (the program killed, the power gone): the files
// it left are tidied so that the settings and the folder agree again. What
// is recorded is never touched; a library is only ever removed under a name
// it has a second time.
void LibraryFiles::finishInterruptedWork()
{
    // Settings that could not be read are no record to act on.
    if (m_interruptedWorkDone || m_settingsSetAside)
        return;
    m_interruptedWorkDone = true;
    const QStringList work =
        m_settings.value(QLatin1String(SettingsGroup) + QLatin1Char('/') + UnfinishedKey)
            .toStringList();
    if (work.isEmpty())
        return;
    const QString kind = work.value(0);
    QString ignored;
    if (kind == NewWork) {
        QFile::remove(work.value(1));
    } else if (kind == RenameWork && work.size() == 4) {
        const QString& oldPath = work.at(1);
        const QString& newPath = work.at(2);
        if (work.at(3) == NewNameRecorded) {
            if (QFileInfo::exists(newPath)) {
                dropLibraryName(oldPath, &ignored);
                backups::followRename(oldPath, newPath);
            }
        } else if (QFileInfo::exists(oldPath)) {
            dropUnfinishedName(newPath);
        }
    } else if (kind == DeleteWork && work.size() == 2) {
        if (everySlotHolding(work.at(1)).isEmpty())
            dropLibraryName(work.at(1), &ignored);
    }
    noteUnfinished({});
    saveSettings();
}

void LibraryFiles::tell(const QString& text)
{
    m_session.prompter.inform(text, BoxTitle::App, MessageIcon::Warning);
}

void LibraryFiles::tellAboutFile(const QString& problem, const QString& path)
{
    tell(problem + QStringLiteral("\n\n") + QDir::toNativeSeparators(path));
}

QString LibraryFiles::SlotForLibrary(const QString& path) const
{
    if (path.isEmpty()) {
        for (int n = 1; n <= SlotCount; ++n) {
            if (setting(slotKey(n)).isEmpty())
                return slotKey(n);
        }
        return {};
    }
    return everySlotHolding(path).value(0);
}

// One file reached by two spellings (a symlinked folder, "..") is one library.
QStringList LibraryFiles::everySlotHolding(const QString& path) const
{
    QStringList keys;
    for (int n = 1; n <= SlotCount; ++n) {
        if (samePath(setting(slotKey(n)), path))
            keys << slotKey(n);
    }
    return keys;
}

QStringList LibraryFiles::recordedLibraries() const
{
    QStringList paths;
    for (int n = 1; n <= SlotCount; ++n)
        paths << setting(slotKey(n));
    return paths;
}

QString LibraryFiles::FileNamePart(const QString& path)
{
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString LibraryFiles::libraryCaption() const
{
    if (!m_session.library.isOpen())
        return NoLibraryCaption;
    return QStringLiteral("Inkwarden Library  ''") + FileNamePart(m_session.library.path()) +
           QStringLiteral("''  In Use.");
}

void LibraryFiles::ShowLibraryCaption()
{
    emit captionChanged(libraryCaption());
}

QString LibraryFiles::templatePath() const
{
    return QDir(m_session.programFolder).filePath(TemplateName);
}

QString LibraryFiles::libraryFolder() const
{
    const QFileInfo folder(m_session.programFolder);
    if (folder.isDir() && folder.isWritable())
        return folder.absoluteFilePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

QString LibraryFiles::newLibraryPath(const QString& name)
{
    return QDir(libraryFolder()).filePath(name + LibraryExtension);
}

QString LibraryFiles::chooseLibraryFile(const QString& title, const QString& listFilter)
{
    return cleanPath(
        m_session.prompter.chooseFile(title, qtFileFilter(listFilter), libraryFolder()));
}

bool LibraryFiles::isTemplate(const QString& path) const
{
    if (!samePath(path, templatePath()))
        return false;
    m_session.prompter.inform(
        QStringLiteral("''%1'' is the template that every new library is copied from; it cannot "
                       "be used as a library.")
            .arg(TemplateName),
        BoxTitle::App, MessageIcon::Warning);
    return true;
}

bool LibraryFiles::isOpenLibrary(const QString& path) const
{
    return m_session.library.isOpen() && samePath(path, m_session.library.path());
}

void LibraryFiles::closeCurrent()
{
    if (!m_session.library.isOpen())
        return;
    m_soundnessPending = false;
    m_openingPoint.cancel();
    if (m_dayBackup)
        m_dayBackup->stop = true;
    emit libraryClosing();
    // Ends the check too, which a backup not yet begun waits for.
    m_session.library.close();
    endDayBackup(false);
}

// Opens `path` as the open library and watches the check of its soundness.
bool LibraryFiles::openCurrent(const QString& path, QString* error)
{
    m_soundnessPending = false;
    if (!m_session.library.open(path, error))
        return false;
    QString upgradeError;
    if (!bringUpToDate(&upgradeError)) {
        m_session.library.close();
        if (error)
            *error = upgradeError;
        return false;
    }
    m_soundnessPending = true;
    m_soundness.setFuture(m_session.library.soundness());
    return true;
}

// A library made by an earlier version of the program gains what this
// version keeps in a library, after a backup, before any page reads it. One
// that cannot be brought up to date is not opened: the pages would look for
// what it lacks.
bool LibraryFiles::bringUpToDate(QString* error)
{
    LibraryDatabase& library = m_session.library;
    const QString path = library.path();
    try {
        // Held read-only for what does not belong in it, a library is looked
        // at as it is; once that is removed, it is brought up to date.
        if (!schema::upgradeDue(library, m_schemaSteps) ||
            (library.isReadOnly() && !library.fileIsReadOnly()))
            return true;
        // A damaged library is closed by its check as any other, unchanged.
        if (!library.damageFound().isEmpty())
            return true;
        const QString due = QStringLiteral("The library %1 was made by an earlier version of "
                                           "Inkwarden and has to be brought up to date, ")
                                .arg(quoted(path));
        if (library.fileIsReadOnly()) {
            *error = due + QStringLiteral("which cannot be done while the library or its folder "
                                          "is read-only. Copy it to a folder you can write to "
                                          "and open it there.");
            return false;
        }
        QString backupError;
        if (backups::backUp(path, &backupError).isEmpty()) {
            *error = due + QStringLiteral("which is not done without a backup, and none could be "
                                          "made: %1")
                               .arg(backupError);
            return false;
        }
        schema::upgrade(library, m_schemaSteps);
        return true;
    } catch (const DbError& e) {
        *error = QStringLiteral("The library %1 could not be brought up to date and is left as "
                                "it was: %2")
                     .arg(quoted(path), e.description());
        return false;
    }
}

void LibraryFiles::useSchemaSteps(const QList<SchemaStep>& steps)
{
    m_schemaSteps = steps;
}

void LibraryFiles::settleSoundness()
{
    if (!m_soundnessPending || !m_session.library.isOpen())
        return;
    m_session.library.damageFound();
    actOnSoundness();
}

// The check ended. A library is not closed under an operation that is asking
// the user something (a nested event loop) or under one of ours: the writes
// wait for the check anyway, so acting on it can wait for a calm moment.
void LibraryFiles::soundnessKnown()
{
    if (!m_soundnessPending || !m_session.library.isOpen() ||
        !m_session.library.soundness().isFinished())
        return;
    if (m_operationDepth > 0 || QThread::currentThread()->loopLevel() > 1) {
        constexpr int RetryMs = 250;
        QTimer::singleShot(RetryMs, this, &LibraryFiles::soundnessKnown);
        return;
    }
    actOnSoundness();
}

// Closing, not keeping the library open read-only: its pages would read
// broken rows or fail on every page change, while a copy of what reads, or a
// backup, is a library the user can go on with.
void LibraryFiles::actOnSoundness()
{
    m_soundnessPending = false;
    const QString damage = m_session.library.damageFound();
    if (damage.isEmpty())
        return;
    const Operation operation(*this);
    const QString path = m_session.library.path();
    CloseLibrary();
    ShowLibraryCaption();
    offerSalvage(path, damage);
}

void LibraryFiles::offerSalvage(const QString& damagedPath, const QString& damage)
{
    if (!m_session.prompter.ask(
            damage +
                QStringLiteral(" It has been closed, so that nothing is written to it; open "
                               "a backup of it instead.\n\nCopy what can still be read "
                               "of it into a new library? The damaged file itself is only "
                               "read.\n\n") +
                QDir::toNativeSeparators(damagedPath),
            BoxTitle::App, false, MessageIcon::Question))
        return;
    salvageInto(damagedPath, damagedPath);
}

// A library left with unfinished changes (a crash, or a journal another file
// left beside it) has them played back only with copies of both kept first.
// False when the library is not to be used now: the user was told why and,
// when the playback damaged it, offered what still reads of it as it was.
bool LibraryFiles::settleUnfinishedChanges(const QString& path)
{
    const UnfinishedChanges changes = playBackUnfinishedChanges(path);
    if (changes.outcome == UnfinishedChanges::Outcome::None ||
        changes.outcome == UnfinishedChanges::Outcome::PlayedBack)
        return true;
    if (changes.outcome == UnfinishedChanges::Outcome::Refused) {
        tellAboutFile(changes.problem, path);
        return false;
    }
    QString text =
        QStringLiteral("The library %1 was left with unfinished changes in %2, and playing them "
                       "back damaged it. Both files have been put back as they were and the "
                       "library was not opened, so that nothing is written to it; copies of them "
                       "are kept in the folder\n%3")
            .arg(quoted(path),
                 quoted(existingCompanions(path).value(0, path + CompanionSuffixes.first())),
                 QDir::toNativeSeparators(QFileInfo(changes.keptLibrary).absolutePath()));
    if (!changes.problem.isEmpty())
        text += QStringLiteral("\n\n") + changes.problem;
    text += QStringLiteral("\n\nCopy what can still be read of the library, without those "
                           "changes, into a new library? The library itself is only read.\n\n") +
            QDir::toNativeSeparators(path);
    if (m_session.prompter.ask(text, BoxTitle::App, false, MessageIcon::Question))
        salvageInto(changes.keptLibrary, path);
    return false;
}

// A library holding views or triggers of another maker opens read-only. The
// user is told what they are and has them removed, after a backup, or goes
// on looking at the library read-only.
void LibraryFiles::settleForeignObjects()
{
    LibraryDatabase& library = m_session.library;
    if (library.foreignObjects().isEmpty() || library.fileIsReadOnly())
        return;
    const QString path = library.path();
    const QString found = library.foreignObjectsText();
    if (!m_session.prompter.ask(
            QStringLiteral("The library %1 holds what Inkwarden does not make, which could change "
                           "or delete issues whenever the program writes to it: %2.\n\nRemove "
                           "%3? A backup of the library is made first. No opens the library "
                           "read-only: it can be looked at, but nothing can be added to it or "
                           "changed.\n\n%4")
                .arg(quoted(path), found,
                     library.foreignObjects().size() == 1 ? QStringLiteral("it")
                                                          : QStringLiteral("them"),
                     QDir::toNativeSeparators(path)),
            BoxTitle::App, false, MessageIcon::Question))
        return;
    if (!backups::backUpBefore(path, m_session.prompter,
                               QStringLiteral("nothing is removed and the library is open "
                                              "read-only.")))
        return;
    try {
        library.removeForeignObjects();
    } catch (const DbError& e) {
        tellAboutFile(QStringLiteral("What does not belong in the library %1 could not be removed "
                                     "(%2), so it is open read-only.")
                          .arg(quoted(path), e.description()),
                      path);
        return;
    }
    QString error;
    if (!bringUpToDate(&error))
        tellAboutFile(error, path);
}

// A journal left by an earlier file of the name `path` would be played into
// a new library of that name the first time it is opened: when there is one,
// the user is told and true returned.
bool LibraryFiles::tellOfLeftoverChanges(const QString& path)
{
    const QStringList leftovers = existingCompanions(path);
    if (leftovers.isEmpty())
        return false;
    tellAboutFile(QStringLiteral("The folder still holds %1, unfinished changes of an earlier "
                                 "library of that name. Choose another name.")
                      .arg(quoted(leftovers.first())),
                  leftovers.first());
    return true;
}

// The path the user gives a library yet to be made, in a save box titled
// `title` that suggests `suggested` (a name, or a whole path to start at) and
// otherwise starts among the libraries; empty when no slot is free, the box
// was cancelled or the name is refused (the user was told why).
QString LibraryFiles::chooseNewLibraryPath(const QString& title, const QString& suggested)
{
    if (SlotForLibrary(QString()).isEmpty() && !offerToUnlistBadLibrary())
        return {};
    const QString openFolder = m_session.openLibraryFolder();
    const QString path = cleanPath(
        m_session.prompter.chooseSaveFile(title, qtFileFilter(NewFilter), suggested,
                                          openFolder.isEmpty() ? libraryFolder() : openFolder));
    if (path.isEmpty())
        return {};
    if (!isValidLibraryName(QFileInfo(path).fileName())) {
        tell(badNameText(QFileInfo(path).fileName()));
        return {};
    }
    return path;
}

// True, the user told, when a file of that name exists: a new library never
// takes the place of one.
bool LibraryFiles::alreadyOnFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    m_session.prompter.inform(QStringLiteral("Library Already On File."), BoxTitle::App,
                              MessageIcon::Information);
    return true;
}

// The file of a new library, made from the template under the name the user
// gives it; empty when none was made (the user was told why).
QString LibraryFiles::makeNewLibraryFile()
{
    const QString path = chooseNewLibraryPath(QStringLiteral("New Library File"), QString());
    if (path.isEmpty() || alreadyOnFile(path))
        return {};
    return createLibraryFile(path) ? path : QString();
}

// A new library from the template, as New Library makes it, with what still
// reads of the damaged one copied in; read from `readFrom`, the damaged
// library itself or a copy of it.
void LibraryFiles::salvageInto(const QString& readFrom, const QString& damagedPath)
{
    const Operation operation(*this);
    const QString path = makeNewLibraryFile();
    if (path.isEmpty())
        return;
    SalvageReport report;
    {
        LibraryDatabase target;
        QString error;
        if (!target.open(path, &error, LibraryDatabase::SoundnessCheck::Now))
            report.failure = error;
        else
            report = salvageLibrary(readFrom, target);
    }
    if (!report.succeeded()) {
        QFile::remove(path);
        tellAboutFile(QStringLiteral("Nothing could be copied out of the library %1: %2")
                          .arg(quoted(damagedPath), report.failure),
                      damagedPath);
        return;
    }
    if (!switchTo(path))
        return;
    recordOpenedLibrary();
    ShowLibraryCaption();
    m_session.prompter.inform(report.text(path), BoxTitle::App, MessageIcon::Information);
}

void LibraryFiles::CloseLibrary()
{
    closeCurrent();
    emit libraryChanged();
}

// Opens `path` in place of the open library. A file that is not a library is
// reported and the open library stays open.
bool LibraryFiles::switchTo(const QString& path)
{
    if (isTemplate(path))
        return false;
    const QString problem = LibraryDatabase::checkLibraryFile(path);
    if (!problem.isEmpty()) {
        tellAboutFile(problem, path);
        return false;
    }
    if (!settleUnfinishedChanges(path))
        return false;
    const QString previous = m_session.library.path();
    closeCurrent();
    QString error;
    const bool opened = openCurrent(path, &error);
    if (!opened && !previous.isEmpty())
        openCurrent(previous);
    // Before any page reads it, so that nothing holds it while what does not
    // belong in it is removed.
    if (opened)
        settleForeignObjects();
    emit libraryChanged();
    if (!opened)
        tellAboutFile(error, path);
    else if (m_session.library.fileIsReadOnly())
        tellAboutFile(m_session.library.readOnlyText(), path);
    else if (!m_session.library.isReadOnly())
        backUpOnOpening();
    return opened;
}

// A library that can change gets a backup, and its totals recorded, on its
// first opening of the day. Both are done behind the window: the backup waits
// for the check, so that a damaged library is not copied in among its good
// backups, pushing the oldest out; writes wait for the backup.
void LibraryFiles::backUpOnOpening()
{
    // The day's totals for the value over time, counted behind the window; a
    // library that cannot take them is used all the same.
    m_openingPoint.start();
    const QString path = m_session.library.path();
    const QDateTime now = QDateTime::currentDateTime();
    if (backups::hasBackupOfDay(path, now))
        return;
    auto promise = std::make_shared<QPromise<QString>>();
    m_dayBackup = std::make_unique<DayBackup>();
    m_dayBackup->result = promise->future();
    m_dayBackup->path = path;
    promise->start();
    QFuture<QString> check = m_session.library.soundness();
    const std::atomic<bool>* stop = &m_dayBackup->stop;
    m_dayBackup->thread.reset(QThread::create([promise, check, path, now, stop]() mutable {
        check.waitForFinished();
        QString error;
        const bool sound = check.resultCount() == 0 || check.result().isEmpty();
        if (sound && !stop->load() && !backups::backUpOncePerDay(path, &error, now, stop) &&
            !stop->load())
            promise->addResult(QStringLiteral("No backup of the library %1 could be made: %2")
                                   .arg(quoted(path), error));
        promise->finish();
    }));
    m_session.library.holdWritesUntil(QFuture<void>(m_dayBackup->result));
    m_dayBackupDone.setFuture(m_dayBackup->result);
    m_dayBackup->thread->start(QThread::LowPriority);
    emit dayBackupUnderway(true);
}

// The day's backup is done, or given up with the library closing (the next
// opening takes it).
void LibraryFiles::endDayBackup(bool tellFailure)
{
    if (!m_dayBackup)
        return;
    m_dayBackup->thread->wait();
    const QFuture<QString> result = m_dayBackup->result;
    const QString path = m_dayBackup->path;
    m_dayBackup.reset();
    emit dayBackupUnderway(false);
    if (tellFailure && result.resultCount() > 0)
        tellAboutFile(result.result(), backups::folderOf(path));
}

// Told of at a calm moment, as the check is (soundnessKnown).
void LibraryFiles::dayBackupEnded()
{
    if (!m_dayBackup || !m_dayBackup->result.isFinished())
        return;
    if (m_operationDepth > 0 || QThread::currentThread()->loopLevel() > 1) {
        constexpr int RetryMs = 250;
        QTimer::singleShot(RetryMs, this, &LibraryFiles::dayBackupEnded);
        return;
    }
    endDayBackup(true);
}

void LibraryFiles::settleBehindWork()
{
    settleSoundness();
    endDayBackup(true);
}

// The open library becomes the one to open at the next start; one that no
// slot holds yet is recorded in the first free slot.
void LibraryFiles::recordOpenedLibrary()
{
    const QString path = m_session.library.path();
    if (path.isEmpty())
        return;
    QString slot = SlotForLibrary(path);
    if (slot.isEmpty()) {
        slot = SlotForLibrary(QString());
        if (slot.isEmpty()) {
            tell(QStringLiteral("The library %1 is open, but five libraries is the most the "
                                "program keeps: it is not in the File menu and will not open at "
                                "the next start.")
                     .arg(quoted(path)));
            return;
        }
        setSetting(slot, path);
        writeLibraryCount();
    }
    setSetting(LastLibKey, slot);
    saveSettings();
}

bool LibraryFiles::createLibraryFile(const QString& path)
{
    const QString source = templatePath();
    if (!QFileInfo(source).isFile()) {
        tellAboutFile(QStringLiteral("The template library ''%1'' is missing from the program's "
                                     "folder, so no library can be made.")
                          .arg(TemplateName),
                      m_session.programFolder);
        return false;
    }
    if (tellOfLeftoverChanges(path))
        return false;
    // Made under a name of its own and given its name only when whole: a
    // library cut short on the way is never found under a library's name.
    const QString part = path + PartSuffix;
    noteUnfinished({NewWork, part});
    saveSettings();
    QFile::remove(part);
    QString error;
    bool made = copyWholeFile(source, part, &error);
    if (made) {
        reachedStep();
        // The template of an installed program is read-only; its copies must not be.
        QFile::setPermissions(part,
                              QFile::permissions(part) | QFile::ReadOwner | QFile::WriteOwner);
        QFile copy(part);
        made = copy.rename(path);
        if (!made) {
            error = copy.errorString();
            copy.remove();
        } else {
            reachedStep();
        }
    }
    noteUnfinished({});
    saveSettings();
    if (!made)
        tellAboutFile(QStringLiteral("The library %1 could not be made from the template: %2")
                          .arg(quoted(path), error),
                      path);
    return made;
}

void LibraryFiles::OpenStartLibrary()
{
    const Operation operation(*this);
    const bool settingsSetAside = setAsideUnreadableSettings();
    finishInterruptedWork();
    const QString amount = setting(LibAmountKey);
    if (settingsSetAside) {
        OpenLibrary();
    } else if (amount.isEmpty() || amount == QLatin1String("0")) {
        firstRun();
    } else {
        const QString lastLib = setting(LastLibKey);
        if (lastLib.isEmpty()) {
            OpenLibrary();
        } else {
            const QString path = isSlotKey(lastLib) ? setting(lastLib) : QString();
            if (path.isEmpty()) {
                tell(QStringLiteral("No library is recorded under ''%1'', the library to open at "
                                    "start. Choose the library to open.")
                         .arg(lastLib));
                OpenLibrary();
            } else if (!switchTo(path) && !m_session.library.isOpen()) {
                OpenLibrary();
            }
        }
    }
    ShowLibraryCaption();
    emit libraryMenuChanged();
}

void LibraryFiles::OpenGivenLibrary(const QString& path)
{
    const Operation operation(*this);
    setAsideUnreadableSettings();
    finishInterruptedWork();
    if (!switchTo(cleanPath(path))) {
        // Unless a copy of what still reads of it was made and opened instead.
        if (!m_session.library.isOpen())
            OpenStartLibrary();
        return;
    }
    recordOpenedLibrary();
    ShowLibraryCaption();
    emit libraryMenuChanged();
}

void LibraryFiles::firstRun()
{
    m_session.prompter.inform(QStringLiteral("You will be starting your first Library."),
                              BoxTitle::App, MessageIcon::Information);
    QString name;
    for (int attempt = 0; attempt < 3 && name.isEmpty(); ++attempt) {
        const QString answer = m_session.prompter.askText(
            QStringLiteral("Enter the name of your Collection Library File.  This will be the "
                           "file that holds all the information about your comicbook collection"),
            QStringLiteral("Name Collection Library Box"));
        if (answer.trimmed().isEmpty())
            continue;
        if (!isValidLibraryName(answer)) {
            tell(badNameText(answer));
            continue;
        }
        name = answer;
    }
    if (name.isEmpty())
        name = QStringLiteral("default");
    const QString path = newLibraryPath(name);

    if (QFileInfo::exists(path)) {
        // A library left by an earlier installation is taken as it is, never overwritten.
        m_session.prompter.inform(QStringLiteral("Library Already On File."), BoxTitle::App,
                                  MessageIcon::Information);
        if (!switchTo(path)) {
            if (!m_session.library.isOpen())
                OpenLibrary();
            return;
        }
    } else {
        if (!createLibraryFile(path)) {
            OpenLibrary();
            return;
        }
        if (!switchTo(path)) {
            QFile::remove(path); // our own fresh copy of a bad template
            OpenLibrary();
            return;
        }
        QString created =
            QStringLiteral("The Library Collection %1 has been created for you.").arg(quoted(path));
        // An installed program's folder is read-only: say where the library went.
        if (!samePath(QFileInfo(path).absolutePath(), m_session.programFolder))
            created += QStringLiteral("\n\nThe program's folder cannot be written to, so the "
                                      "library is kept in the folder\n") +
                       QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        m_session.prompter.inform(created, BoxTitle::App, MessageIcon::Information);
    }
    setSetting(FilePathKey, m_session.programFolder);
    recordOpenedLibrary();
}

void LibraryFiles::OpenLibrary()
{
    const Operation operation(*this);
    const QString path = chooseLibraryFile(QStringLiteral("Open Library File"), OpenFilter);
    if (path.isEmpty()) {
        NewLibrary();
        return;
    }
    if (!switchTo(path))
        return;
    recordOpenedLibrary();
    ShowLibraryCaption();
}

void LibraryFiles::NewLibrary()
{
    const Operation operation(*this);
    const QString path = makeNewLibraryFile();
    if (path.isEmpty())
        return;
    if (!switchTo(path)) {
        QFile::remove(path);
        return;
    }
    recordOpenedLibrary();
    ShowLibraryCaption();
}

// With all five slots taken a new library has no place; an entry whose
// library cannot be opened may give up its slot, or the user would be left
// with no library and no way to make one.
bool LibraryFiles::offerToUnlistBadLibrary()
{
    const QString fiveMost = QStringLiteral("Five libraries is the most the program keeps.");
    const QStringList paths = recordedLibraries();
    for (int n = 0; n < paths.size(); ++n) {
        const QString& path = paths.at(n);
        if (path.isEmpty() || isOpenLibrary(path))
            continue;
        QString problem = LibraryDatabase::checkLibraryFile(path);
        // Unfinished changes are played back only with copies kept, on opening.
        if (problem.isEmpty() && !LibraryDatabase::hasUnfinishedChanges(path)) {
            LibraryDatabase probe;
            probe.open(path, &problem, LibraryDatabase::SoundnessCheck::Now);
        }
        if (problem.isEmpty())
            continue;
        const QString key = slotKey(n + 1);
        if (!m_session.prompter.ask(
                fiveMost +
                    QStringLiteral(" Entry %1 of the File menu cannot be opened:\n\n%2\n\n%3"
                                   "\n\nTake it off the list to make room for a new "
                                   "library? The file itself is kept.")
                        .arg(QString::number(n + 1), problem, QDir::toNativeSeparators(path)),
                BoxTitle::App, true, MessageIcon::Question))
            return false;
        setSetting(key, QString());
        writeLibraryCount();
        if (setting(LastLibKey) == key)
            setSetting(LastLibKey, QString());
        saveSettings();
        return true;
    }
    tell(fiveMost + QStringLiteral(" Delete a library before you make a new one."));
    return false;
}

void LibraryFiles::RenameLibrary()
{
    const Operation operation(*this);
    const QString oldPath =
        chooseLibraryFile(QStringLiteral("File That You Want to Rename"), NewFilter);
    if (oldPath.isEmpty())
        return;
    if (isTemplate(oldPath))
        return;
    const QString problem = LibraryDatabase::checkLibraryFile(oldPath);
    if (!problem.isEmpty()) {
        tellAboutFile(problem, oldPath);
        return;
    }
    const QString answer =
        m_session.prompter
            .askText(QStringLiteral("Enter New Name That You Want To Change To.           DO NOT "
                                    "put the ''.iwl'' extention on it.  The program will do that "
                                    "for you."),
                     BoxTitle::App)
            .trimmed();
    if (answer.isEmpty())
        return;
    if (!isValidLibraryName(answer)) {
        tell(badNameText(answer));
        return;
    }
    const QString newPath = newLibraryPath(answer);
    const QStringList taken = QStringList{newPath} + existingCompanions(newPath);
    for (const QString& file : taken) {
        if (QFileInfo::exists(file)) {
            tellAboutFile(QStringLiteral("A file named %1 is already in the folder; the library "
                                         "keeps its name.")
                              .arg(quoted(file)),
                          file);
            return;
        }
    }

    if (!settleUnfinishedChanges(oldPath))
        return;
    if (!backups::backUpBefore(oldPath, m_session.prompter,
                               QStringLiteral("the library keeps its name.")))
        return;

    // A library is moved only when nothing holds it open, with SQLite's own
    // files beside it; a clean close leaves none of those behind.
    const QStringList heldSlots = everySlotHolding(oldPath);
    const bool wasOpen = isOpenLibrary(oldPath);
    const QString previous = m_session.library.path();
    if (wasOpen)
        closeCurrent();
    // Changes a crash left unfinished are settled under the old name first,
    // so that no journal has to travel.
    if (LibraryDatabase::hasUnfinishedChanges(oldPath)) {
        LibraryDatabase settle;
        settle.open(oldPath);
    }
    auto keepName = [&](const QString& error) {
        if (wasOpen) {
            openCurrent(previous);
            emit libraryChanged();
        }
        tellAboutFile(QStringLiteral("The library %1 could not be given the name %2: %3")
                          .arg(quoted(oldPath), quoted(newPath), error),
                      oldPath);
    };

    // The library gets its new name beside the old one, the settings then
    // name it by the new one, and only then the old name goes: whenever the
    // program ends, the settings name a library that is there. The next
    // start takes away the name left over.
    noteUnfinished({RenameWork, oldPath, newPath, BothNames});
    saveSettings();
    QString error;
    // What could not be made is taken away again by addLibraryName itself;
    // a file that took the name meanwhile is not ours to remove.
    if (!addLibraryName(oldPath, newPath, &error)) {
        noteUnfinished({});
        saveSettings();
        keepName(error);
        return;
    }
    for (const QString& slot : heldSlots)
        setSetting(slot, newPath);
    noteUnfinished({RenameWork, oldPath, newPath, NewNameRecorded});
    saveSettings();
    if (!dropLibraryName(oldPath, &error)) {
        for (const QString& slot : heldSlots)
            setSetting(slot, oldPath);
        noteUnfinished({RenameWork, oldPath, newPath, BothNames});
        saveSettings();
        dropUnfinishedName(newPath);
        noteUnfinished({});
        saveSettings();
        keepName(error);
        return;
    }
    backups::followRename(oldPath, newPath);
    noteUnfinished({});
    saveSettings();
    if (switchTo(newPath))
        recordOpenedLibrary();
    ShowLibraryCaption();
}

void LibraryFiles::DeleteLibrary()
{
    const Operation operation(*this);
    if (setting(LibAmountKey).toInt() == 0) {
        m_session.prompter.inform(QStringLiteral("There are no Libraries, You must create one."),
                                  BoxTitle::App, MessageIcon::Information);
        NewLibrary();
        return;
    }
    const QString path = chooseLibraryFile(QStringLiteral("Delete Library File"), DeleteFilter);
    if (path.isEmpty())
        return;
    if (isTemplate(path))
        return;
    const QStringList heldSlots = everySlotHolding(path);
    const QString problem = LibraryDatabase::checkLibraryFile(path);
    const bool wasOpen = isOpenLibrary(path);
    // Only a library file is ever deleted, and only it is asked about. A
    // recorded entry whose file is gone or is no library is just taken off
    // the list; whatever lies at that path stays.
    if (!problem.isEmpty()) {
        if (heldSlots.isEmpty()) {
            tellAboutFile(problem + QStringLiteral(" Only libraries are deleted here."), path);
            return;
        }
        tellAboutFile(problem + (QFileInfo::exists(path)
                                     ? QStringLiteral(" It is left as it is and no longer listed.")
                                     : QStringLiteral(" It is no longer listed.")),
                      path);
    } else {
        if (!m_session.prompter.ask(QStringLiteral("Are you sure you want to Delete Library ''") +
                                        path + QStringLiteral("'' ?"),
                                    BoxTitle::Delete, false, MessageIcon::Question))
            return;
        if (!settleUnfinishedChanges(path))
            return;
        if (!backups::backUpBefore(path, m_session.prompter, QStringLiteral("it is not deleted.")))
            return;
        if (!deleteLibraryFile(path, heldSlots))
            return;
    }

    for (const QString& slot : heldSlots)
        setSetting(slot, QString());
    writeLibraryCount();
    setSetting(LastLibKey, QString());
    saveSettings();
    // No dialog that follows may show the deleted library as the open one.
    ShowLibraryCaption();

    const QStringList remaining = recordedLibraries();
    if (std::all_of(remaining.begin(), remaining.end(),
                    [](const QString& p) { return p.isEmpty(); })) {
        NewLibrary();
        ShowLibraryCaption();
        return;
    }
    if (wasOpen) {
        for (const QString& next : remaining) {
            if (!next.isEmpty() && (switchTo(next) || m_session.library.isOpen()))
                break;
        }
    }
    if (m_session.library.isOpen()) {
        setSetting(LastLibKey, SlotForLibrary(m_session.library.path()));
        saveSettings();
    }
    ShowLibraryCaption();
}

// Deletes a library file, closing it first when it is the open one, and
// takes it out of `heldSlots`. What cannot be deleted is reported, and the
// open library and the settings stay as they were.
bool LibraryFiles::deleteLibraryFile(const QString& path, const QStringList& heldSlots)
{
    const bool wasOpen = isOpenLibrary(path);
    const QString previous = m_session.library.path();
    if (wasOpen)
        closeCurrent();
    auto keepLibrary = [&](const QString& text) {
        if (wasOpen) {
            openCurrent(previous);
            emit libraryChanged();
        }
        tellAboutFile(text, path);
        return false;
    };
    // Opening lets SQLite settle (and remove) a journal of unfinished changes.
    if (LibraryDatabase::hasUnfinishedChanges(path)) {
        LibraryDatabase settle;
        QString error;
        if (!settle.open(path, &error))
            return keepLibrary(error + QStringLiteral(" It is not deleted."));
    }
    if (LibraryDatabase::hasUnfinishedChanges(path)) {
        const QStringList leftovers = existingCompanions(path);
        return keepLibrary(QStringLiteral("The library %1 has unfinished changes in %2 and is not "
                                          "deleted.")
                               .arg(quoted(path), quoted(leftovers.value(0))));
    }
    // The settings let go of the library before its file goes, so they never
    // name a library that is not there; a file the program could not remove
    // before it ended is removed at the next start.
    QMap<QString, QString> before;
    for (const QString& key : heldSlots + QStringList{LastLibKey, LibAmountKey})
        before.insert(key, setting(key));
    for (const QString& slot : heldSlots)
        setSetting(slot, QString());
    writeLibraryCount();
    setSetting(LastLibKey, QString());
    noteUnfinished({DeleteWork, path});
    saveSettings();
    QString error;
    // A journal SQLite would not play back holds nothing; it goes with its library.
    if (!dropLibraryName(path, &error)) {
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            setSetting(it.key(), it.value());
        noteUnfinished({});
        saveSettings();
        return keepLibrary(
            QStringLiteral("The library %1 could not be deleted: %2").arg(quoted(path), error));
    }
    noteUnfinished({});
    saveSettings();
    if (wasOpen)
        emit libraryChanged();
    return true;
}

bool LibraryFiles::RestoreBackup(const QString& backupPath)
{
    const Operation operation(*this);
    if (!m_session.library.isOpen())
        return false;
    const QString path = m_session.library.path();
    // A library read-only for what it holds may still give way to a backup.
    if (m_session.library.fileIsReadOnly()) {
        tellAboutFile(m_session.library.readOnlyText(), path);
        return false;
    }
    const QString refused = QStringLiteral("The library %1 is left as it was: %2");
    QString error;
    // The backup is copied out first: the backup of the library taken next
    // may push the oldest one out of the ten kept.
    const QString staged = backups::stageRestore(backupPath, path, &error);
    if (staged.isEmpty()) {
        tellAboutFile(refused.arg(quoted(path), error), backupPath);
        return false;
    }
    if (!backups::backUpBefore(path, m_session.prompter,
                               QStringLiteral("the backup is not restored."))) {
        QFile::remove(staged);
        return false;
    }
    closeCurrent();
    const bool replaced = backups::putStagedInPlace(staged, path, &error);
    QString openError;
    const bool opened = openCurrent(path, &openError);
    if (opened)
        settleForeignObjects();
    emit libraryChanged();
    ShowLibraryCaption();
    if (!replaced)
        tellAboutFile(refused.arg(quoted(path), error), path);
    else if (!opened)
        tellAboutFile(openError, path);
    return replaced && opened;
}

QString LibraryFiles::RestoreAsNewLibrary(const QString& backupPath, const QString& suggestedPath)
{
    const Operation operation(*this);
    const QString problem = LibraryDatabase::checkLibraryFile(backupPath);
    if (!problem.isEmpty()) {
        tellAboutFile(problem, backupPath);
        return {};
    }
    const QString path =
        chooseNewLibraryPath(QStringLiteral("Restore Backup As New Library"), suggestedPath);
    if (path.isEmpty() || isTemplate(path) || alreadyOnFile(path))
        return {};
    if (tellOfLeftoverChanges(path))
        return {};
    QString error;
    if (!backups::copyDatabase(backupPath, path, &error)) {
        tellAboutFile(
            QStringLiteral("The backup could not be copied to %1: %2").arg(quoted(path), error),
            backupPath);
        return {};
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner);
    if (!switchTo(path)) {
        QFile::remove(path); // our own copy, told why already
        return {};
    }
    recordOpenedLibrary();
    ShowLibraryCaption();
    return path;
}

void LibraryFiles::OpenRecentLibrary(const QString& path)
{
    if (path.isEmpty() || isOpenLibrary(path))
        return;
    if (switchTo(path))
        ShowLibraryCaption();
}

} // namespace iw
