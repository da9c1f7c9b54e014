/*
 * Shows a HelpBook in a dialog, with a Contents list and a keyword Search page beside a topic
 * pane. Both lists keep each topic's id on their items, so clicks, Display, Enter and topic links
 * all end in showTopic. showTopic renders the topic, keeps the Contents selection in step and
 * records the topic left in m_history for Back. Until setBook is called the book has no topics,
 * and the show methods display none.
 */
#include "help/help_box.h"

#include "help/help_topics.h"
#include "widgets/window_helpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// The role under which list items keep their topic id, read back when an item is opened.
constexpr int TopicRole = Qt::UserRole;

// Set once on the browser's document, so every topic passed to setHtml later takes these styles.
const QString TopicStyle =
    QStringLiteral("h2 { color: #000080; } "
                   "table { border-collapse: collapse; } "
                   "td, th { border: 1px solid #a0a0a0; padding: 3px; vertical-align: top; } "
                   "th { background: #e8e8e8; }");

QPushButton* helpButton(const QString& caption, const QString& name, const QString& accessible)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setAutoDefault(true); // Enter on the focused button presses it
    return button;
}

} // namespace

HelpBox::HelpBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpBox"));
    setWindowTitle(QStringLiteral("Inkwarden Help"));
    setAccessibleName(QStringLiteral("Inkwarden Help"));
    setHelpTopic(this, HelpTopic::UsingHelp);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabHelp"));
    m_tabs->setAccessibleName(QStringLiteral("Contents and Search"));

    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("lstHelpContents"));
    m_contents->setAccessibleName(QStringLiteral("Contents"));
    // Filtering these three widgets lets Enter open topics and lets the arrows move through the
    // keywords from the search field.
    m_contents->installEventFilter(this);
    m_contents->setWordWrap(true);
    m_contents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The Contents opens a topic on a single click, while the keyword list needs a double click.
    connect(m_contents, &QListWidget::itemClicked, this, [this] { displayChosen(); });
    m_tabs->addTab(m_contents, QStringLiteral("&Contents"));

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchLabel = new QLabel(QStringLiteral("&Type the first letters of the word you want:"));
    searchLabel->setWordWrap(true);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("txtHelpSearch"));
    m_search->setAccessibleName(QStringLiteral("Word to look for"));
    m_search->installEventFilter(this);
    searchLabel->setBuddy(m_search);
    auto* indexLabel = new QLabel(QStringLiteral("&Keywords"));
    m_index = new QListWidget;
    m_index->setObjectName(QStringLiteral("lstHelpIndex"));
    m_index->setAccessibleName(QStringLiteral("Keywords"));
    m_index->installEventFilter(this);
    indexLabel->setBuddy(m_index);
    connect(m_index, &QListWidget::itemDoubleClicked, this, [this] { displayChosen(); });
    // Each change to the search text rebuilds the keyword list through HelpBook::search.
    connect(m_search, &QLineEdit::textChanged, this, &HelpBox::searchFor);
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(m_search);
    searchLayout->addWidget(indexLabel);
    searchLayout->addWidget(m_index, 1);
    m_tabs->addTab(searchPage, QStringLiteral("&Search"));

    m_topic = new QTextBrowser;
    m_topic->setObjectName(QStringLiteral("txtHelpTopic"));
    m_topic->setAccessibleName(QStringLiteral("Topic"));
    // Since the browser does not follow links itself, every click arrives at openLink.
    m_topic->setOpenLinks(false);
    m_topic->document()->setDefaultStyleSheet(TopicStyle);
    connect(m_topic, &QTextBrowser::anchorClicked, this, &HelpBox::openLink);

    m_display = helpButton(QStringLiteral("&Display"), QStringLiteral("btnHelpDisplay"),
                           QStringLiteral("Display the chosen topic"));
    m_back = helpButton(QStringLiteral("&Back"), QStringLiteral("btnHelpBack"),
                        QStringLiteral("Back to the topic before"));
    m_close = helpButton(QStringLiteral("C&lose"), QStringLiteral("btnHelpClose"),
                         QStringLiteral("Close help"));
    // Back is enabled only while m_history holds a topic.
    m_back->setEnabled(false);
    connect(m_display, &QPushButton::clicked, this, &HelpBox::displayChosen);
    connect(m_back, &QPushButton::clicked, this, &HelpBox::back);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    auto* panes = new QHBoxLayout;
    panes->addWidget(m_tabs, 3);
    panes->addWidget(m_topic, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_display);
    buttons->addWidget(m_back);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    setTabOrder(m_tabs, m_contents);
    setTabOrder(m_contents, m_search);
    setTabOrder(m_search, m_index);
    setTabOrder(m_index, m_topic);
    setTabOrder(m_topic, m_display);
    setTabOrder(m_display, m_back);
    setTabOrder(m_back, m_close);
    resizeWithinScreen(this, {880, 560});
}

void HelpBox::setBook(HelpBook book)
{
    m_book = std::move(book);
    // Clearing the history and the current topic keeps Back from naming a topic of the old book.
    // The search is run again with the text already typed.
    m_history.clear();
    m_back->setEnabled(false);
    m_current.clear();
    fillContents();
    searchFor(m_search->text());
}

void HelpBox::fillContents()
{
    m_contents->clear();
    for (const HelpTopicText* topic : m_book.contents()) {
        auto* item = new QListWidgetItem(topic->title, m_contents);
        item->setData(TopicRole, topic->id);
    }
}

void HelpBox::searchFor(const QString& typed)
{
    m_index->clear();
    for (const HelpIndexEntry& entry : m_book.search(typed)) {
        auto* item = new QListWidgetItem(entry.shown, m_index);
        item->setData(TopicRole, entry.topicId);
    }
    // Choosing row 0 lets Enter or Display open the best match at once, since matches that begin
    // with the text come first.
    if (m_index->count() > 0)
        m_index->setCurrentRow(0);
}

void HelpBox::showContents()
{
    m_tabs->setCurrentIndex(0);
    const QList<const HelpTopicText*> listed = m_book.contents();
    // Guards a book with no Contents topics, as before setBook. A book that parse returns always
    // has one.
    if (!listed.isEmpty())
        showTopic(listed.first()->id);
    m_contents->setFocus();
}

void HelpBox::showSearch()
{
    m_tabs->setCurrentIndex(1);
    m_search->clear();
    searchFor(QString());
    m_search->setFocus();
}

bool HelpBox::showTopic(const QString& id)
{
    const HelpTopicText* topic = m_book.find(id);
    if (!topic)
        return false;
    // A topic is pushed only when one is shown and differs. Showing welcome, then pages, then
    // pages again leaves the history as [welcome].
    if (!m_current.isEmpty() && m_current != id) {
        m_history << m_current;
        m_back->setEnabled(true);
    }
    m_current = id;
    m_topic->setHtml(QStringLiteral("<h2>") + topic->title.toHtmlEscaped() +
                     QStringLiteral("</h2>") + topic->body);
    // A @popup topic has no row in the Contents, so the selection stays where it was.
    for (int row = 0; row < m_contents->count(); ++row) {
        if (m_contents->item(row)->data(TopicRole).toString() == id) {
            m_contents->setCurrentRow(row);
            break;
        }
    }
    return true;
}

void HelpBox::displayChosen()
{
    // Tab 0 is the Contents; any other tab uses the keyword list.
    QListWidget* list = m_tabs->currentIndex() == 0 ? m_contents : m_index;
    if (QListWidgetItem* item = list->currentItem())
        showTopic(item->data(TopicRole).toString());
}

void HelpBox::openLink(const QUrl& link)
{
    // For "topic:pages", QUrl gives the scheme "topic" and the path "pages". An id the book lacks
    // changes nothing, and other schemes are ignored.
    if (link.scheme() == QLatin1String("topic"))
        showTopic(link.path());
}

void HelpBox::back()
{
    if (m_history.isEmpty())
        return;
    const QString previous = m_history.takeLast();
    // From pages with the history [welcome], Back shows welcome and empties the history, which
    // disables Back again.
    m_current.clear(); // going back adds nothing to the history
    showTopic(previous);
    m_back->setEnabled(!m_history.isEmpty());
}

bool HelpBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == m_contents || watched == m_index || watched == m_search)) {
        // Enter opens the chosen topic; it must not reach the dialog's buttons.
        if (watched == m_contents) {
            if (QListWidgetItem* item = m_contents->currentItem())
                showTopic(item->data(TopicRole).toString());
        } else if (QListWidgetItem* item = m_index->currentItem()) {
            showTopic(item->data(TopicRole).toString());
        }
        return true;
    }
    // The arrows in the search field walk the keywords it found.
    if (watched == m_search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
        m_index->count() > 0) {
        const int step = key->key() == Qt::Key_Down ? 1 : -1;
        // The clamp keeps the row inside the list. With no current row (-1), Down and Up both
        // choose row 0, and at the last row Down stays there.
        m_index->setCurrentRow(std::clamp(m_index->currentRow() + step, 0, m_index->count() - 1));
        return true;
    }
    // Other keys go on to the normal handling, so typing still reaches the fields.
    return QDialog::eventFilter(watched, event);
}

} // namespace iw
