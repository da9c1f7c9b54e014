#include "shell/widget_prompter.h"

#include "widgets/busy_cursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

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

} // namespace

WidgetPrompter::WidgetPrompter(QWidget* owner) : m_owner(owner) {}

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
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.first());
        // A typed name without extension gets the first filter's one.
        static const QRegularExpression single(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
        const QRegularExpressionMatch match = single.match(filters.first());
        if (match.hasMatch())
            dialog.setDefaultSuffix(match.captured(1));
    }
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

} // namespace iw
