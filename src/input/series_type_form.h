#pragma once

#include "data/series_type.h"

#include <QDialog>

#include <array>

class QRadioButton;
class QPushButton;

namespace iw
{

struct SharedState;

// "Series Identification": asks which type of comic book a series is. Every
// option chosen sets CurrentSeriesType; the caller reads it after "OK".
class SeriesTypeForm : public QDialog
{
    Q_OBJECT
public:
    explicit SeriesTypeForm(SharedState& state, QWidget* parent = nullptr);

    // Shows the form modally, centred on the screen; CurrentSeriesType holds
    // the answer afterwards.
    static SeriesType askSeriesType(SharedState& state, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void optionClicked();

    SharedState& m_state;
    std::array<QRadioButton*, 4> sType{};
    QPushButton* TypeExit = nullptr;
};

} // namespace iw
