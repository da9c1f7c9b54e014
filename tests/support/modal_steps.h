#pragma once

#include <QApplication>
#include <QDialog>
#include <QQueue>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace iw::test
{

// Answers the real modal boxes of the program as a person would, one step
// per box, in the order they come up. A step waits until a box of its class
// is the active modal window; what it does there may open the next box
// (a file dialog's Enter opening its question), whose step is already
// waiting by then. Destroying the steps stops any that were not taken.
class ModalSteps : public QObject
{
public:
    ModalSteps() { waitForNext(); }

    template <class Box> ModalSteps& then(std::function<void(Box*)> act)
    {
        m_steps.enqueue({QString::fromLatin1(Box::staticMetaObject.className()),
                         [](QWidget* box) { return qobject_cast<Box*>(box) != nullptr; },
                         [act](QWidget* box) { act(qobject_cast<Box*>(box)); }});
        return *this;
    }

    // Lets the program run until every step was taken and no box is left
    // open (a button's Alt+letter clicks it a moment after the key); false
    // when that does not come.
    bool finish()
    {
        constexpr int LongWhileMs = 60000;
        return QTest::qWaitFor(
            [this] { return m_steps.isEmpty() && !QApplication::activeModalWidget(); },
            LongWhileMs);
    }

    // The boxes that steps were still waiting for.
    QStringList left() const
    {
        QStringList names;
        for (const Step& step : m_steps)
            names << step.name;
        return names;
    }
    // Boxes that no step answered, closed so that the test goes on.
    QStringList unexpected;

private:
    struct Step {
        QString name;
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    void waitForNext()
    {
        QTimer::singleShot(5, this, [this] { poll(); });
    }

    void poll()
    {
        QWidget* box = QApplication::activeModalWidget();
        const bool shown = box && box->isVisible();
        if (shown && !m_steps.isEmpty() && m_steps.head().matches(box)) {
            m_waited = 0;
            const Step step = m_steps.dequeue();
            waitForNext();
            step.act(box);
            return;
        }
        // A box no step expects, or one a step left open, would wait for an
        // answer for ever: after a long while it is closed and named, so that
        // the test fails instead of hanging.
        constexpr int Patience = 4000;
        if (!shown) {
            m_waited = 0;
        } else if (++m_waited > Patience) {
            unexpected << QString::fromLatin1(box->metaObject()->className()) + ": " +
                              box->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
            else
                box->close();
            m_waited = 0;
        }
        waitForNext();
    }

    QQueue<Step> m_steps;
    int m_waited = 0;
};

} // namespace iw::test
