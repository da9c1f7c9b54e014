#pragma once

#include "data/covers.h"

#include <QFrame>
#include <QImage>

#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace iw
{

class Prompter;

// An issue's cover: the picture, or "No Cover", or a note when the stored
// bytes are no picture. Given a Prompter it also takes a new cover: "Cover..."
// (a file dialog), "Remove Cover", an image file or picture dropped on it, or
// a picture pasted (Ctrl+V) while it has the focus. What it takes is kept as
// an edit until the screen stores it (edit()).
class CoverArea : public QFrame
{
    Q_OBJECT
public:
    // `prefix` starts the object names of its controls ("U", "N", "E").
    CoverArea(Prompter* prompter, const QString& prefix, QWidget* parent = nullptr);

    // Shows the stored cover (none when empty) and forgets any edit.
    void showStored(const std::optional<QByteArray>& stored);
    // What the user did since showStored.
    const CoverEdit& edit() const { return m_edit; }
    // The text below the picture ("No Cover", or the damaged cover's note).
    QString noteText() const;

    // Alt+R presses Cover... and Alt+M Remove Cover, unless the screen has
    // those keys for something else; the Delete key on the focused picture
    // removes the cover anyway.
    void setMnemonics(bool on);
    // The picture beside the buttons, smaller: for a screen with little height.
    void setSideBySide();

    // The area and its buttons, in the order Tab visits them.
    QList<QWidget*> focusChain() const;

    // The actions of the buttons, the drop and the paste.
    void chooseCover();
    void removeCover();
    void pasteCover();
    // Takes the file `path` as the new cover; a refusal is shown and changes nothing.
    bool takeFile(const QString& path);

signals:
    void coverEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool take(const CoverLoad& load);
    void showBytes(const QByteArray& bytes);
    void showPicture();

    Prompter* m_prompter;
    QBoxLayout* m_layout = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_remove = nullptr;
    QImage m_image;
    CoverEdit m_edit;
};

} // namespace iw
