#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace iw
{

// One record of a CSV file and the line of the file it starts on (1 is the
// first line), so that a message can point at it.
struct CsvRecord {
    int line = 0;
    QStringList cells;

    // Every cell is empty after trimming: a blank line of a spreadsheet.
    bool isBlank() const;
};

// A CSV file read whole: its first record as the headers, the others as rows.
struct CsvTable {
    QChar delimiter = QLatin1Char(',');
    QStringList headers;
    QList<CsvRecord> rows;
    QString folder; // of the file read: where the paths it names start
};

// Reads CSV text (RFC 4180: quoted cells may hold delimiters, line breaks and
// doubled quotes; CRLF or LF line ends). The delimiter is a comma or a
// semicolon, whichever the first line holds more of outside quotes, as
// spreadsheets set to a decimal comma write semicolons. A leading byte-order
// mark is dropped. An unclosed quote runs to the end of the text.
CsvTable parseCsv(const QString& text);

// Reads a CSV file as UTF-8; `error` says why not when it cannot be read.
std::optional<CsvTable> readCsvFile(const QString& path, QString* error);

// One record written as RFC 4180 text with its CRLF: a cell holding the
// delimiter, a quote, a line break or surrounding spaces is quoted.
QString csvRecordText(const QStringList& cells, QChar delimiter = QLatin1Char(','));

// A cell a spreadsheet would run as a formula (one starting with "=", "+",
// "-", "@", a tab or a carriage return) with a "'" before it, which makes it
// text there. Amounts and whole numbers ("-1.00", "-$3.00", "+2") stay as
// they are: a spreadsheet reads them as numbers, not formulas. A cell whose
// "'"s already stand before such a character gets one more, so that
// unguardedCell gives back every cell exactly.
QString guardedCell(const QString& cell);
// The cell without the "'" that guardedCell put before a formula character;
// any other cell, one starting with "'" as a title may, as it is.
QString unguardedCell(const QString& cell);

} // namespace iw
