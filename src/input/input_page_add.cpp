#include "input/input_page.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/name_order.h"
#include "data/session.h"
#include "input/add_issue.h"
#include "widgets/busy_cursor.h"
#include "widgets/cover_area.h"
#include "widgets/date_edit.h"
#include "widgets/field_keys.h"
#include "widgets/grade_picker.h"
#include "widgets/guest_rows.h"
#include "widgets/money_edit.h"
#include "widgets/name_field.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace iw
{

namespace
{

void insertSorted(QListWidget* list, const QString& name)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        if (sameName(list->item(i)->text(), name))
            return;
        items << list->item(i)->text();
    }
    const QSignalBlocker quiet(list);
    list->insertItem(sortedPosition(items, name), name);
}

// A series just made joins the series field where the case-blind order puts
// it, once: a name another type already has is on offer already.
void insertSeriesName(QComboBox* box, const QString& name)
{
    int low = 0;
    int high = box->count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (lessCaseBlind(name, box->itemText(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    for (int i : {low - 1, low}) {
        if (i >= 0 && i < box->count() && sameName(box->itemText(i), name))
            return;
    }
    const QSignalBlocker quiet(box);
    const QString text = box->currentText();
    box->insertItem(low, name);
    box->setEditText(text);
}

} // namespace

// ---- clearing and adding --------------------------------------------------------

void InputPage::clearInputPage()
{
    m_publisher->setEditText(QString());
    m_location->setEditText(QString());
    for (QComboBox* creator : m_creators)
        creator->setEditText(QString());
    // The series list keeps its names: an add puts its new series in place.
    m_series->setEditText(QString());
    m_seriesNo->setText(QStringLiteral("1"));
    m_issue->clear();
    m_print->clear();
    m_category->setEditText(QString());
    m_title->clear();
    m_copies->clear();
    m_date->clear();
    m_comments->clear();
    for (MoneyEdit* money : {m_price, m_conditionValue, m_nearMint, m_autographValue, m_salePrice})
        money->setAmountText(QString());
    m_sale->setText(QStringLiteral("0"));
    m_autographs->setText(QStringLiteral("0"));
    FillConditionList(m_condition);
    m_guests->clear();
    m_cover->showStored(std::nullopt);
}

AddIssueRequest InputPage::gatherRequest() const
{
    AddIssueRequest r;
    r.series = m_series->currentText();
    r.seriesNo = m_seriesNo->text();
    r.publisher = m_publisher->currentText();
    r.issue = m_issue->text();
    r.print = m_print->text().toUpper();
    r.title = m_title->text();
    r.category = m_category->currentText();
    r.date = m_date->storedText();
    r.copies = m_copies->text();
    r.price = m_price->shownText();
    r.nearMint = m_nearMint->shownText();
    r.conditionValue = m_conditionValue->shownText();
    r.location = m_location->currentText();
    r.comments = m_comments->text();
    r.sale = m_sale->text();
    r.salePrice = m_salePrice->shownText();
    r.autographs = m_autographs->text();
    r.autographValue = m_autographValue->shownText();
    r.writer = m_creators[0]->currentText();
    r.penciller = m_creators[1]->currentText();
    r.inker = m_creators[2]->currentText();
    r.guestsChanged = m_session.state.GuestsChanged;
    r.guests = m_guests->guests();
    r.cover = m_cover->edit().picture;
    return r;
}

void InputPage::addIssue()
{
    BusyCursor busy;
    if (!isPageShown()) {
        finalSteps(QString());
        return;
    }
    finishFieldBeingEdited();
    // The grade is this page's own: another form may have picked one since.
    ReadCondition(m_session.state, m_condition->currentText());
    const AddIssueResult result = AddIssue(m_session, gatherRequest());
    switch (result.outcome) {
    case AddOutcome::MissingInput: {
        const SeriesType type = m_session.state.CurrentSeriesType;
        QWidget* third = !hasIssueNumbers(type) ? static_cast<QWidget*>(m_title)
                         : hasCategories(type)  ? static_cast<QWidget*>(m_category)
                                                : static_cast<QWidget*>(m_issue);
        focusField(result.missing == RequiredField::Series      ? m_series
                   : result.missing == RequiredField::Publisher ? m_publisher
                                                                : third);
        return;
    }
    case AddOutcome::BadSeriesName:
        focusField(m_series);
        return;
    case AddOutcome::ReadOnly:
        return; // the entries stay, for a library that can be written to

    case AddOutcome::ValueRefused: {
        // The entries stay; the focus goes to the field whose value did not fit.
        if (QWidget* field = entryOf(this, result.refusedColumn))
            focusField(field);
        return;
    }
    default:
        break;
    }
    if (result.stored()) {
        if (result.seriesCreated || result.seriesFilled)
            insertSorted(m_seriesList, result.seriesName);
        if (result.seriesCreated)
            insertSeriesName(m_series, result.seriesName);
        for (const QString& name : result.newCategories) {
            addSortedName(m_category, name);
            addSortedName(m_categoryFilter, name);
        }
        for (const QString& name : result.newPublishers)
            addSortedName(m_publisher, name);
        for (const QString& name : result.newLocations)
            addSortedName(m_location, name);
        for (const QString& name : result.newWriters)
            addSortedName(m_creators[0], name);
        for (const QString& name : result.newPencillers)
            addSortedName(m_creators[1], name);
        for (const QString& name : result.newInkers)
            addSortedName(m_creators[2], name);
        for (const QString& name : result.newCharacters)
            m_guests->addName(name);
    }
    finalSteps(result.seriesName);
}

void InputPage::finishFieldBeingEdited()
{
    // A click on the button takes the focus from the field, which runs the
    // field's leave rules (condition value, money and date formats, print
    // letter, guest leaning). Alt+A leaves the focus where it is, so the add
    // takes it the same way.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != m_addButton && isAncestorOf(focus))
        m_addButton->setFocus(Qt::OtherFocusReason);
}

void InputPage::finalSteps(const QString& seriesName)
{
    // The library's list of tables already follows every create, rename and
    // rollback; reading it again would cost a pass over every series.
    setQuiet(true);
    selectSeriesInList(seriesName);
    m_series->setFocus();
    clearInputPage();
    turnInnerPage(0);
    m_session.state.GuestsChanged = false;
    setQuiet(false);
}

} // namespace iw
