#pragma once

#include "support/immutable.h"
#include "support/library_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

namespace iw::test
{

// A program folder holding a copy of the template, a second folder for
// libraries kept elsewhere, and a settings file of the test's own.
class ShellFolders
{
public:
    ShellFolders()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("program"));
        QDir(m_root.path()).mkpath(QStringLiteral("elsewhere"));
        QFile::copy(templatePath(), QDir(program()).filePath(QStringLiteral("st007.ace")));
    }

    QString program() const { return m_root.filePath(QStringLiteral("program")); }
    QString elsewhere() const { return m_root.filePath(QStringLiteral("elsewhere")); }
    QString settingsFile() const { return m_root.filePath(QStringLiteral("settings.ini")); }
    QString inProgram(const QString& name) const { return QDir(program()).filePath(name); }
    QString inElsewhere(const QString& name) const { return QDir(elsewhere()).filePath(name); }

    // A fresh library copied from the template.
    static QString makeLibrary(const QString& path)
    {
        QFile::copy(templatePath(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private:
    QTemporaryDir m_root;
};

inline const QStringList& settingKeys()
{
    static const QStringList keys = {"LibAmount", "LastLib", "Lib1", "Lib2",
                                     "Lib3",      "Lib4",    "Lib5", "FilePath"};
    return keys;
}

// Every key the library operations keep, as the store holds them now.
inline QMap<QString, QString> settingsSnapshot(QSettings& settings)
{
    settings.sync();
    QMap<QString, QString> values;
    for (const QString& key : settingKeys())
        values.insert(key, settings.value(QStringLiteral("Inkwarden/") + key).toString());
    return values;
}

inline void writeSettings(QSettings& settings, const QMap<QString, QString>& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(QStringLiteral("Inkwarden/") + it.key(), it.value());
    settings.sync();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on a library file through a connection of the test's own.
inline bool runOn(const QString& path, const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-direct"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString& sql : statements)
            ok = ok && query.exec(sql);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-direct"));
    return ok;
}

// The first value a query on a library file gives, as text.
inline QString firstValue(const QString& path, const QString& sql)
{
    QString value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-direct"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-direct"));
    return value;
}

} // namespace iw::test
