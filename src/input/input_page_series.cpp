/*
 * Fills the series list, issue list, series field and category filter from the library, and keeps
 * them in step with one another. fillSeriesLists rebuilds the list of series of the current type
 * and then the series field. A row chosen in the list shows its issues; takeSeriesForInput copies
 * that series into the entry fields. When the user leaves the series field, seriesLeft fills in
 * the series number and publisher from the first row of an existing series. A DbError leaves a
 * list empty or the fields as they were, and is never passed on.
 */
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

// An entry that means no category is chosen; categoryFilterText turns it into an empty string.
const QString CategoryPlaceholder = QStringLiteral("*Select Catagory To List Issues*");

} // namespace

// ---- series lists -------------------------------------------------------------

void InputPage::prepareCategoryFilter()
{
    QStringList categories;
    // If the names cannot be read, the filter holds only the placeholder.
    try {
        categories = FillNameList(m_session.library, QStringLiteral("Cat"));
    } catch (const DbError&) {
    }
    categories << CategoryPlaceholder;
    {
        // Signals are blocked so that refilling the filter does not trigger categoryFilterChosen;
        // index 0 is whichever name sorts first.
        const QSignalBlocker quiet(m_categoryFilter);
        m_categoryFilter->clear();
        m_categoryFilter->addItems(sortedNames(categories));
        m_categoryFilter->setCurrentIndex(0);
    }
    // The series lists are rebuilt next, so there is no series to list yet.
    m_category->setEditText(categoryFilterText());
}

QString InputPage::categoryFilterText() const
{
    const QString text = m_categoryFilter->currentText();
    return text == CategoryPlaceholder ? QString() : text;
}

void InputPage::fillSeriesLists()
{
    const QStringList series = sortedNames(
        ListSeriesOfType(m_session.library, m_session.state, SeriesListMode::InputPage));
    {
        const QSignalBlocker quiet(m_seriesList);
        m_seriesList->clear();
        m_seriesList->addItems(series);
    }
    fillSeriesField();
}

void InputPage::fillSeriesField()
{
    const SharedState& state = m_session.state;
    // For the regular type the field offers every series in the library, while the list shows only
    // series of the current type.
    setSortedNames(
        m_series,
        sortedNames(state.CurrentSeriesType == SeriesType::Regular
                        ? ListAllSeries(m_session.library, SeriesEntryForm::Plain)
                        : ListSeriesOfType(m_session.library, state, SeriesListMode::InputPage)));
}

void InputPage::categoryFilterChosen()
{
    m_category->setEditText(categoryFilterText());
    // Issues are listed again only while the filter is shown on the page.
    if (m_categoryFilter->isVisibleTo(this))
        seriesListClicked();
}

void InputPage::seriesListClicked()
{
    QListWidgetItem* item = m_seriesList->currentItem();
    if (!item) {
        m_issueList->clear();
        return;
    }
    // When the series field drove the selection (seriesTextChanged sets m_seriesListSync), the
    // typed entries stay; a click in the list clears them.
    if (!m_seriesListSync) {
        m_series->setEditText(QString());
        m_seriesNo->clear();
        m_publisher->setEditText(QString());
        m_issue->clear();
    }
    m_issueList->clear();
    QStringList entries;
    try {
        // An empty category text means no category filter.
        entries = IssueListEntries(m_session.library, m_session.state, item->text().trimmed(),
                                   categoryFilterText());
    } catch (const DbError&) {
        return; // a series that cannot be read lists nothing
    }
    for (const QString& entry : entries) {
        auto* line = new QListWidgetItem(entry, m_issueList);
        // Lines starting with "Series #" are made bold so they stand out from the issue lines.
        if (entry.startsWith(QLatin1String("Series #"))) {
            QFont bold = line->font();
            bold.setBold(true);
            line->setFont(bold);
        }
    }
}

void InputPage::selectSeriesInList(const QString& name)
{
    for (int i = 0; i < m_seriesList->count(); ++i) {
        if (sameName(m_seriesList->item(i)->text(), name)) {
            {
                // With signals blocked, seriesListClicked runs once, called directly below.
                const QSignalBlocker quiet(m_seriesList);
                m_seriesList->setCurrentRow(i);
            }
            seriesListClicked();
            return;
        }
    }
    {
        // When no name matches, nothing is selected and the issue list is emptied, as happens for
        // a name typed for a new series.
        const QSignalBlocker quiet(m_seriesList);
        m_seriesList->setCurrentItem(nullptr);
        m_seriesList->clearSelection();
    }
    m_issueList->clear();
}

void InputPage::takeSeriesForInput()
{
    SharedState& state = m_session.state;
    // Type-ahead is switched off while the program writes the fields and switched back on only on
    // the full path.
    state.TypeAheadArmed = false;
    QListWidgetItem* item = m_seriesList->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    std::optional<SeriesFirstRow> first;
    try {
        first = FirstRowOfSeries(m_session.library, state, name);
    } catch (const DbError&) {
        return;
    }
    // This relies on FirstRowOfSeries having set SeriesState.
    if (state.SeriesState != SeriesTableState::WithIssues)
        return; // a series without issues is not taken over
    m_series->setEditText(name);
    focusField(m_publisher);
    if (first) {
        m_publisher->setEditText(first->publisher);
        m_seriesNo->setText(first->seriesNo);
    }
    m_publisher->hidePopup();
    if (hasCategories(state.CurrentSeriesType))
        m_category->setEditText(categoryFilterText());
    focusIssueField();
    state.TypeAheadArmed = true;
}

void InputPage::seriesTextChanged(bool completed)
{
    if (completed) {
        // The sync flag stays set only during selectSeriesInList. The publisher is cleared on
        // every change because it belonged to the series text before.
        m_seriesListSync = true;
        selectSeriesInList(m_series->currentText());
    }
    m_seriesListSync = false;
    m_publisher->setEditText(QString());
}

void InputPage::seriesLeft(bool moveOn)
{
    SharedState& state = m_session.state;
    const QString trimmed = m_series->currentText().trimmed();
    if (trimmed != m_series->currentText()) {
        // Trimming is no typing: it completes nothing.
        const bool armed = state.TypeAheadArmed;
        // Type-ahead is off only for the setEditText call; the earlier armed state is then put
        // back.
        state.TypeAheadArmed = false;
        m_series->setEditText(trimmed);
        state.TypeAheadArmed = armed;
    }
    if (trimmed.isEmpty()) {
        m_publisher->setEditText(QString());
        return;
    }
    std::optional<SeriesFirstRow> first;
    try {
        first = FirstRowOfSeries(m_session.library, state, trimmed);
    } catch (const DbError&) {
        return;
    }
    // For an unknown series, the series number and publisher stay as typed.
    if (!first)
        return; // a new series gets its table with its first issue
    m_seriesNo->setText(first->seriesNo);
    m_publisher->setEditText(first->publisher);
    // Only Tab or Enter moves on, to the issue field or, when that field is hidden, to the title.
    if (moveOn)
        focusIssueField();
}

} // namespace iw
