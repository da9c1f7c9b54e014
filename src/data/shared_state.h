#pragma once

#include "data/series_type.h"

#include <QString>
#include <QStringList>

namespace iw
{

// The program-wide values the pages and forms share. Owned by the main window
// and handed on by reference; there are no hidden globals.
struct SharedState {
    // Series type being worked on.
    SeriesType CurrentSeriesType = SeriesType::Regular;
    // Result of the last FindSeriesTable.
    SeriesTableState SeriesState = SeriesTableState::NoTable;
    // Grade code of the grade picked last in any grade picker.
    quint8 CurrentCondID = 0;
    // The last KeyForName created a row.
    bool NewKeyCreated = false;
    bool ConfirmDeletes = true;
    bool BlockFormOpen = false;
    bool GuestsChanged = false;
    // Name completion in combo boxes, shared by all forms.
    bool TypeAheadArmed = false;
    int TypeAheadCaret = 0;
    // Handover from the edit page to the individual comic form.
    QStringList OpenedIssueNames;
    QString EditedSeriesName;
    // Name column of the list shown on the field collection edit page.
    QString FieldListColumn;
};

} // namespace iw
