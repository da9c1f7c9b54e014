#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QtEndian>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace iw::test
{

// Writes to `crashed` the pair of files a crash in the middle of a save to the
// library `source` leaves behind: the library file with part of the save
// already in it, and SQLite's journal beside it, which holds what the save
// overwrote. `source` itself is left as it was.
//
// With `headerWritten` the crash came while the save was being written out:
// the header already counts the pages the save added, but they never reached
// the file, so the file is shorter than its header says.
inline bool writeCrashedLibrary(const QString& source, const QString& crashed, bool headerWritten)
{
    const QString connection = QStringLiteral("test-crash");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(source);
        ok = db.open();
        QSqlQuery query(db);
        // A cache this small makes SQLite write changed pages into the file
        // before the commit, as it does with a large save.
        ok = ok && query.exec(QStringLiteral("PRAGMA cache_size = 5"));
        ok = ok && query.exec(QStringLiteral("BEGIN"));
        ok = ok && query.exec(QStringLiteral("PRAGMA user_version = 1"));
        ok = ok && query.exec(QStringLiteral("UPDATE Pub SET keycount = keycount + 1"));
        ok = ok && query.exec(QStringLiteral("CREATE TABLE CrashFiller (x TEXT)"));
        ok = ok && query.exec(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "2000) INSERT INTO CrashFiller SELECT printf('%0400d', i) FROM n"));
        QFile::remove(crashed);
        QFile::remove(crashed + QStringLiteral("-journal"));
        ok = ok && QFile::copy(source, crashed);
        ok = ok &&
             QFile::copy(source + QStringLiteral("-journal"), crashed + QStringLiteral("-journal"));
        ok = query.exec(QStringLiteral("ROLLBACK")) && ok;
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return false;

    QFile journal(crashed + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly) || journal.read(1) == QByteArray(1, '\0'))
        return false; // SQLite would not play it back: no crash state
    if (!headerWritten)
        return true;

    QFile file(crashed);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray header = file.read(100);
    auto* bytes = reinterpret_cast<uchar*>(header.data());
    quint32 pageSize = qFromBigEndian<quint16>(bytes + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 counter = qFromBigEndian<quint32>(bytes + 24) + 1;
    qToBigEndian<quint32>(quint32(file.size() / pageSize) + 40, bytes + 28);
    qToBigEndian<quint32>(counter, bytes + 24);
    qToBigEndian<quint32>(counter, bytes + 92);
    return file.seek(0) && file.write(header) == header.size();
}

// Copies `source` to `crashed` and kills a child process in the middle of a
// large save to the copy: the copy is left with its journal, as a crash
// leaves it.
inline bool killMidSave(const QString& source, const QString& crashed)
{
    QFile::remove(crashed);
    if (!QFile::copy(source, crashed))
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-killed"));
            db.setDatabaseName(crashed);
            QSqlQuery query(db);
            const bool ok =
                db.open() && query.exec(QStringLiteral("PRAGMA cache_size = 5")) &&
                query.exec(QStringLiteral("BEGIN")) &&
                query.exec(QStringLiteral("UPDATE Pub SET keycount = keycount + 1")) &&
                query.exec(QStringLiteral("CREATE TABLE CrashFiller (x TEXT)")) &&
                query.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "2000) INSERT INTO CrashFiller SELECT printf('%0400d', i) FROM n"));
            if (ok)
                ::kill(::getpid(), SIGKILL);
        }
        ::_exit(1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

} // namespace iw::test
