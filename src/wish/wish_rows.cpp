/*
 * Backs the wish list grid with a table model that holds every wish, read in one pass. load and
 * clear wrap the change of rows in a model reset, so attached views refresh once and never see a
 * half-filled list. data maps the seven columns of columnNames to the fields of a Wish and answers
 * only the display and accessible-text roles. headerData gives column titles across the top, and
 * for screen readers alone it gives a spoken name to each row's selector.
 */
#include "wish/wish_rows.h"

#include "data/db_error.h"

namespace iw
{

const QStringList& WishRows::columnNames()
{
    // Built on first call and shared after that. Its size is the column count, so a name added
    // here without a matching case in data shows empty cells.
    static const QStringList names = {QStringLiteral("Type"),     QStringLiteral("Series"),
                                      QStringLiteral("SeriesNo"), QStringLiteral("Issue"),
                                      QStringLiteral("Print"),    QStringLiteral("Title"),
                                      QStringLiteral("Comments")};
    return names;
}

WishRows::WishRows(QObject* parent) : QAbstractTableModel(parent) {}

bool WishRows::load(const LibraryDatabase& library, QString* error)
{
    beginResetModel();
    // Clearing before the read leaves the rows empty rather than stale when readWishes throws a
    // DbError. The reset brackets both outcomes, so views refresh either way.
    m_wishes.clear();
    bool ok = true;
    try {
        m_wishes = readWishes(library);
    } catch (const DbError& failure) {
        ok = false;
        if (error)
            *error = failure.description();
    }
    endResetModel();
    return ok;
}

void WishRows::clear()
{
    beginResetModel();
    m_wishes.clear();
    endResetModel();
}

int WishRows::rowOf(qint64 id) const
{
    for (int row = 0; row < m_wishes.size(); ++row) {
        if (m_wishes.at(row).id == id)
            return row;
    }
    return -1;
}

int WishRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_wishes.size());
}

int WishRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnNames().size());
}

QVariant WishRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const Wish& wish = m_wishes.at(index.row());
    switch (index.column()) {
    case 0:
        // A wish with no type shows an empty cell; otherwise the cell shows the digit that
        // typeDigit gives the type.
        return wish.type ? QVariant(typeDigit(*wish.type)) : QVariant();
    case 1:
        return wish.series;
    case 2:
        return wish.seriesNo;
    case 3:
        return wish.issue;
    case 4:
        return wish.print;
    case 5:
        return wish.title;
    case 6:
        return wish.comments;
    default:
        return {};
    }
}

QVariant WishRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::AccessibleTextRole) {
        // The record selectors show no text, but a screen reader names them.
        if (section < 0 || section >= m_wishes.size())
            return {};
        const Wish& wish = m_wishes.at(section);
        // With no issue, the row is named by its 1-based position, e.g. section 2 gives "Row 3".
        // Otherwise the print text follows the issue with no separator: series "Batman", issue
        // "5", print "2" reads "Batman, Issue 52".
        if (wish.issue.isEmpty())
            return QStringLiteral("Row %1").arg(section + 1);
        const QString issue = QStringLiteral("Issue ") + wish.issue + wish.print;
        return wish.series.isEmpty() ? issue : wish.series + QStringLiteral(", ") + issue;
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columnNames().value(section);
    return {}; // the record selectors carry no number
}

} // namespace iw
