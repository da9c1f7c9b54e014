#pragma once

#include "data/prompter.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QSettings;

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
    // The user's settings, where the folder last saved into is kept from one
    // start to the next; without them it is kept while the program runs.
    void setSettings(QSettings* settings);

    void inform(const QString& text, const QString& title, MessageIcon icon) override;
    bool ask(const QString& text, const QString& title, bool defaultYes, MessageIcon icon) override;
    QString askText(const QString& prompt, const QString& title) override;
    // `startName` may name a folder to start in.
    QString chooseFile(const QString& title, const QString& filter,
                       const QString& startName) override;
    // New libraries and the other files saved (reports, exports) each
    // remember the folder they were last saved into.
    QString chooseSaveFile(const QString& title, const QString& filter,
                           const QString& suggestedName, const QString& folder) override;

private:
    QWidget* owner() const;
    QString lastSaveFolder(const QString& key) const;
    void rememberSaveFolder(const QString& key, const QString& folder);

    QPointer<QWidget> m_owner;
    QSettings* m_settings = nullptr;
    QHash<QString, QString> m_saveFolders; // kept here when there are no settings
};

} // namespace iw
