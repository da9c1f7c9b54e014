#pragma once

#include "data/series_type.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace iw
{

class LibraryDatabase;
struct SharedState;

// The fourteen kinds of report the reports page offers, and which layout
// prints each of their entries.
struct ReportKind {
    QString button;  // caption of its button
    QString help;    // the button's help text
    QString frame;   // caption of the frame around the list of choices
    QString heading; // what it prints; empty: the heading stays as it was
    // The fixed entries, each with the layout file that prints it.
    QList<std::pair<QString, QString>> fixed;
    // What else is listed: the series of a type, or the names of a table.
    std::optional<SeriesType> listedType;
    QString listedTable;
    // The layout that prints one listed series or name.
    QString chosenLayout;
};

inline constexpr int ReportKindCount = 14;

// By index 0..13, in the order of the page's buttons.
const QList<ReportKind>& reportKinds();

// One report to make: its layout file (a name in the program's folder) and
// the entry chosen, bound into the layout's query.
struct ReportOrder {
    QString layoutFile;
    QString choice;
};

// The report for `entry` of kind `kind`; nothing for an empty entry or a
// kind out of range.
std::optional<ReportOrder> reportForEntry(int kind, const QString& entry);

// The entries the list offers for `kind`: the series of its type (with or
// without issues; CurrentSeriesType becomes that type), the fixed entries,
// the names of its table; not yet sorted.
QStringList reportEntries(const LibraryDatabase& library, SharedState& state, int kind);

// Every layout file the fourteen kinds use, each once.
QStringList reportLayoutFiles();

} // namespace iw
