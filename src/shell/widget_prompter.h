#pragma once

#include "data/prompter.h"

#include <QPointer>
#include <QWidget>

namespace iw
{

// The Prompter of the running program: modal message boxes, input boxes and
// file dialogs over the active window. A box given no title shows the
// application title "Inkwarden".
class WidgetPrompter : public Prompter
{
public:
    explicit WidgetPrompter(QWidget* owner = nullptr);
    void setOwner(QWidget* owner);

    void inform(const QString& text, const QString& title, MessageIcon icon) override;
    bool ask(const QString& text, const QString& title, bool defaultYes, MessageIcon icon) override;
    QString askText(const QString& prompt, const QString& title) override;
    // `startName` may name a folder to start in.
    QString chooseFile(const QString& title, const QString& filter,
                       const QString& startName) override;

private:
    QWidget* owner() const;

    QPointer<QWidget> m_owner;
};

} // namespace iw
