#pragma once

#include <QWidget>

namespace iw
{

// The window shown while the main window loads: the product picture, no
// title bar, no border to drag.
class SplashWindow : public QWidget
{
public:
    explicit SplashWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace iw
