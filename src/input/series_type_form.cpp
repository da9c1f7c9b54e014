/*
 * A modal dialog that asks for the type of a series with four radio buttons. Each click writes the
 * matching entry of AllSeriesTypes into state.CurrentSeriesType. askSeriesType runs the dialog and
 * returns that field, so the shared state is the only channel for the answer.
 */
#include "input/series_type_form.h"

#include "data/shared_state.h"
#include "help/help_topics.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace iw
{

SeriesTypeForm::SeriesTypeForm(SharedState& state, QWidget* parent)
    : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("NTypeFrm"));
    setHelpTopic(this, HelpTopic::SeriesTypeForm);
    setWindowTitle(QStringLiteral("Series Identification"));
    setModal(true);
    // A small question of its own: no help button, no entry in the task bar.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Identify what type of Comic Book if is.")));
    static const std::array<const char*, 4> captions = {"Series Issue", "Annual", "Trade", "Misc"};
    // Button i stands for AllSeriesTypes[i]; optionClicked relies on this order.
    for (int i = 0; i < 4; ++i) {
        sType[i] = new QRadioButton(QString::fromLatin1(captions[i]));
        sType[i]->setObjectName(QStringLiteral("sType%1").arg(i));
        connect(sType[i], &QRadioButton::clicked, this, &SeriesTypeForm::optionClicked);
        layout->addWidget(sType[i]);
    }
    TypeExit = new QPushButton(QStringLiteral("OK"));
    TypeExit->setObjectName(QStringLiteral("TypeExit"));
    TypeExit->setDefault(true);
    connect(TypeExit, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(TypeExit, 0, Qt::AlignHCenter);

    // The first option is checked and recorded, so the state holds a type even if the user never
    // clicks.
    sType[0]->setChecked(true);
    optionClicked();
}

void SeriesTypeForm::optionClicked()
{
    for (int i = 0; i < 4; ++i) {
        if (sType[i]->isChecked()) {
            m_state.CurrentSeriesType = AllSeriesTypes[i];
            return;
        }
    }
}

void SeriesTypeForm::showEvent(QShowEvent* event)
{
    // Centres the dialog after the base class has shown it, using the frame geometry it has at
    // that point.
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

SeriesType SeriesTypeForm::askSeriesType(SharedState& state, QWidget* parent)
{
    SeriesTypeForm form(state, parent);
    // The result of exec is ignored: closing the window still returns whichever type was last
    // chosen.
    form.exec();
    return state.CurrentSeriesType;
}

} // namespace iw
