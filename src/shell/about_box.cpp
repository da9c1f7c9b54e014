/*
 * Builds the About dialog: a product picture of fixed size, a word-wrapped label with the
 * program's name, the version text from the PROJECT_VERSION_TEXT macro and a short description,
 * and an OK button, stacked top to bottom.
 */
#include "shell/about_box.h"

#include "widgets/product_picture.h"
#include "widgets/window_helpers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace iw
{

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LibraryAbout"));
    setWindowTitle(QStringLiteral("About Inkwarden"));

    auto* picture = new PictureWidget(PictureWidget::Kind::Product, this);
    picture->setFixedSize(twipsToPixels(7200, 2900, this));

    auto* text = new QLabel(QStringLiteral("<b>Inkwarden Library System</b><br>Version %1<br><br>"
                                           "Keeps up to five libraries of your comic books: every "
                                           "issue, its grade and its value.")
                                .arg(QStringLiteral(PROJECT_VERSION_TEXT)),
                            this);
    text->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK is the box's only button; it ends exec() with Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // SetFixedSize keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace iw
