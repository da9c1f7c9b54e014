#include "shell/info_page.h"

#include "data/db_error.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "library/collection_totals.h"
#include "library/library_info.h"
#include "widgets/guarded_action.h"
#include "widgets/product_picture.h"
#include "widgets/window_helpers.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace iw
{

namespace
{
const QString NotYetAutoUpdated = QStringLiteral("Not Yet AutoUpdated");
}

InfoPage::InfoPage(Session& session, QWidget* parent) : WindowPage(parent), m_session(session)
{
    setHelpTopic(this, HelpTopic::InfoPage);
    auto* banner = new PictureWidget(PictureWidget::Kind::Product, this);
    banner->setObjectName(QStringLiteral("picProduct"));
    auto* emblem = new PictureWidget(PictureWidget::Kind::Calendar, this);
    emblem->setObjectName(QStringLiteral("picCalendar"));
    emblem->setFixedWidth(twipsToPixelsX(2400, this));

    auto* caption = new QLabel(QStringLiteral("Last AutoUpdated"), this);
    caption->setObjectName(QStringLiteral("lblLastAuto"));
    QFont captionFont = caption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.15);
    caption->setFont(captionFont);

    m_lastAuto = new QLabel(NotYetAutoUpdated, this);
    m_lastAuto->setObjectName(QStringLiteral("ClblLastAuto"));
    QFont valueFont = m_lastAuto->font();
    valueFont.setPointSizeF(valueFont.pointSizeF() * 1.5);
    m_lastAuto->setFont(valueFont);

    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addStretch();
    boxLayout->addWidget(caption, 0, Qt::AlignHCenter);
    boxLayout->addWidget(m_lastAuto, 0, Qt::AlignHCenter);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("lblTotals"));
    m_totals->setAlignment(Qt::AlignHCenter);
    boxLayout->addSpacing(m_totals->fontMetrics().height() / 2);
    boxLayout->addWidget(m_totals, 0, Qt::AlignHCenter);
    boxLayout->addStretch();

    auto* lower = new QHBoxLayout;
    lower->addWidget(emblem);
    lower->addWidget(box, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner, 3);
    layout->addLayout(lower, 2);

    m_count.setSingleShot(true);
    connectAction(&m_count, &QTimer::timeout, this, m_session.prompter, &InfoPage::countSome);
}

// The date belongs to the open library, so it follows every change of library.
void InfoPage::libraryChanged()
{
    // Another library's totals are never shown under this one's date.
    m_totals->clear();
    const QString lastUpdated = LastUpdatedOf(m_session.library);
    m_lastAuto->setText(lastUpdated.isEmpty() ? NotYetAutoUpdated : lastUpdated);
    showTotals();
}

// Every change to the collection is made on another page or form, so the
// totals are read each time the page comes into view.
void InfoPage::pageEntered()
{
    showTotals();
}

void InfoPage::showTotals()
{
    // A count under way starts over: what it read may have changed since.
    m_count.stop();
    m_toCount.clear();
    m_counted = 0;
    m_sums = CollectionTotals();
    if (!m_session.library.isOpen()) {
        m_totals->clear();
        return;
    }
    m_toCount = m_session.library.tables();
    m_count.start(0);
}

void InfoPage::countSome()
{
    // Slices short enough that typing and clicks are never held up.
    constexpr qint64 SliceMs = 15;
    QElapsedTimer slice;
    slice.start();
    try {
        const QSqlDatabase db = m_session.library.database();
        while (m_counted < m_toCount.size() && slice.elapsed() < SliceMs)
            AddTotalsOfTable(db, m_toCount.at(m_counted++), m_sums);
    } catch (const DbError&) {
        // A library found damaged behind its opening is closed when the
        // check ends; until then it shows no totals.
        m_toCount.clear();
        m_totals->clear();
        return;
    }
    if (m_counted < m_toCount.size()) {
        m_count.start(0);
        return;
    }
    m_toCount.clear();
    m_totals->setText(CollectionTotalsText(m_sums));
}

bool InfoPage::countingTotals() const
{
    return m_count.isActive();
}

} // namespace iw
