#pragma once

#include "data/template_schema.h"

#include <QFuture>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace iw
{

struct IndexSpec {
    QString name;        // the name the program knows it by: "ID", "Auto", "Index"
    QStringList columns; // in index order
    bool unique = true;
};

// One collection library file, open on one long-lived connection.
//
// While open, the lock file `lockFilePath()` beside it keeps other copies of
// the program out (not in a folder that cannot be written to: such a library
// is only looked at).
//
// Opening never creates a file and refuses anything that is not a library
// (a text file, an empty or truncated file, another program's database).
// The list of tables is kept in memory and follows every create, rename and
// drop made through this object.
//
// The engine's soundness check reads the whole file, which grows with the
// library; by default it runs behind the window, on a read-only connection of
// its own. Every write waits for it and for any other work held behind the
// window (in Transaction), and a library found damaged is never written to.
//
// Views and triggers run statements of their own whenever the program reads
// or writes. A library holding any that the template does not hold (a
// library given by someone else) opens read-only, the engine refusing every
// change too, until they are removed.
class LibraryDatabase
{
public:
    // Stamped into every library by the template ("InkW").
    static constexpr qint32 ApplicationId = 0x496E6B57;
    static constexpr int SchemaVersion = 3;

    LibraryDatabase();
    ~LibraryDatabase();
    LibraryDatabase(const LibraryDatabase&) = delete;
    LibraryDatabase& operator=(const LibraryDatabase&) = delete;

    enum class SoundnessCheck {
        Behind, // started by open() on a thread of its own; see soundness()
        Now,    // made by open(), which refuses a damaged library
    };

    // On failure the object is closed and `error` says, for the user, what is
    // wrong with which file.
    bool open(const QString& path, QString* error = nullptr,
              SoundnessCheck check = SoundnessCheck::Behind);
    // Abandons a soundness check still running and waits for its thread.
    void close();
    bool isOpen() const;
    const QString& path() const { return m_path; }
    QSqlDatabase database() const;

    // The file at `path` is a library that this program can open; the text for
    // the user otherwise. Reads the file's header only. While unfinished
    // changes lie beside the file its size is not judged: SQLite puts the file
    // back in order when it is first read, and open() judges it after that.
    static QString checkLibraryFile(const QString& path);
    // SQLite left a journal beside `path` that it would play back (its header
    // is not all zeros), or a write-ahead log: an interrupted save to recover.
    static bool hasUnfinishedChanges(const QString& path);
    // What the engine's quick check finds wrong with the library open on
    // `db`, for the user: empty when it is sound, otherwise the damaged
    // series and tables named. Reads only. Throws DbError when even the check
    // cannot read the file.
    static QString damageOf(const QSqlDatabase& db);
    // The check begun by open(): its result is the text for the user about the
    // damage it found ("The library ''x.iwl'' is damaged: ..."), the empty text
    // when the library is sound. A finished future when there was no check.
    QFuture<QString> soundness() const { return m_soundness; }
    // Waits for that check; its result.
    QString damageFound() const;

    // Work behind the window that no write may overtake (the day's backup,
    // which is to hold the library as it was opened). Forgotten on close.
    void holdWritesUntil(const QFuture<void>& work);
    // What a write waits for: the check and the work held. Returns the check's
    // result. The busy pointer shows meanwhile, when the shell has said how.
    QString settleBeforeWriting();
    // Set by the shell: shows (true) and takes away (false) the busy pointer
    // while a write waits for the work behind the window. Not for the core.
    static inline void (*writeWaitShown)(bool waiting) = nullptr;

    // A table as the user knows it: "the series ''Batman'' (issues)", "the Pub table".
    static QString partName(const QString& table);

    // The lock file that says a copy of the program has `path` open.
    static QString lockFilePath(const QString& path);
    // The text for the user about a library whose file or folder cannot be
    // written to.
    static QString readOnlyText(const QString& path);
    // The text for the user about why the open library cannot be changed.
    QString readOnlyText() const;

    // The open library cannot be changed: its file or folder cannot be
    // written to, or it holds views or triggers of another maker. It can be
    // looked at, and every change is to be refused with readOnlyText() first;
    // Transaction refuses it too.
    bool isReadOnly() const { return m_readOnly || !m_foreign.isEmpty(); }
    // Only the file or its folder: nothing can be removed from it either.
    bool fileIsReadOnly() const { return m_readOnly; }

    // The views and triggers of the open library that the template does not
    // hold as they are (another one, or one of the template's changed).
    const QList<SchemaObject>& foreignObjects() const { return m_foreign; }
    // Those objects as the user is told of them: "the trigger ''x'' on the
    // series ''Batman'' (issues) and the view ''y''".
    QString foreignObjectsText() const;
    // Drops the foreign objects in one transaction and makes again the
    // template's own that they replaced; the library can be changed from
    // then on. Throws DbError, and the library stays as it was, read-only.
    void removeForeignObjects();

    // Names of the tables (not views, not the engine's own) in a stable,
    // case-blind alphabetical order.
    const QStringList& tables() const { return m_tables; }
    // Changes with every change to tables(), and is never the same for two
    // lists (of this library or another): what was filled from the list
    // stays good while this stays the same.
    quint64 tablesVersion() const { return m_tablesVersion; }
    // Case-blind, as table names are for the engine.
    bool hasTable(const QString& name) const;
    // The file at path() is still the one opened: not deleted, moved away or
    // replaced since. Writes to a file no longer in its folder would be lost.
    bool fileStillThere() const;
    // Reloads the list from the file (after a rollback undid table changes).
    void refreshTables();
    // The CREATE statement of `table` when it carries width checks of its own
    // (a table made by an earlier version), else empty. Kept with the list of
    // tables: the engine has no index on its schema by name, so reading one
    // statement would read the whole schema, on every save.
    QString checkedTableSql(const QString& table) const;

    // Table changes; each throws DbError on failure and leaves the list of
    // tables as the file has it.
    void createTable(const QString& name, const QString& columnsSql,
                     const QList<IndexSpec>& indexes = {});
    void renameTable(const QString& from, const QString& to);
    void dropTable(const QString& name);

private:
    struct CheckThread;
    static QString checkFile(const QString& path, bool judgeSize);
    void startSoundnessCheck(const QString& absolutePath);
    // An empty table made again under the new name, with its indexes; false,
    // and nothing done, when it holds rows or the engine's rename is needed.
    bool remakeEmptyTable(const QString& from, const QString& to);
    void insertTableName(const QString& name);
    void removeTableName(const QString& name);

    QString m_connection;
    QString m_path;
    // Held while the library is open, so that a second copy of the program
    // does not open it too; released on close, or by the system when the
    // program dies.
    std::unique_ptr<QLockFile> m_lock;
    QStringList m_tables;
    quint64 m_tablesVersion = 0;
    QHash<QString, QString> m_checkedSql; // by case-folded table name
    bool m_readOnly = false;
    QList<SchemaObject> m_foreign;
    // Which file was opened (device and inode), to see it deleted or moved.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QFuture<QString> m_soundness;
    std::unique_ptr<CheckThread> m_checkThread;
    QList<QFuture<void>> m_heldWrites;
};

// Writes that belong together: rolled back unless commit() is reached.
class Transaction
{
public:
    explicit Transaction(LibraryDatabase& library); // throws DbError
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit(); // throws DbError
    void rollback();

private:
    LibraryDatabase& m_library;
    bool m_open = true;
};

} // namespace iw
