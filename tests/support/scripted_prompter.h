#pragma once

#include "data/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace iw::test
{

// A Prompter for tests: records every message and answers from queues. An
// unexpected question (empty queue) is recorded too, so a test can fail on it.
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Inform, Ask, AskText, ChooseFile };
    struct Message {
        Kind kind;
        QString text;
        QString title;
        MessageIcon icon = MessageIcon::None;
        bool defaultYes = false;
        QString filter; // ChooseFile only
    };

    QQueue<bool> answers;  // for ask()
    QQueue<QString> texts; // for askText()
    QQueue<QString> files; // for chooseFile()
    QList<Message> messages;
    QStringList unexpected; // questions asked with nothing queued

    void inform(const QString& text, const QString& title, MessageIcon icon) override
    {
        messages.append({Kind::Inform, text, title, icon, false, {}});
    }
    bool ask(const QString& text, const QString& title, bool defaultYes, MessageIcon icon) override
    {
        messages.append({Kind::Ask, text, title, icon, defaultYes, {}});
        if (answers.isEmpty()) {
            unexpected << text;
            return false;
        }
        return answers.dequeue();
    }
    QString askText(const QString& prompt, const QString& title) override
    {
        messages.append({Kind::AskText, prompt, title, MessageIcon::None, false, {}});
        if (texts.isEmpty()) {
            unexpected << prompt;
            return {};
        }
        return texts.dequeue();
    }
    QString chooseFile(const QString& title, const QString& filter,
                       const QString& startName) override
    {
        Q_UNUSED(startName);
        messages.append({Kind::ChooseFile, QString(), title, MessageIcon::None, false, filter});
        if (files.isEmpty()) {
            unexpected << title;
            return {};
        }
        return files.dequeue();
    }

    // Texts of all messages, in order.
    QStringList allTexts() const
    {
        QStringList all;
        for (const Message& m : messages)
            all << m.text;
        return all;
    }
};

} // namespace iw::test
