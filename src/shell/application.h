#pragma once

#include <QApplication>

namespace iw
{

class Prompter;

// The program's application object. An action a page or form starts catches
// its own failure (connectAction() in widgets/guarded_action.h); notify(),
// which every event passes, is the last resort for an exception that still
// leaves an event handler: it ends that action with the same message instead
// of ending the program. Transactions roll back as the exception leaves them,
// so the library stays as it was.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    // Where the guard shows its message; nothing is shown while none is set.
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& text);

    Prompter* m_prompter = nullptr;
    bool m_reporting = false;
};

} // namespace iw
