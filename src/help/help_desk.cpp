#include "help/help_desk.h"

#include "help/help_box.h"
#include "help/help_topics.h"
#include "help/whats_this_box.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>

namespace iw
{

HelpDesk::HelpDesk(QWidget* window, std::function<QString()> helpFile)
    : QObject(window), m_window(window), m_helpFile(std::move(helpFile))
{
    setObjectName(QStringLiteral("HelpDesk"));
    if (auto* contents = window->findChild<QAction*>(QStringLiteral("mnuContents")))
        connect(contents, &QAction::triggered, this, &HelpDesk::ShowHelpContents);
    if (auto* search = window->findChild<QAction*>(QStringLiteral("mnuHsearch")))
        connect(search, &QAction::triggered, this, &HelpDesk::ShowHelpSearch);
    m_popAll = window->findChild<QMenu*>(QStringLiteral("PopAll"));
    if (m_popAll) {
        // Closed without a choice, the menu forgets its field too; the choice
        // itself is handled first.
        connect(m_popAll, &QMenu::aboutToHide, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { m_whatsThisField = nullptr; }, Qt::QueuedConnection);
        });
    }
    if (auto* whatsThis = window->findChild<QAction*>(QStringLiteral("mnuWThis"))) {
        connect(whatsThis, &QAction::triggered, this, [this] {
            // The field is forgotten once its help is shown.
            if (QWidget* field = m_whatsThisField)
                showWhatsThis(field);
            m_whatsThisField = nullptr;
        });
    }
    // F1 and the right click reach every window of the program here.
    qApp->installEventFilter(this);
}

HelpBox* HelpDesk::helpBox() const
{
    return m_box;
}

WhatsThisBox* HelpDesk::whatsThisBox() const
{
    return m_popup;
}

std::optional<HelpBook> HelpDesk::readBook() const
{
    const QString path = m_helpFile ? m_helpFile() : QString();
    if (path.isEmpty())
        return std::nullopt;
    return HelpBook::read(path);
}

HelpBox* HelpDesk::openBox()
{
    std::optional<HelpBook> book = readBook();
    if (!book)
        return nullptr;
    if (!m_box)
        m_box = new HelpBox(m_window);
    m_box->setBook(std::move(*book));
    // Over a form that holds the program (modal), help comes in front of it
    // and holds it in turn until closed; otherwise it stays open beside the
    // main window while the user works.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != m_box) {
        const Qt::WindowModality wanted = modal ? Qt::ApplicationModal : Qt::NonModal;
        if (m_box->windowModality() != wanted) {
            m_box->hide();
            m_box->setWindowModality(wanted);
        }
    }
    m_box->show();
    m_box->raise();
    m_box->activateWindow();
    return m_box;
}

void HelpDesk::ShowHelpContents()
{
    if (HelpBox* box = openBox())
        box->showContents();
}

void HelpDesk::ShowHelpSearch()
{
    if (HelpBox* box = openBox())
        box->showSearch();
}

void HelpDesk::showHelpTopic(const QString& id)
{
    HelpBox* box = openBox();
    if (!box)
        return;
    box->showContents();
    box->showTopic(id);
}

void HelpDesk::showWhatsThis(QWidget* field)
{
    const QString id = whatsThisTopicOf(field);
    std::optional<HelpBook> book = readBook();
    if (!book || id.isEmpty())
        return;
    const HelpTopicText* topic = book->find(id);
    if (!topic)
        return;
    // The pop-up belongs to the field's window, so that a modal form does
    // not keep it from the keyboard.
    if (m_popup && m_popup->parentWidget() != field->window()) {
        m_popup->close();
        m_popup->deleteLater();
    }
    if (!m_popup || m_popup->parentWidget() != field->window()) {
        m_popup = new WhatsThisBox(field->window());
        connect(m_popup, &WhatsThisBox::topicRequested, this, &HelpDesk::showHelpTopic);
    }
    m_popup->showFor(*topic, field);
}

QString HelpDesk::topicFor(QWidget* focus)
{
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        const QString topic = helpTopicOf(widget);
        if (!topic.isEmpty())
            return topic;
        if (widget->isWindow()) {
            // The focus is on the main window but in no page: the page shown.
            if (auto* tabs = widget->findChild<QTabWidget*>(QStringLiteral("tabMain"))) {
                if (QWidget* page = tabs->currentWidget())
                    return helpTopicOf(page);
            }
            break;
        }
    }
    return {};
}

bool HelpDesk::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier ||
            widget->window()->windowType() == Qt::Popup)
            return false;
        if (!key->isAutoRepeat()) {
            const QString topic = topicFor(widget);
            if (topic.isEmpty())
                ShowHelpContents();
            else
                showHelpTopic(topic);
        }
        return true;
    }
    if (event->type() == QEvent::ContextMenu && m_popAll && !whatsThisTopicOf(widget).isEmpty()) {
        // A right click on a field with a pop-up topic offers "Whats This?".
        m_whatsThisField = widget;
        m_popAll->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

} // namespace iw
