#include "input/input_page.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/name_order.h"
#include "data/session.h"
#include "input/add_issue.h"
#include "widgets/busy_cursor.h"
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
    NcdbPub->setEditText(QString());
    NcdbLoc->setEditText(QString());
    for (QComboBox* creator : NcdbCreators)
        creator->setEditText(QString());
    // The series list keeps its names: an add puts its new series in place.
    NcdbSeries->setEditText(QString());
    NtxtSeriesNo->setText(QStringLiteral("1"));
    NtxtIssue->clear();
    NtxtIssueNo->clear();
    NcdbCatagory->setEditText(QString());
    NtxtTitle->clear();
    NtxtCopies->clear();
    NmxDate->clear();
    NtxtComments->clear();
    for (MoneyEdit* money : {NmbxPrice, NmbxComicValue, NmtValue, NmbxAutograph, NmbxSale})
        money->setAmountText(QString());
    NtxtSale->setText(QStringLiteral("0"));
    NtxtAutographNo->setText(QStringLiteral("0"));
    FillConditionList(NcdbCondition);
    m_guests->clear();
}

AddIssueRequest InputPage::gatherRequest() const
{
    AddIssueRequest r;
    r.series = NcdbSeries->currentText();
    r.seriesNo = NtxtSeriesNo->text();
    r.publisher = NcdbPub->currentText();
    r.issue = NtxtIssue->text();
    r.print = NtxtIssueNo->text().toUpper();
    r.title = NtxtTitle->text();
    r.category = NcdbCatagory->currentText();
    r.date = NmxDate->storedText();
    r.copies = NtxtCopies->text();
    r.price = NmbxPrice->shownText();
    r.nearMint = NmtValue->shownText();
    r.conditionValue = NmbxComicValue->shownText();
    r.location = NcdbLoc->currentText();
    r.comments = NtxtComments->text();
    r.sale = NtxtSale->text();
    r.salePrice = NmbxSale->shownText();
    r.autographs = NtxtAutographNo->text();
    r.autographValue = NmbxAutograph->shownText();
    r.writer = NcdbCreators[0]->currentText();
    r.penciller = NcdbCreators[1]->currentText();
    r.inker = NcdbCreators[2]->currentText();
    r.guestsChanged = m_session.state.GuestsChanged;
    r.guests = m_guests->guests();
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
    ReadCondition(m_session.state, NcdbCondition->currentText());
    const AddIssueResult result = AddIssue(m_session, gatherRequest());
    switch (result.outcome) {
    case AddOutcome::MissingInput: {
        const SeriesType type = m_session.state.CurrentSeriesType;
        QWidget* third = !hasIssueNumbers(type) ? static_cast<QWidget*>(NtxtTitle)
                         : hasCategories(type)  ? static_cast<QWidget*>(NcdbCatagory)
                                                : static_cast<QWidget*>(NtxtIssue);
        focusField(result.missing == RequiredField::Series      ? NcdbSeries
                   : result.missing == RequiredField::Publisher ? NcdbPub
                                                                : third);
        return;
    }
    case AddOutcome::BadSeriesName:
        focusField(NcdbSeries);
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
            insertSorted(NlbxSeries, result.seriesName);
        if (result.seriesCreated)
            insertSeriesName(NcdbSeries, result.seriesName);
        for (const QString& name : result.newCategories) {
            addSortedName(NcdbCatagory, name);
            addSortedName(NcdlCatagory, name);
        }
        for (const QString& name : result.newPublishers)
            addSortedName(NcdbPub, name);
        for (const QString& name : result.newLocations)
            addSortedName(NcdbLoc, name);
        for (const QString& name : result.newWriters)
            addSortedName(NcdbCreators[0], name);
        for (const QString& name : result.newPencillers)
            addSortedName(NcdbCreators[1], name);
        for (const QString& name : result.newInkers)
            addSortedName(NcdbCreators[2], name);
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
    if (focus && focus != NbtnAdd && isAncestorOf(focus))
        NbtnAdd->setFocus(Qt::OtherFocusReason);
}

void InputPage::finalSteps(const QString& seriesName)
{
    // The library's list of tables already follows every create, rename and
    // rollback; reading it again would cost a pass over every series.
    setQuiet(true);
    selectSeriesInList(seriesName);
    NcdbSeries->setFocus();
    clearInputPage();
    turnInnerPage(0);
    m_session.state.GuestsChanged = false;
    setQuiet(false);
}

} // namespace iw
