/*
 * A framed widget that shows an issue's cover, scaled to fit its label, with a note below it for
 * no cover or for bytes that do not decode. With a Prompter it also takes new covers from its
 * buttons, from drops, from paste and from the Delete or Backspace keys. Each of these ends in
 * take or removeCover, which store the result in m_edit, redraw through showBytes and emit
 * coverEdited. showStored shows a saved cover and clears the edit. Without a Prompter the widget
 * only displays.
 */
#include "widgets/cover_area.h"

#include "data/prompter.h"
#include "widgets/cover_image.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace iw
{

namespace
{

const QString NoCover = QStringLiteral("No Cover");
const QString DamagedCover = QStringLiteral("The stored cover is damaged and cannot be shown.");
const QString CoverTitle = QStringLiteral("Cover");

// A local file among dropped or pasted URLs.
QString droppedFile(const QMimeData* data)
{
    // Gives the first local file among the URLs. Remote URLs are passed over, and the result is
    // empty when there are none.
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

bool holdsCover(const QMimeData* data)
{
    // Used by both dragEnterEvent and dropEvent, so a drop goes through only when the drag would
    // have been accepted.
    return data && (data->hasImage() || !droppedFile(data).isEmpty());
}

} // namespace

CoverArea::CoverArea(Prompter* prompter, const QString& prefix, QWidget* parent)
    : QFrame(parent), m_prompter(prompter)
{
    setObjectName(prefix + QStringLiteral("fraCover"));
    setAccessibleName(CoverTitle);
    setFrameShape(QFrame::StyledPanel);
    m_layout = new QVBoxLayout(this);
    auto* controls = new QVBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setObjectName(prefix + QStringLiteral("imgCover"));
    m_picture->setAccessibleName(CoverTitle);
    m_picture->setAlignment(Qt::AlignCenter);
    // A comic's cover stands about 2:3.
    m_picture->setMinimumSize(150, 225);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout->addWidget(m_picture, 1);
    m_layout->addLayout(controls);
    m_note = new QLabel(NoCover, this);
    m_note->setObjectName(prefix + QStringLiteral("lblCoverNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    controls->addWidget(m_note);
    // Without a Prompter the buttons are never made and m_choose and m_remove stay null, so later
    // code tests m_prompter or m_remove before using them.
    if (m_prompter) {
        setFocusPolicy(Qt::StrongFocus);
        setAcceptDrops(true);
        setToolTip(QStringLiteral("Drop a picture here, or paste one with Ctrl+V"));
        m_choose = new QPushButton(QStringLiteral("Cove&r..."), this);
        m_choose->setObjectName(prefix + QStringLiteral("btnCover"));
        m_choose->setAccessibleName(QStringLiteral("Cover..."));
        m_remove = new QPushButton(QStringLiteral("Re&move Cover"), this);
        m_remove->setObjectName(prefix + QStringLiteral("btnRemoveCover"));
        m_remove->setAccessibleName(QStringLiteral("Remove Cover"));
        controls->addWidget(m_choose);
        controls->addWidget(m_remove);
        controls->addStretch();
        connect(m_choose, &QPushButton::clicked, this, &CoverArea::chooseCover);
        connect(m_remove, &QPushButton::clicked, this, &CoverArea::removeCover);
    }
    // Starts in the empty state, showing "No Cover".
    showStored(std::nullopt);
}

void CoverArea::showStored(const std::optional<QByteArray>& stored)
{
    // The edit is cleared first, so edit() reports only what happened after this call.
    m_edit = {};
    showBytes(stored.value_or(QByteArray()));
}

void CoverArea::setMnemonics(bool on)
{
    if (!m_prompter)
        return;
    m_choose->setText(on ? QStringLiteral("Cove&r...") : QStringLiteral("Cover..."));
    m_remove->setText(on ? QStringLiteral("Re&move Cover") : QStringLiteral("Remove Cover"));
}

void CoverArea::setSideBySide()
{
    m_layout->setDirection(QBoxLayout::LeftToRight);
    m_picture->setMinimumSize(60, 90);
}

QList<QWidget*> CoverArea::focusChain() const
{
    if (!m_prompter)
        return {};
    // The list holds non-const pointers, so the frame itself needs const_cast.
    return {const_cast<CoverArea*>(this), m_choose, m_remove};
}

QString CoverArea::noteText() const
{
    return m_note->text();
}

void CoverArea::showBytes(const QByteArray& bytes)
{
    m_image = coverPicture(bytes);
    // No bytes shows "No Cover". Bytes that give no image show the damaged note. A good picture
    // clears the note, which is then hidden.
    if (bytes.isEmpty())
        m_note->setText(NoCover);
    else if (m_image.isNull())
        m_note->setText(DamagedCover);
    else
        m_note->clear();
    m_note->setVisible(m_image.isNull());
    if (m_remove)
        m_remove->setEnabled(!bytes.isEmpty());
    showPicture();
}

void CoverArea::showPicture()
{
    if (m_image.isNull()) {
        m_picture->clear();
        return;
    }
    // The image is scaled in device pixels and then marked with the ratio. A 150×225 label at
    // ratio 2 scales the image to fit 300×450, which is drawn at 150×225 and stays sharp.
    const qreal ratio = devicePixelRatioF();
    QImage shown =
        m_image.scaled(m_picture->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    m_picture->setPixmap(QPixmap::fromImage(shown));
}

void CoverArea::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Each resize rescales from m_image, the full picture, so repeated resizes lose no quality.
    showPicture();
}

bool CoverArea::take(const CoverLoad& load)
{
    // A refused load leaves the edit and the shown picture as they were.
    if (!load.problem.isEmpty()) {
        if (m_prompter)
            m_prompter->inform(load.problem, CoverTitle, MessageIcon::Information);
        return false;
    }
    m_edit = {true, load.picture};
    showBytes(load.picture);
    emit coverEdited();
    return true;
}

bool CoverArea::takeFile(const QString& path)
{
    return take(loadCoverFile(path));
}

void CoverArea::chooseCover()
{
    if (!m_prompter)
        return;
    const QString path = m_prompter->chooseFile(CoverTitle, coverFileFilter(), QString());
    if (!path.isEmpty())
        takeFile(path);
}

void CoverArea::removeCover()
{
    // Removal is an edit with empty bytes, which is not the same as having no edit.
    m_edit = {true, {}};
    showBytes({});
    emit coverEdited();
}

void CoverArea::pasteCover()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Pixels on the clipboard win over a copied file. The message shows only when there is a
    // Prompter.
    if (data && data->hasImage()) {
        take(coverFromImage(qvariant_cast<QImage>(data->imageData())));
    } else if (const QString file = droppedFile(data); !file.isEmpty()) {
        takeFile(file);
    } else if (m_prompter) {
        m_prompter->inform(QStringLiteral("The clipboard holds no picture."), CoverTitle,
                           MessageIcon::Information);
    }
}

void CoverArea::keyPressEvent(QKeyEvent* event)
{
    if (m_prompter && event->matches(QKeySequence::Paste)) {
        pasteCover();
        return;
    }
    // Delete and Backspace remove the cover only when pressed with no modifier. Every other key
    // goes to QFrame.
    if (m_prompter && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier) {
        removeCover();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CoverArea::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted is refused, so the pointer shows the drop is not possible.
    if (m_prompter && holdsCover(event->mimeData()))
        event->acceptProposedAction();
}

void CoverArea::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!m_prompter || !holdsCover(data))
        return;
    event->acceptProposedAction();
    // A file is read whole through the cover's own checks; a picture dragged
    // from another program comes as pixels.
    if (const QString file = droppedFile(data); !file.isEmpty())
        takeFile(file);
    else
        take(coverFromImage(qvariant_cast<QImage>(data->imageData())));
}

} // namespace iw
