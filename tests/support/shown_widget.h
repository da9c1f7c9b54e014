#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace iw::test
{

// The control `name` inside `root`; a test that names a control the screen
// lacks stops at once rather than failing later on a null pointer.
template <class W = QWidget> W* control(const QWidget* root, const QString& name)
{
    W* widget = root->findChild<W*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// Shows `window` and makes it the active one, as a user's click would.
inline void showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window is not active");
}

} // namespace iw::test
