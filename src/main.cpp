/*
 * Starts the program. It sets the application's names and icon, then shows a splash window while
 * the settings store, the widget prompter and the main window are set up. It then loads the
 * library named by the first command-line argument, if there is one, and runs the event loop. An
 * exception thrown during start-up is shown through the prompter and ends the program with 1.
 */
#include "library/library_files.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/splash_box.h"
#include "shell/widget_prompter.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"

#include <QIcon>
#include <QSettings>

#include <exception>

int main(int argc, char** argv)
{
    iw::Application app(argc, argv);
    // Names the user's data folder; the window captions never show it.
    QCoreApplication::setOrganizationName(QString::fromLatin1(iw::SettingsOrganisation));
    QCoreApplication::setApplicationName(QStringLiteral("Inkwarden"));
    QGuiApplication::setDesktopFileName(QStringLiteral("inkwarden"));
    QIcon icon(QStringLiteral(":/icons/inkwarden.svg"));
    for (const char* size : {"32", "64", "256"})
        icon.addFile(QStringLiteral(":/icons/inkwarden-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
    // "inkwarden <library>": the library to open, as a double-click on one gives it.
    const QStringList arguments = QCoreApplication::arguments();
    // Arguments after the first are ignored, and with none the empty text is passed to load.
    const QString givenLibrary = arguments.size() > 1 ? arguments.at(1) : QString();

    iw::SplashWindow splash;
    iw::CentreForm(&splash);
    splash.show();
    splash.repaint();
    // Handles pending events so the splash window is drawn before the main window is built.
    QCoreApplication::processEvents();

    // The store is opened under organisation and application both "Burlstone", not under the
    // "Inkwarden" application name set above.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromLatin1(iw::SettingsOrganisation),
                       QString::fromLatin1(iw::SettingsApplication));
    iw::WidgetPrompter prompter;
    prompter.setSettings(&settings);
    app.setPrompter(&prompter);
    try {
        iw::MainWindow window(prompter, settings, QCoreApplication::applicationDirPath());
        prompter.setOwner(&window);
        window.load(givenLibrary);
        window.show();
        splash.close();
        return app.exec();
    } catch (const std::exception& error) {
        // A failure during start-up, before the event loop's guard is there.
        splash.close();
        prompter.inform(iw::failureText(error), iw::BoxTitle::Error,
                        iw::MessageIcon::Critical);
        return 1;
    }
}
