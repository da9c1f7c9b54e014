/*
 * Builds and drives the modal price-update dialog: the update-file field with Browse, a progress
 * gauge, the month of the last update and two report buttons. Start backs up a writable library,
 * then runs RunPriceUpdate with a callback that moves the gauge, handles pending events and says
 * whether Cancel was asked for. The flags m_running, m_cancelRequested and m_closing are shared by
 * start and the Exit and close paths. Closing during a run therefore only requests cancellation,
 * and the form closes once start returns. Browse stores the chosen file through the
 * LastAutoSetting callbacks.
 */
#include "priceupdate/auto_update_form.h"

#include "backup/library_backup.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "library/library_info.h"
#include "priceupdate/price_update.h"
#include "widgets/busy_cursor.h"
#include "widgets/field_keys.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace iw
{

namespace
{

// setRunning swaps the one Exit/Cancel button between these two captions.
const QString ExitCaption = QStringLiteral("&Exit");
const QString CancelCaption = QStringLiteral("&Cancel");

// The button has no parent until a layout places it in the dialog, which then owns it.
QPushButton* makeButton(const QString& name, const QString& caption, const QString& help)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setToolTip(help);
    // Enter moves on from a field; on a button it presses that button alone.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The last update's month is read once here. The label then shows what the library held when the
// form opened, until a completed run replaces it.
AutoUpdate::AutoUpdate(Session& session, LastAutoSetting lastAuto, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_session(session), m_lastAuto(std::move(lastAuto))
{
    setObjectName(QStringLiteral("AutoUpdate"));
    setHelpTopic(this, HelpTopic::PriceUpdate);
    setWindowTitle(QStringLiteral("Inkwarden AutoUpdate Engine"));
    setModal(true);

    auto* fileLabel = new QLabel(QStringLiteral("Update File"));
    fileLabel->setObjectName(QStringLiteral("Label2"));
    AtxtPath = new QLineEdit;
    AtxtPath->setObjectName(QStringLiteral("AtxtPath"));
    AtxtPath->setToolTip(QStringLiteral("Path to the AutoUpdate file.  (Month.cbo)"));
    // Widths are given in twips and converted for this widget's screen.
    AtxtPath->setMinimumWidth(twipsToPixelsX(4200, this));
    fileLabel->setBuddy(AtxtPath);
    AbtnBrowse = makeButton(QStringLiteral("AbtnBrowse"), QStringLiteral("&Browse"),
                            QStringLiteral("Find AutoUpdate File"));

    auto* gaugeLabel = new QLabel(QStringLiteral("Collection Updating Progress"));
    gaugeLabel->setObjectName(QStringLiteral("Label3"));
    Agauge = new QProgressBar;
    Agauge->setObjectName(QStringLiteral("Agauge"));
    // A range of 0..1 at value 0 shows an empty gauge until the first progress call sets the real
    // range.
    Agauge->setRange(0, 1);
    Agauge->setValue(0);
    Agauge->setTextVisible(false);

    auto* lastLabel = new QLabel(QStringLiteral("Last AutoUpdated"));
    lastLabel->setObjectName(QStringLiteral("Label1"));
    lblLastUpdated = new QLabel(QStringLiteral("None"));
    lblLastUpdated->setObjectName(QStringLiteral("Label0"));
    lblLastUpdated->setToolTip(QStringLiteral("Month/Year of last AutoUpdate"));
    lblLastUpdated->setFrameShape(QFrame::Panel);
    lblLastUpdated->setFrameShadow(QFrame::Sunken);
    lblLastUpdated->setAlignment(Qt::AlignCenter);
    lblLastUpdated->setMinimumWidth(twipsToPixelsX(1200, this));

    AbtnStart = makeButton(QStringLiteral("AbtnStart"), QStringLiteral("&Start"), {});
    AbtnCancel = makeButton(QStringLiteral("AbtnCancel"), ExitCaption, {});
    AbtnAutoReport[0] =
        makeButton(QStringLiteral("AbtnAutoReport0"), QStringLiteral("&Price Change Report"),
                   QStringLiteral("Repot on all Series Issues that had changed value."));
    AbtnAutoReport[1] =
        makeButton(QStringLiteral("AbtnAutoReport1"), QStringLiteral("&No Match Report"),
                   QStringLiteral("Report of all Series Issues that did not match or not found."));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(AtxtPath, 1);
    fileRow->addWidget(AbtnBrowse);

    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(lastLabel);
    lastRow->addWidget(lblLastUpdated);
    lastRow->addStretch();
    lastRow->addWidget(AbtnAutoReport[0]);
    lastRow->addWidget(AbtnAutoReport[1]);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AbtnStart);
    buttons->addWidget(AbtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addSpacing(6);
    layout->addWidget(gaugeLabel);
    layout->addWidget(Agauge);
    layout->addSpacing(6);
    layout->addLayout(lastRow);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // A fixed border: the form keeps the size its controls need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectAction(AbtnBrowse, &QPushButton::clicked, this, m_session.prompter, &AutoUpdate::browse);
    connectAction(AbtnStart, &QPushButton::clicked, this, m_session.prompter, &AutoUpdate::start);
    // Exit during a run only raises the flag, and the progress callback sees it at its next call
    // and stops the run.
    connectAction(AbtnCancel, &QPushButton::clicked, this, m_session.prompter, [this] {
        if (m_running)
            m_cancelRequested = true;
        else
            exitForm();
    });
    // Button 0 opens the price-change report and button 1 the no-match report, each through
    // m_shower.
    for (int i = 0; i < 2; ++i) {
        const auto report = i == 0 ? PriceUpdateReport::PriceChange : PriceUpdateReport::NoMatch;
        connectAction(AbtnAutoReport[i], &QPushButton::clicked, this, m_session.prompter,
                      [this, report] { OpenPriceUpdateReport(m_session, report, m_shower, this); });
    }

    // The month of the last update; "None" while there is none.
    const QString lastUpdated = LastUpdatedOf(m_session.library);
    if (!lastUpdated.isEmpty())
        lblLastUpdated->setText(lastUpdated);
}

void AutoUpdate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The form is centred on its first show only, so a place the user moves it to is kept when it
    // is shown again.
    if (!m_centred) {
        m_centred = true;
        CentreForm(this);
    }
}

void AutoUpdate::browse()
{
    // The chooser starts from the LastAuto value. A cancelled choice is empty and leaves both the
    // field and the setting unchanged, and an unset callback is skipped.
    const QString chosen =
        ChooseUpdateFile(m_session.prompter, m_lastAuto.read ? m_lastAuto.read() : QString());
    if (chosen.isEmpty())
        return;
    AtxtPath->setText(chosen);
    if (m_lastAuto.write)
        m_lastAuto.write(chosen);
}

// Every control except Exit/Cancel is disabled during a run, so cancelling is the only thing left
// to ask for.
void AutoUpdate::setRunning(bool running)
{
    m_running = running;
    for (QWidget* control :
         {static_cast<QWidget*>(AtxtPath), static_cast<QWidget*>(AbtnBrowse),
          static_cast<QWidget*>(AbtnStart), static_cast<QWidget*>(AbtnAutoReport[0]),
          static_cast<QWidget*>(AbtnAutoReport[1])})
        control->setEnabled(!running);
    AbtnCancel->setText(running ? CancelCaption : ExitCaption);
}

void AutoUpdate::start()
{
    // Guards re-entry, since the progress callback handles events while a run goes on.
    if (m_running)
        return;
    // A run changes values all through the library: a backup comes first.
    // Without a file, or with a library that cannot change, the run refuses
    // by itself.
    if (m_session.library.isOpen() && !m_session.library.isReadOnly() &&
        !AtxtPath->text().trimmed().isEmpty() &&
        !backups::backUpBefore(m_session.library.path(), m_session.prompter,
                               QStringLiteral("the price update is not run.")))
        return;
    // A cancel left from an earlier run must not stop this one at its first table.
    m_cancelRequested = false;
    setRunning(true);
    Agauge->setRange(0, 1);
    Agauge->setValue(0);
    PriceUpdateResult result;
    {
        BusyCursor busy;
        result = RunPriceUpdate(m_session.library, m_session.prompter, AtxtPath->text(),
                                [this](int value, int maximum) {
                                    // The last table is number maximum - 1: the
                                    // gauge is full when it is done.
                                    Agauge->setRange(0, std::max(1, maximum - 1));
                                    Agauge->setValue(value);
                                    // Draw the gauge and hear Cancel.
                                    QCoreApplication::processEvents();
                                    return !m_cancelRequested;
                                });
    }
    setRunning(false);
    // The label takes the edition read from the update file, and libraryUpdated reports true from
    // now on.
    if (result.outcome == PriceUpdateOutcome::Completed) {
        m_updated = true;
        lblLastUpdated->setText(result.edition);
        Agauge->setValue(Agauge->maximum());
    } else {
        // Nothing was applied.
        Agauge->setValue(0);
    }
    // This flag is set when Exit or the close box was used during the run, and the deferred close
    // happens now.
    if (m_closing)
        exitForm();
}

void AutoUpdate::exitForm()
{
    if (m_running) {
        // Closing while a run goes on cancels it; the form closes after it.
        m_cancelRequested = true;
        m_closing = true;
        return;
    }
    m_closing = false;
    FoldAwayForm(pixelsToTwipsX(x(), this), pixelsToTwipsY(y(), this), this);
    // The form always ends as Rejected; callers learn of a completed run through libraryUpdated.
    done(QDialog::Rejected);
}

void AutoUpdate::reject()
{
    exitForm();
}

void AutoUpdate::keyPressEvent(QKeyEvent* event)
{
    // Keys the helper does not take go on to QDialog's own handling.
    if (!enterPressesOrMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace iw
