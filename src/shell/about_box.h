#pragma once

#include <QDialog>

namespace iw
{

// The About box: the product picture and the program's name and version.
class AboutBox : public QDialog
{
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace iw
