#pragma once

// Geometry checks of a shown window: what a person would see as cut off or
// drawn over. Each fault is one line naming the control and what is wrong.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

namespace iw::test
{

// The controls a person reads or uses; the plain widgets between them only
// hold layouts.
inline bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabWidget*>(w);
}

// Widgets that place their own parts (a combo box's line edit, a list's
// header and scroll bars, a tab bar's arrows): what is in them is theirs.
inline bool placesItsOwnParts(const QWidget* w)
{
    if (qobject_cast<const QTabWidget*>(w) || qobject_cast<const QGroupBox*>(w))
        return false; // containers: their pages and contents are checked too
    return isControl(w) || qobject_cast<const QTabBar*>(w) || w->inherits("QMenuBar") ||
           w->inherits("QStatusBar");
}

inline bool isInsideAControl(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (placesItsOwnParts(p))
            return true;
    return false;
}

inline QString nameOf(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty()) {
        if (auto* label = qobject_cast<const QLabel*>(w))
            name = QLatin1Char('"') + label->text() + QLatin1Char('"');
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            name = QLatin1Char('"') + button->text() + QLatin1Char('"');
        else if (auto* box = qobject_cast<const QGroupBox*>(w))
            name = QLatin1Char('"') + box->title() + QLatin1Char('"');
    }
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

// Room a line edit needs for `chars` digits besides its frame and margins.
inline int lineEditWidthFor(const QLineEdit* edit, int chars)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QMargins margins = edit->textMargins();
    const int text = edit->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) +
                     margins.left() + margins.right() + 4; // the line edit's own inner margin
    return text + 2 * option.lineWidth;
}

// What of one control is cut off: its text, or the height its font needs.
inline QStringList clippedContents(const QWidget* w)
{
    QStringList faults;
    const QString name = nameOf(w);
    auto tooSmall = [&](const char* what, QSize need) {
        if (w->width() < need.width() || w->height() < need.height())
            faults << QStringLiteral("%1: %2 needs %3x%4, has %5x%6")
                          .arg(name, QLatin1String(what))
                          .arg(need.width())
                          .arg(need.height())
                          .arg(w->width())
                          .arg(w->height());
    };
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->pixmap().isNull() && !label->text().isEmpty()) {
            if (label->wordWrap())
                tooSmall("its wrapped text", {0, label->heightForWidth(label->width())});
            else
                tooSmall("its text", label->minimumSizeHint());
        }
    } else if (auto* push = qobject_cast<const QPushButton*>(w)) {
        // The caption with the style's margins, not the style's wish for
        // buttons of a standard width.
        if (!push->text().isEmpty()) {
            QStyleOptionButton option;
            option.initFrom(push);
            const QStyle* style = push->style();
            const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, &option, push) +
                                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, push);
            const QString caption = QString(push->text()).remove(QLatin1Char('&'));
            tooSmall("its caption", {push->fontMetrics().horizontalAdvance(caption) + margins,
                                     push->fontMetrics().height()});
        }
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        if (!static_cast<const QAbstractButton*>(w)->text().isEmpty())
            tooSmall("its caption", w->minimumSizeHint());
    } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (!box->title().isEmpty()) {
            const int title = box->fontMetrics().horizontalAdvance(box->title()) + 16;
            tooSmall("its title", {title, box->fontMetrics().height()});
        }
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        if (!isInsideAControl(w, w->window())) {
            tooSmall("its font", {0, edit->minimumSizeHint().height()});
            // A short field shows every character it takes.
            if (edit->maxLength() <= 4)
                tooSmall("its longest entry", {lineEditWidthFor(edit, edit->maxLength()), 0});
        }
    } else if (qobject_cast<const QComboBox*>(w)) {
        tooSmall("its font", {0, w->minimumSizeHint().height()});
    }
    if (auto* table = qobject_cast<const QTableView*>(w)) {
        const QHeaderView* header = table->horizontalHeader();
        if (header->isVisible() && table->model()) {
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section))
                    continue;
                const QString caption =
                    table->model()->headerData(section, Qt::Horizontal).toString();
                const int need = header->fontMetrics().horizontalAdvance(caption) + 6;
                if (header->sectionSize(section) < need)
                    faults << QStringLiteral("%1: column \"%2\" needs %3, has %4")
                                  .arg(name, caption)
                                  .arg(need)
                                  .arg(header->sectionSize(section));
            }
        }
    }
    return faults;
}

// Every visible control of `top`: cut off by its parent, drawn over a sibling
// control, or too small for its own text.
inline QStringList layoutFaults(const QWidget* top)
{
    QStringList faults;
    if (top->width() < top->minimumSizeHint().width() ||
        top->height() < top->minimumSizeHint().height())
        faults << QStringLiteral("%1: window %2x%3 is smaller than its layout needs (%4x%5)")
                      .arg(nameOf(top))
                      .arg(top->width())
                      .arg(top->height())
                      .arg(top->minimumSizeHint().width())
                      .arg(top->minimumSizeHint().height());
    QList<const QWidget*> shown;
    for (const QWidget* w : top->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(top) || isInsideAControl(w, top) ||
            w->inherits("QSizeGrip"))
            continue;
        shown << w;
        const QWidget* parent = w->parentWidget();
        const QRect room = parent == top ? top->rect() : parent->rect();
        if (!room.contains(w->geometry()))
            faults << QStringLiteral("%1: at (%2,%3) %4x%5, cut off by %6 (%7x%8)")
                          .arg(nameOf(w))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(nameOf(parent))
                          .arg(parent->width())
                          .arg(parent->height());
        faults << clippedContents(w);
    }
    // Siblings are widgets placed in the same parent, compared in the parent's
    // own coordinates. A tab widget draws its bar over the edge of its pages.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const QWidget* a = shown.at(i);
            const QWidget* b = shown.at(j);
            if (a->parentWidget() == b->parentWidget() &&
                !qobject_cast<const QTabWidget*>(a->parentWidget()) &&
                a->geometry().intersects(b->geometry()))
                faults << QStringLiteral("%1 and %2 overlap").arg(nameOf(a), nameOf(b));
        }
    return faults;
}

} // namespace iw::test
