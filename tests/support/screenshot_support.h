#pragma once

// For the tools that save pictures of windows for a person to look at.

#include <QDir>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <optional>

namespace iw::test
{

// Waits until `widget` is on the screen and has had time to paint.
inline void waitShown(QWidget* widget)
{
    if (!QTest::qWaitForWindowExposed(widget))
        qWarning("%s was not shown", qPrintable(widget->objectName()));
    QTest::qWait(300);
}

// The folder named as the tool's one argument, made when missing; nothing,
// after a usage line, when none is named. Never the user's own settings.
inline std::optional<QDir> screenshotFolder(int argc, char** argv)
{
    if (argc < 2) {
        qWarning("usage: %s <folder>", argc > 0 ? argv[0] : "screenshots");
        return std::nullopt;
    }
    QStandardPaths::setTestModeEnabled(true);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    return out;
}

// What ends a picture's name at this scale: "_x1", or "_x2" under
// QT_SCALE_FACTOR=2 (with '-' as the separator, "-x2").
inline QString scaleSuffix(QChar separator = QLatin1Char('_'))
{
    const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
    return separator + QStringLiteral("x") + (factor.isEmpty() ? QStringLiteral("1") : factor);
}

} // namespace iw::test
