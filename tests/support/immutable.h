#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace iw::test
{

// Makes a file or folder unchangeable even for root, for as long as it lives.
class Immutable
{
public:
    explicit Immutable(const QString& path) : m_path(path)
    {
        m_ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~Immutable()
    {
        if (m_ok)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

} // namespace iw::test
