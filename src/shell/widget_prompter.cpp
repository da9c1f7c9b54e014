#include "shell/widget_prompter.h"

#include "library/library_files.h"
#include "widgets/busy_cursor.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>

namespace iw
{

namespace
{

QString titleOrApplication(const QString& title)
{
    return title.isEmpty() ? BoxTitle::App : title;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The one extension a filter such as "PDF files (*.pdf)" names; empty for
// "All Files (*)" and filters of several patterns.
QString filterSuffix(const QString& filter)
{
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
    const QRegularExpressionMatch match = single.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

void setFilters(QFileDialog& dialog, const QString& filter)
{
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    if (filters.isEmpty())
        return;
    dialog.selectNameFilter(filters.first());
    // A typed name without extension gets the first filter's one.
    const QString suffix = filterSuffix(filters.first());
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
}

bool isFolder(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isAbsolute() && info.isDir();
}

// Libraries and the files written for other programs (reports, exports) are
// kept in different places, so each remembers the folder last saved into.
QString saveFolderKey(const QString& suffix)
{
    const bool library = suffix.compare(QLatin1String("iwl"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("%1/%2").arg(QLatin1String(SettingsGroup),
                                       library ? QStringLiteral("LibrarySaveFolder")
                                               : QStringLiteral("SaveFolder"));
}

} // namespace

WidgetPrompter::WidgetPrompter(QWidget* owner) : m_owner(owner) {}

void WidgetPrompter::setSettings(QSettings* settings)
{
    m_settings = settings;
}

QString WidgetPrompter::lastSaveFolder(const QString& key) const
{
    if (m_settings)
        return m_settings->value(key).toString();
    return m_saveFolders.value(key);
}

void WidgetPrompter::rememberSaveFolder(const QString& key, const QString& folder)
{
    if (m_settings)
        m_settings->setValue(key, folder);
    else
        m_saveFolders.insert(key, folder);
}

void WidgetPrompter::setOwner(QWidget* owner)
{
    m_owner = owner;
}

QWidget* WidgetPrompter::owner() const
{
    if (m_owner && m_owner->isVisible())
        return m_owner;
    return QApplication::activeWindow();
}

void WidgetPrompter::inform(const QString& text, const QString& title, MessageIcon icon)
{
    // A box may come up in the middle of long work under the busy pointer;
    // while it waits for the user it shows the normal one.
    const PointerGuard pointer(Qt::ArrowCursor);
    QMessageBox box(boxIcon(icon), titleOrApplication(title), text, QMessageBox::Ok, owner());
    box.exec();
}

bool WidgetPrompter::ask(const QString& text, const QString& title, bool defaultYes,
                         MessageIcon icon)
{
    const PointerGuard pointer(Qt::ArrowCursor);
    QMessageBox box(boxIcon(icon), titleOrApplication(title), text,
                    QMessageBox::Yes | QMessageBox::No, owner());
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString WidgetPrompter::askText(const QString& prompt, const QString& title)
{
    const PointerGuard pointer(Qt::ArrowCursor);
    QInputDialog dialog(owner());
    dialog.setWindowTitle(titleOrApplication(title));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    // Long prompts wrap, as an input box's do, instead of widening the box.
    if (auto* label = dialog.findChild<QLabel*>())
        label->setWordWrap(true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

QString WidgetPrompter::chooseFile(const QString& title, const QString& filter,
                                   const QString& startName)
{
    const PointerGuard pointer(Qt::ArrowCursor);
    QFileDialog dialog(owner(), titleOrApplication(title));
    dialog.setObjectName(QStringLiteral("CD1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Also takes the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    setFilters(dialog, filter);
    if (!startName.isEmpty()) {
        if (QFileInfo(startName).isDir())
            dialog.setDirectory(startName);
        else
            dialog.selectFile(startName);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString WidgetPrompter::chooseSaveFile(const QString& title, const QString& filter,
                                       const QString& suggestedName, const QString& folder)
{
    const PointerGuard pointer(Qt::ArrowCursor);
    const QString key = saveFolderKey(filterSuffix(filter.section(QStringLiteral(";;"), 0, 0)));
    const QFileInfo suggested(suggestedName);
    QString start = QDir::homePath();
    if (suggested.isAbsolute() && isFolder(suggested.absolutePath()))
        start = suggested.absolutePath();
    else if (isFolder(lastSaveFolder(key)))
        start = lastSaveFolder(key);
    else if (isFolder(folder))
        start = folder;

    QFileDialog dialog(owner(), titleOrApplication(title));
    dialog.setObjectName(QStringLiteral("CD1"));
    // A save dialog asks before it replaces a file.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    setFilters(dialog, filter);
    dialog.setDirectory(start);
    if (!suggested.fileName().isEmpty())
        dialog.selectFile(QDir(start).filePath(suggested.fileName()));
    while (dialog.exec() == QDialog::Accepted) {
        QString path = dialog.selectedFiles().value(0);
        if (path.isEmpty())
            continue;
        // The dialog adds the extension only to a name without a dot and
        // asked about the name as it was; a name that takes the chosen type's
        // extension only now is asked about here.
        const QString suffix = filterSuffix(dialog.selectedNameFilter());
        if (!suffix.isEmpty() && !path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) {
            path += QLatin1Char('.') + suffix;
            if (QFileInfo::exists(path) &&
                !ask(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                         .arg(QFileInfo(path).fileName()),
                     dialog.windowTitle(), false, MessageIcon::Warning))
                continue;
        }
        rememberSaveFolder(key, QFileInfo(path).absolutePath());
        return path;
    }
    return {};
}

} // namespace iw
