/*
 * Builds and places the "Whats This?" pop-up: a boxed Qt::Popup frame around a text browser that
 * shows one topic's title and body. showFor fills the browser, sizes the frame to the height the
 * text needs, and puts it under the field on the field's screen. It also records the topic id for
 * shownTopic. A click on a "topic:" link closes the pop-up and passes the link's path out through
 * topicRequested, so the owner can open the full topic.
 */
#include "help/whats_this_box.h"

#include "help/help_book.h"

#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace iw
{

WhatsThisBox::WhatsThisBox(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("WhatsThisBox"));
    // Closing only hides the pop-up, so the same box can be shown again for the next field.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("iw--WhatsThisBox { background: #ffffe1; }"));
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("txtWhatsThis"));
    // The browser follows no link itself; the anchorClicked handler alone decides what a click
    // does.
    m_text->setOpenLinks(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(QStringLiteral("background: #ffffe1;"));
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_text, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Links of any other scheme do nothing.
        if (link.scheme() != QLatin1String("topic"))
            return;
        close();
        emit topicRequested(link.path());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_text);
}

void WhatsThisBox::showFor(const HelpTopicText& topic, QWidget* field)
{
    m_topic = topic.id;
    m_text->setAccessibleName(topic.title);
    m_text->setHtml(QStringLiteral("<p><b>") + topic.title.toHtmlEscaped() +
                    QStringLiteral("</b></p>") + topic.body);
    // As wide as a short paragraph reads well, as high as the text needs: the
    // text is laid out once on its own at that width to learn its height.
    const int width = 340;
    QTextDocument measure;
    measure.setDefaultFont(m_text->font());
    measure.setDocumentMargin(m_text->document()->documentMargin());
    measure.setHtml(m_text->toHtml());
    // Margins and frame come off both sides: with 4-pixel margins and a frame width of 1, the text
    // is measured at 340 - 2 * (4 + 1) = 330.
    measure.setTextWidth(width - 2 * (layout()->contentsMargins().left() + frameWidth()));
    // The measured height gets 12 pixels more and is capped at 400; a longer text scrolls in the
    // browser.
    const int height = std::min(int(std::ceil(measure.size().height())) + 2 * 6, 400);
    resize(width, height);
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (const QScreen* screen = field->screen()) {
        const QRect room = screen->availableGeometry();
        // The left edge stays on the screen and far enough left for the whole width to fit; on a
        // screen narrower than the box, the screen's left edge wins.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width)));
        // When the box would run past the bottom of the screen, it goes above the field instead,
        // but never above the screen's top.
        if (at.y() + height > room.bottom())
            at.setY(std::max(room.top(), field->mapToGlobal(QPoint(0, 0)).y() - height));
    }
    move(at);
    show();
    m_text->setFocus();
}

} // namespace iw
