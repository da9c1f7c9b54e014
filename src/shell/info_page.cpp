#include "shell/info_page.h"

#include "data/session.h"
#include "help/help_topics.h"
#include "library/collection_totals.h"
#include "library/library_info.h"
#include "widgets/product_picture.h"
#include "widgets/window_helpers.h"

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

InfoPage::InfoPage(Session& session, QWidget* parent)
    : WindowPage(parent), m_session(session),
      m_count(TablesPerRead, [this](const QStringList& some) {
          AddTotalsOfTables(m_session.library.database(), some, m_sums);
      })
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

    connect(&m_count, &SlicedTables::finished, this,
            [this] { m_totals->setText(CollectionTotalsText(m_sums)); });
    // A library found damaged behind its opening is closed when the check
    // ends; until then it shows no totals.
    connect(&m_count, &SlicedTables::failed, m_totals, &QLabel::clear);
}

// The date belongs to the open library, so it follows every change of library.
void InfoPage::libraryChanged()
{
    // Another library's totals are never shown under this one's date.
    m_totals->clear();
    const QString lastUpdated = LastUpdatedOf(m_session.library);
    m_lastAuto->setText(lastUpdated.isEmpty() ? NotYetAutoUpdated : lastUpdated);
    // Counted only where they are looked at: entering the page counts them.
    if (isPageShown())
        showTotals();
    else
        m_count.cancel();
}

// Every change to the collection is made on another page or form, so the
// totals are read each time the page comes into view.
void InfoPage::pageEntered()
{
    showTotals();
}

// Counted again when the page comes back into view: a count for a page out
// of sight would only take slices from what the user does meanwhile.
void InfoPage::pageLeft()
{
    m_count.cancel();
}

void InfoPage::showTotals()
{
    // A count under way starts over: what it read may have changed since.
    m_count.cancel();
    m_sums = CollectionTotals();
    if (!m_session.library.isOpen()) {
        m_totals->clear();
        return;
    }
    m_count.start(m_session.library.tables());
}

bool InfoPage::countingTotals() const
{
    return m_count.running();
}

} // namespace iw
