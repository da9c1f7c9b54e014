/*
 * Moves the keyboard focus around the input page and turns the inner tab pages when needed,
 * because a field on a page that is not shown cannot take the focus. Tab and Backtab first try the
 * guest rows' own stepping between their options. Next they follow m_tabOrder, skipping fields
 * that cannot be reached, and otherwise fall back to Qt's usual chain. The condition-value leave
 * rule also lives here: it works out the value from the near-mint amount and the grade held in the
 * shared state.
 */
#include "input/input_page.h"

#include "data/grades.h"
#include "data/session.h"
#include "widgets/guest_rows.h"
#include "widgets/money_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace iw
{

// ---- focus -----------------------------------------------------------------

int InputPage::innerPageOf(const QWidget* field) const
{
    // The owning page is found by ancestry, so a field that is not inside the tab widget gets -1.
    for (int i = 0; i < m_innerPages->count(); ++i) {
        if (m_innerPages->widget(i)->isAncestorOf(field))
            return i;
    }
    return -1;
}

void InputPage::turnInnerPage(int index)
{
    // The flag is set only while setCurrentIndex runs, so anything that reacts to the page change
    // during that call sees the change as made by the program.
    m_turningPage = true;
    m_innerPages->setCurrentIndex(index);
    m_turningPage = false;
}

void InputPage::focusField(QWidget* field, Qt::FocusReason reason)
{
    // A field on an inner page that is not shown cannot take the focus.
    const int page = innerPageOf(field);
    if (page >= 0 && m_innerPages->currentIndex() != page)
        turnInnerPage(page);
    field->setFocus(reason);
}

bool InputPage::reachable(const QWidget* field) const
{
    if (!field->isEnabled() || !(field->focusPolicy() & Qt::TabFocus))
        return false;
    const int page = innerPageOf(field);
    // A field on an inner page is judged against its own page, since the pages not shown are
    // hidden; the tab widget itself must also be visible within this page.
    if (page >= 0)
        return field->isVisibleTo(m_innerPages->widget(page)) && m_innerPages->isVisibleTo(this);
    return field->isVisibleTo(this);
}

bool InputPage::focusNextPrevChild(bool next)
{
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget* current = QApplication::focusWidget();
    if (QWidget* target = m_guests->stepFromOption(current, next)) {
        focusField(target, reason);
        return true;
    }
    // The walk goes up from the focused widget to its nearest ancestor in m_tabOrder, so a child
    // part of a field still finds its place.
    qsizetype at = -1;
    for (QWidget* w = current; w && w != this && at < 0; w = w->parentWidget())
        at = m_tabOrder.indexOf(w);
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype count = m_tabOrder.size();
    for (qsizetype step = 1; step < count; ++step) {
        // The position wraps around the order: with count 10 and at 8, a forward step of 3 gives
        // (8+3)%10 = 1, and a backward step of 1 gives (8+9)%10 = 7.
        QWidget* candidate = m_tabOrder.at((at + (next ? step : count - step)) % count);
        if (reachable(candidate)) {
            focusField(candidate, reason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void InputPage::focusIssueField()
{
    // Trade paperbacks have no issue number: their title comes next instead.
    focusField(m_issue->isVisibleTo(this) ? m_issue : m_title);
}

void InputPage::setQuiet(bool quiet)
{
    m_quiet = quiet;
    m_guests->setQuiet(quiet);
}

// ---- condition value, a leave rule ------------------------------------------

void InputPage::recomputeConditionValue()
{
    // The value depends on the grade id in the shared state, so ReadCondition must run before
    // this.
    m_conditionValue->setAmountText(
        ConditionValue(m_nearMint->text(), int(m_session.state.CurrentCondID)));
}

void InputPage::gradeChosen()
{
    ReadCondition(m_session.state, m_condition->currentText());
    // The value is recomputed only when both near-mint and grade are filled; otherwise the shown
    // value stays.
    if (!m_nearMint->text().isEmpty() && !m_condition->currentText().isEmpty())
        recomputeConditionValue();
}

} // namespace iw
