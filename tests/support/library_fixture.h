#pragma once

#include "data/library_database.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace iw::test
{

// Path of the template library built with the program.
inline QString templatePath()
{
    return QStringLiteral(IW_TEMPLATE_PATH);
}

// The SHA-256 of a file's bytes (empty when it cannot be read): shows that a
// file was left exactly as it was.
inline QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A fresh library in a temporary folder, copied from the built template.
class LibraryFixture
{
    // First made, last gone: the library closes before its folder goes.
    QTemporaryDir m_dir;

public:
    LibraryFixture(const QString& fileName = QStringLiteral("test.iwl"))
    {
        m_path = m_dir.filePath(fileName);
        QFile::copy(templatePath(), m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_ok = library.open(m_path, &error);
    }

    bool ok() const { return m_ok; }
    const QString& path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    LibraryDatabase library;
    QString error;

private:
    QString m_path;
    bool m_ok = false;
};

} // namespace iw::test
