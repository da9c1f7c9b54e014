#pragma once

#include "data/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace iw::test
{

// A Prompter for tests: records every message and answers from queues.
//
// Every question must be scripted: a question asked with nothing queued, or a
// yes/no question whose default button is not the one the script expects,
// fails the running test function at once. A cancelled input box or file
// dialog is scripted as an empty text.
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Inform, Ask, AskText, ChooseFile, ChooseSaveFile };
    struct Message {
        Kind kind;
        QString text;
        QString title;
        MessageIcon icon = MessageIcon::None;
        bool defaultYes = false;
        QString filter;    // ChooseFile and ChooseSaveFile only
        QString startName; // ChooseFile; the suggested name for ChooseSaveFile
        QString folder;    // ChooseSaveFile only
    };

    // One scripted yes/no answer and the default button the question must have.
    struct Answer {
        bool yes;
        bool defaultYes;
    };

    QQueue<Answer> answers; // for ask()
    QQueue<QString> texts;  // for askText()
    QQueue<QString> files;  // for chooseFile() and chooseSaveFile()
    QList<Message> messages;
    QStringList unexpected; // questions asked with nothing queued
    // Runs while a message or a yes/no question is up, to look at the screen
    // as the user sees it then.
    std::function<void(const Message&)> whileShown;

    void inform(const QString& text, const QString& title, MessageIcon icon) override
    {
        messages.append({Kind::Inform, text, title, icon, false, {}, {}, {}});
        if (whileShown)
            whileShown(messages.last());
    }
    bool ask(const QString& text, const QString& title, bool defaultYes, MessageIcon icon) override
    {
        messages.append({Kind::Ask, text, title, icon, defaultYes, {}, {}, {}});
        if (whileShown)
            whileShown(messages.last());
        if (answers.isEmpty())
            return failUnscripted(text, false);
        const Answer answer = answers.dequeue();
        if (answer.defaultYes != defaultYes) {
            const QString why = QStringLiteral("the question \"%1\" has %2 as its default button")
                                    .arg(text, defaultYes ? "Yes" : "No");
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        }
        return answer.yes;
    }
    QString askText(const QString& prompt, const QString& title) override
    {
        messages.append({Kind::AskText, prompt, title, MessageIcon::None, false, {}, {}, {}});
        if (texts.isEmpty())
            return failUnscripted(prompt, QString());
        return texts.dequeue();
    }
    QString chooseFile(const QString& title, const QString& filter,
                       const QString& startName) override
    {
        messages.append(
            {Kind::ChooseFile, QString(), title, MessageIcon::None, false, filter, startName, {}});
        if (files.isEmpty())
            return failUnscripted(title, QString());
        return files.dequeue();
    }

    // Records that the dialog was a save dialog, which asks before a file is
    // replaced: the path scripted is taken as the user's answer to both.
    QString chooseSaveFile(const QString& title, const QString& filter,
                           const QString& suggestedName, const QString& folder) override
    {
        messages.append({Kind::ChooseSaveFile, QString(), title, MessageIcon::None, false, filter,
                         suggestedName, folder});
        if (files.isEmpty())
            return failUnscripted(title, QString());
        return files.dequeue();
    }

    // Queues an answer to the next yes/no question, which must have the given default.
    void answer(bool yes, bool defaultYes) { answers.enqueue({yes, defaultYes}); }

    // Texts of all messages, in order.
    QStringList allTexts() const
    {
        QStringList all;
        for (const Message& m : messages)
            all << m.text;
        return all;
    }

private:
    template <typename T> T failUnscripted(const QString& question, T answer)
    {
        unexpected << question;
        const QString why = QStringLiteral("unscripted question: \"%1\"").arg(question);
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return answer;
    }
};

} // namespace iw::test
