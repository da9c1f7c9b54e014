#pragma once

#include "reports/report_layout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace iw
{

// A report ready to be shown, printed or saved: texts only, no widgets.
struct ReportDocument {
    struct Column {
        QString caption;
        int width = 10;
        ReportAlign align = ReportAlign::Left;
        bool total = false;
        // Free text (titles, names) may wrap at its words when the page is
        // too narrow; amounts, counts, grades, dates and types never do.
        bool wraps = true;
    };

    enum class LineKind {
        Group,      // heading of a group: `text`
        Row,        // one row: `cells`, `group` is its group's value
        Subtotal,   // after a group: `text` is the label, `cells` the totals
        Gaps,       // after a group's subtotal: `text`, such as "missing: 4, 7-9"
        GrandTotal, // at the end: `text` is the label, `cells` the totals
    };
    struct Line {
        LineKind kind;
        QString text;
        QStringList cells;
        QString group;
    };

    QString title;
    QString library; // the library's name, for the page header
    QDate date;      // the day it was made, for the page header
    QList<Column> columns;
    QString groupCaption; // empty when the rows are not grouped
    QList<Line> lines;
    int rowCount = 0;
    // Some money or count text was no amount: it counted as nothing and
    // is marked with MarkOfNoAmount.
    bool hasMarks = false;

    bool isEmpty() const { return rowCount == 0; }
};

inline const QString NothingToReport = QStringLiteral("Nothing to report.");
inline const QString MarkOfNoAmount = QStringLiteral(" *");
inline const QString NoAmountNote =
    QStringLiteral("* not an amount: counted as nothing in the totals.");

} // namespace iw
