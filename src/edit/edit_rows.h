#pragma once

#include "data/issue_row.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace iw
{

class LibraryDatabase;
class Prompter;

// The rows of one series table as the edit grid shows them, ordered by
// series number, issue and print letter, each known by its rowid. Edits of a
// cell pass the cell-commit rules and are written at once; a value the
// library refuses is reported and the row shows what is stored. With no
// series loaded the row set is empty and keeps its columns.
class EditRowSet : public QAbstractTableModel
{
public:
    // Grid columns that the user may not change in place: the place in
    // the series, and the raw keys and grade code, which the comic form changes
    // with their use counts.
    static bool isLocked(int column);
    // The column names of the grid in its order, and their captions.
    static const QStringList& columnNames();
    static const QStringList& captions();
    // The captions by column name, for messages about a cell.
    static const FieldNames& fieldNames();
    static int columnOf(const QString& name);

    EditRowSet(LibraryDatabase& library, Prompter& prompter, QObject* parent = nullptr);

    // Shows the rows of `table`. On failure the row set is empty, and the
    // engine's text is in `error`.
    bool load(const QString& table, QString* error = nullptr);
    // Lets go of the rows: the empty grid.
    void clear();
    const QString& table() const { return m_table; }

    qint64 rowId(int row) const;
    QVariant stored(int row, const QString& column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool readRow(int row);

    LibraryDatabase& m_library;
    Prompter& m_prompter;
    QString m_table;
    QList<qint64> m_rowIds;
    QList<QVariantList> m_rows;
};

// The cell-commit rules of the edit grid: what a typed cell text writes,
// given the row as stored (by column name). Current Value and Near Mint
// Value give the condition value of the near-mint value and the grade (a
// typed current value stays when there is none to compute), an empty Copies
// is 1, and a date loses its "/" and gets its leading "0".
QVariantMap cellCommit(const QString& column, const QString& typed, const QVariantMap& row);

// Why a typed count (Copies, Sale, Autograph) cannot be stored, or nothing.
// The message calls the count `field`, or the input page's caption for it.
std::optional<QString> countProblem(const QString& column, const QString& typed,
                                    const QString& field = {});

} // namespace iw
