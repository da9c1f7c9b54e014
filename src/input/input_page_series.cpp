#include "input/input_page.h"

#include "data/db_error.h"
#include "data/lookup_tables.h"
#include "data/name_order.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "input/series_issues.h"
#include "widgets/name_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace iw
{

namespace
{

const QString CategoryPlaceholder = QStringLiteral("*Select Catagory To List Issues*");

} // namespace

// ---- series lists -------------------------------------------------------------

void InputPage::prepareCategoryFilter()
{
    QStringList categories;
    try {
        categories = FillNameList(m_session.library, QStringLiteral("Cat"));
    } catch (const DbError&) {
    }
    categories << CategoryPlaceholder;
    {
        const QSignalBlocker quiet(NcdlCatagory);
        NcdlCatagory->clear();
        NcdlCatagory->addItems(sortedNames(categories));
        NcdlCatagory->setCurrentIndex(0);
    }
    // The series lists are rebuilt next, so there is no series to list yet.
    NcdbCatagory->setEditText(categoryFilterText());
}

QString InputPage::categoryFilterText() const
{
    const QString text = NcdlCatagory->currentText();
    return text == CategoryPlaceholder ? QString() : text;
}

void InputPage::fillSeriesLists()
{
    const QStringList series = sortedNames(
        ListSeriesOfType(m_session.library, m_session.state, SeriesListMode::InputPage));
    {
        const QSignalBlocker quiet(NlbxSeries);
        NlbxSeries->clear();
        NlbxSeries->addItems(series);
    }
    fillSeriesField();
}

void InputPage::fillSeriesField()
{
    const SharedState& state = m_session.state;
    setSortedNames(
        NcdbSeries,
        sortedNames(state.CurrentSeriesType == SeriesType::Regular
                        ? ListAllSeries(m_session.library, SeriesEntryForm::Plain)
                        : ListSeriesOfType(m_session.library, state, SeriesListMode::InputPage)));
}

void InputPage::categoryFilterChosen()
{
    NcdbCatagory->setEditText(categoryFilterText());
    if (NcdlCatagory->isVisibleTo(this))
        seriesListClicked();
}

void InputPage::seriesListClicked()
{
    QListWidgetItem* item = NlbxSeries->currentItem();
    if (!item) {
        NlbxIssue->clear();
        return;
    }
    if (!m_seriesListSync) {
        NcdbSeries->setEditText(QString());
        NtxtSeriesNo->clear();
        NcdbPub->setEditText(QString());
        NtxtIssue->clear();
    }
    NlbxIssue->clear();
    QStringList entries;
    try {
        entries = IssueListEntries(m_session.library, m_session.state, item->text().trimmed(),
                                   categoryFilterText());
    } catch (const DbError&) {
        return; // a series that cannot be read lists nothing
    }
    for (const QString& entry : entries) {
        auto* line = new QListWidgetItem(entry, NlbxIssue);
        if (entry.startsWith(QLatin1String("Series #"))) {
            QFont bold = line->font();
            bold.setBold(true);
            line->setFont(bold);
        }
    }
}

void InputPage::selectSeriesInList(const QString& name)
{
    for (int i = 0; i < NlbxSeries->count(); ++i) {
        if (sameName(NlbxSeries->item(i)->text(), name)) {
            {
                const QSignalBlocker quiet(NlbxSeries);
                NlbxSeries->setCurrentRow(i);
            }
            seriesListClicked();
            return;
        }
    }
    {
        const QSignalBlocker quiet(NlbxSeries);
        NlbxSeries->setCurrentItem(nullptr);
        NlbxSeries->clearSelection();
    }
    NlbxIssue->clear();
}

void InputPage::takeSeriesForInput()
{
    SharedState& state = m_session.state;
    state.TypeAheadArmed = false;
    QListWidgetItem* item = NlbxSeries->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    std::optional<SeriesFirstRow> first;
    try {
        first = FirstRowOfSeries(m_session.library, state, name);
    } catch (const DbError&) {
        return;
    }
    if (state.SeriesState != SeriesTableState::WithIssues)
        return; // a series without issues is not taken over
    NcdbSeries->setEditText(name);
    focusField(NcdbPub);
    if (first) {
        NcdbPub->setEditText(first->publisher);
        NtxtSeriesNo->setText(first->seriesNo);
    }
    NcdbPub->hidePopup();
    if (hasCategories(state.CurrentSeriesType))
        NcdbCatagory->setEditText(categoryFilterText());
    focusIssueField();
    state.TypeAheadArmed = true;
}

void InputPage::seriesTextChanged(bool completed)
{
    if (completed) {
        m_seriesListSync = true;
        selectSeriesInList(NcdbSeries->currentText());
    }
    m_seriesListSync = false;
    NcdbPub->setEditText(QString());
}

void InputPage::seriesLeft(bool moveOn)
{
    SharedState& state = m_session.state;
    const QString trimmed = NcdbSeries->currentText().trimmed();
    if (trimmed != NcdbSeries->currentText()) {
        // Trimming is no typing: it completes nothing.
        const bool armed = state.TypeAheadArmed;
        state.TypeAheadArmed = false;
        NcdbSeries->setEditText(trimmed);
        state.TypeAheadArmed = armed;
    }
    if (trimmed.isEmpty()) {
        NcdbPub->setEditText(QString());
        return;
    }
    std::optional<SeriesFirstRow> first;
    try {
        first = FirstRowOfSeries(m_session.library, state, trimmed);
    } catch (const DbError&) {
        return;
    }
    if (!first)
        return; // a new series gets its table with its first issue
    NtxtSeriesNo->setText(first->seriesNo);
    NcdbPub->setEditText(first->publisher);
    if (moveOn)
        focusIssueField();
}

} // namespace iw
