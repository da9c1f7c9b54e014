#pragma once

#include "wish/wish_list.h"

#include <QAbstractTableModel>

namespace iw
{

class LibraryDatabase;

// The rows of the wish list as its grid shows them, in the columns and the
// order of QWish, each known by its WishID. Read whole, so that no statement
// stays open on the library between operations.
class WishRows : public QAbstractTableModel
{
public:
    // Column names of the grid in its order.
    static const QStringList& columnNames();

    explicit WishRows(QObject* parent = nullptr);

    // Reads every wish of `library`; on failure the rows are empty and the
    // engine's text is in `error`.
    bool load(const LibraryDatabase& library, QString* error = nullptr);
    // Lets go of the rows.
    void clear();

    const Wish& wish(int row) const { return m_wishes.at(row); }
    // The row of the wish `id`, or -1.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<Wish> m_wishes;
};

} // namespace iw
