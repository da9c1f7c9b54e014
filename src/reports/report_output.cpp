/*
 * Turns a finished ReportDocument into an HTML table or comma-separated text. reportHtml
 * optionally puts the title and reportSubtitle on top, then emits one table: captions in a thead,
 * then one row per document line, styled by its kind. Subtotal and grand-total rows merge every
 * column before the first total column into one label cell. reportCsv writes the title and
 * captions, then the lines, with a group column in front when the report is grouped. Every CSV
 * cell goes through guardedCell and then quoting.
 */
#include "reports/report_output.h"

#include "importexport/csv_text.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace iw
{

namespace
{

// Gives the HTML align attribute value; Left, and any value not listed, falls through to "left".
QString alignOf(ReportAlign align)
{
    switch (align) {
    case ReportAlign::Right:
        return QStringLiteral("right");
    case ReportAlign::Center:
        return QStringLiteral("center");
    case ReportAlign::Left:
        break;
    }
    return QStringLiteral("left");
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Quotes only when the text holds a comma, a double quote or a line break, doubling inner quotes:
// a "b" becomes "a ""b""".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList& fields)
{
    QStringList out;
    // A title or name that a spreadsheet would run as a formula goes out as text.
    for (const QString& f : fields)
        out << csvField(guardedCell(f));
    // Every line, the last included, ends in CR LF.
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace

QString reportSubtitle(const ReportDocument& doc)
{
    // The C locale keeps month names in English whatever the system language is.
    return QStringLiteral("Library: %1  -  %2")
        .arg(doc.library, QLocale::c().toString(doc.date, QStringLiteral("d MMMM yyyy")));
}

QString reportHtml(const ReportDocument& doc, bool withHeading)
{
    QString html = QStringLiteral("<html><body>");
    if (withHeading)
        html +=
            QStringLiteral("<h2>%1</h2><p>%2</p>").arg(esc(doc.title), esc(reportSubtitle(doc)));
    if (doc.isEmpty()) {
        html += QStringLiteral("<p>%1</p></body></html>").arg(esc(NothingToReport));
        return html;
    }
    const int n = int(doc.columns.size());
    int widthSum = 0;
    for (const auto& c : doc.columns)
        widthSum += c.width;
    const auto firstTotal = std::find_if(doc.columns.cbegin(), doc.columns.cend(),
                                         [](const ReportDocument::Column& c) { return c.total; });
    // Count of columns before the first total column, at least 1. For No., Issue, Value(total) it
    // is 2. With no total column find_if gives the end, so the label spans every column.
    const int labelSpan = std::max(1, int(firstTotal - doc.columns.cbegin()));

    // Whole percentages that add up to the page's width: what rounding
    // leaves over goes to the widest column.
    QList<int> percent;
    // Widths 3, 5 and 9 (sum 17) give 17, 29 and 52, which add to 98, so the widest column gets
    // 54. The floor of 1 can push the sum past 100; then the widest column gives up the excess.
    for (const auto& c : doc.columns)
        percent << std::max(1, c.width * 100 / std::max(1, widthSum));
    const auto widest = std::max_element(percent.begin(), percent.end());
    *widest += 100 - std::accumulate(percent.cbegin(), percent.cend(), 0);
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">"
                           "<thead><tr>");
    for (int i = 0; i < n; ++i)
        html += QStringLiteral("<th width=\"%1%\" align=\"%2\" style=\"border-bottom: 1px solid "
                               "black;\">%3</th>")
                    .arg(percent.at(i))
                    .arg(alignOf(doc.columns.at(i).align), esc(doc.columns.at(i).caption));
    html += QStringLiteral("</tr></thead>");

    // Cells before labelSpan are covered by the label cell; value(i) yields an empty cell where
    // the line has fewer cells than columns.
    auto totalsRow = [&](const ReportDocument::Line& line, const QString& style) {
        QString tr = QStringLiteral("<tr><td colspan=\"%1\" style=\"%2\">%3</td>")
                         .arg(labelSpan)
                         .arg(style, esc(line.text));
        for (int i = labelSpan; i < n; ++i)
            tr += QStringLiteral("<td align=\"%1\" style=\"%2\">%3</td>")
                      .arg(alignOf(doc.columns.at(i).align), style, esc(line.cells.value(i)));
        return tr + QStringLiteral("</tr>");
    };

    for (const ReportDocument::Line& line : doc.lines) {
        switch (line.kind) {
        case ReportDocument::LineKind::Group:
            html += QStringLiteral("<tr><td colspan=\"%1\" style=\"font-weight: bold; "
                                   "padding-top: 8px;\">%2</td></tr>")
                        .arg(n)
                        .arg(esc(line.text.isEmpty() ? QStringLiteral("(none)") : line.text));
            break;
        case ReportDocument::LineKind::Row:
            html += QStringLiteral("<tr>");
            for (int i = 0; i < n; ++i)
                html += QStringLiteral("<td align=\"%1\">%2</td>")
                            .arg(alignOf(doc.columns.at(i).align), esc(line.cells.value(i)));
            html += QStringLiteral("</tr>");
            break;
        case ReportDocument::LineKind::Subtotal:
            html +=
                totalsRow(line, QStringLiteral("font-style: italic; border-top: 1px solid gray;"));
            break;
        case ReportDocument::LineKind::Gaps:
            html +=
                QStringLiteral("<tr><td colspan=\"%1\" style=\"font-style: italic;\">%2</td></tr>")
                    .arg(n)
                    .arg(esc(line.text));
            break;
        case ReportDocument::LineKind::GrandTotal:
            html +=
                totalsRow(line, QStringLiteral("font-weight: bold; border-top: 2px solid black; "
                                               "padding-top: 6px;"));
            break;
        }
    }
    html += QStringLiteral("</table>");
    // The note follows the table only when some amount was marked as no amount.
    if (doc.hasMarks)
        html += QStringLiteral("<p><small>%1</small></p>").arg(esc(NoAmountNote));
    return html + QStringLiteral("</body></html>");
}

QString reportCsv(const ReportDocument& doc)
{
    // A group caption makes an extra first column holding each row's group value.
    const bool grouped = !doc.groupCaption.isEmpty();
    QString csv = csvLine({doc.title});
    QStringList captions;
    if (grouped)
        captions << doc.groupCaption;
    for (const auto& c : doc.columns)
        captions << c.caption;
    csv += csvLine(captions);
    if (doc.isEmpty())
        return csv + csvLine({NothingToReport});
    for (const ReportDocument::Line& line : doc.lines) {
        QStringList fields;
        switch (line.kind) {
        case ReportDocument::LineKind::Group:
            // Skipped because the group column already repeats the heading on each row.
            continue; // every row names its group
        case ReportDocument::LineKind::Row:
            if (grouped)
                fields << line.group;
            fields << line.cells;
            break;
        case ReportDocument::LineKind::Subtotal:
        case ReportDocument::LineKind::GrandTotal:
            // Grouped, the label goes into the group column ahead of the cells. Ungrouped, it
            // replaces the first cell, which the totals leave for the label.
            fields = line.cells;
            if (grouped)
                fields.prepend(line.text);
            else
                fields[0] = line.text;
            break;
        case ReportDocument::LineKind::Gaps:
            // The missing-numbers text stays one field, not split across columns.
            fields << line.text;
            break;
        }
        csv += csvLine(fields);
    }
    if (doc.hasMarks)
        csv += csvLine({NoAmountNote});
    return csv;
}

} // namespace iw
