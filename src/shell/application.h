#pragma once

#include <QApplication>

namespace iw
{

class Prompter;

// The program's application object. Every event the program handles passes
// through notify(), which makes it the one guard around every action a page
// or form starts (a click, a key, a menu item): a failed statement or any
// other exception ends that action with a message instead of ending the
// program. Transactions roll back as the exception leaves them, so the
// library stays as it was.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    // Where the guard shows its message; nothing is shown while none is set.
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The message for an action that failed with `error`.
    static QString failureText(const std::exception& error);

private:
    void report(const QString& text);

    Prompter* m_prompter = nullptr;
    bool m_reporting = false;
};

} // namespace iw
