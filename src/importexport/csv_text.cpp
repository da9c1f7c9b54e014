/*
 * Reads and writes CSV text. parseCsv walks the text one character at a time with a quoted flag,
 * gathers cells into records, notes the line each record starts on, and then splits off the first
 * record as the headers. readCsvFile adds UTF-8 decoding, an error message and the file's folder.
 * csvRecordText quotes a cell only when it must, and ends each record with CRLF. guardedCell puts
 * a leading "'" before formula characters and unguardedCell strips it, so
 * unguardedCell(guardedCell(x)) gives x back.
 */
#include "importexport/csv_text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace iw
{

bool CsvRecord::isBlank() const
{
    for (const QString& cell : cells) {
        // A cell of spaces only counts as empty.
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

namespace
{

QChar guessDelimiter(QStringView text)
{
    // Only the first line, outside quotes, is counted: "a;b,c;d" gives 2 semicolons against 1
    // comma, so ';'. A tie, including a line with neither, gives a comma.
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote inside a quoted cell flips the flag twice and so leaves it on.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

} // namespace

CsvTable parseCsv(const QString& source)
{
    QStringView text(source);
    // Without this, the byte-order mark would become the first character of the first header.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    CsvTable table;
    table.delimiter = guessDelimiter(text);

    QList<CsvRecord> records;
    CsvRecord record;
    QString cell;
    int line = 1;
    record.line = 1;
    bool quoted = false;
    bool recordOpen = false; // something of the current record has been read
    // An empty cell is still appended, so "a,,b" gives three cells.
    auto endCell = [&] {
        record.cells << cell;
        cell.clear();
    };
    auto endRecord = [&] {
        endCell();
        records << record;
        record = CsvRecord{};
        recordOpen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes stand for one; skipping the second keeps it from
                // closing the cell.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside a quoted cell stays in the cell but is counted, so the next
                // record's line number stays right.
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (!recordOpen) {
            record.line = line;
            recordOpen = true;
        }
        // A quote in the middle of an unquoted cell also opens quoting; text after the closing
        // quote joins the same cell.
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == table.delimiter) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF ends one record, not two; a lone CR or LF also ends one. An empty line gives a
            // record with one empty cell.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
        } else {
            cell += c;
        }
    }
    // A last record with no line end after it is still kept, as is one cut off inside quotes; text
    // that ends in a line break adds no empty record.
    if (recordOpen || quoted)
        endRecord();

    // Empty text gives no headers and no rows.
    if (!records.isEmpty())
        table.headers = records.takeFirst().cells;
    table.rows = records;
    return table;
}

std::optional<CsvTable> readCsvFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file ''%1'' cannot be read: %2")
                         .arg(QFileInfo(path).fileName(), file.errorString());
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    // Any invalid UTF-8 sequence in the file rejects the whole file.
    if (utf8.hasError()) {
        if (error)
            *error = QStringLiteral("The file ''%1'' is not UTF-8 text. Save it from the "
                                    "spreadsheet as CSV UTF-8 and try again.")
                         .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    CsvTable table = parseCsv(text);
    table.folder = QFileInfo(path).absolutePath();
    return table;
}

QString csvRecordText(const QStringList& cells, QChar delimiter)
{
    QStringList written;
    for (const QString& cell : cells) {
        // Surrounding spaces are quoted too, so a reader that trims unquoted cells keeps them. For
        // example, he said "hi" is written as "he said ""hi""".
        const bool quote = cell.contains(delimiter) || cell.contains(QLatin1Char('"')) ||
                           cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r')) ||
                           cell != cell.trimmed();
        if (quote)
            written << QLatin1Char('"') +
                           QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                           QLatin1Char('"');
        else
            written << cell;
    }
    return written.join(delimiter) + QStringLiteral("\r\n");
}

namespace
{

// Characters that make a spreadsheet read a cell as a formula (or, for a
// tab and a carriage return, that spreadsheets skip before reading one).
bool startsFormula(QStringView text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

// The "'"s before a formula character: -1 when the text is not such.
qsizetype guardQuotes(QStringView text)
{
    qsizetype quotes = 0;
    // Counts the leading "'"s, so "''=x" gives 2.
    while (quotes < text.size() && text.at(quotes) == QLatin1Char('\''))
        ++quotes;
    return startsFormula(text.mid(quotes)) ? quotes : -1;
}

// A signed number or amount as the money fields and number columns write
// them: "-1", "+2.5", "-$1,234.50", "-$.75".
bool isSignedAmount(const QString& text)
{
    static const QRegularExpression amount(
        QStringLiteral("^[-+]\\$?(?:(?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d*)?|\\.\\d+)$"));
    return amount.match(text).hasMatch();
}

} // namespace

QString guardedCell(const QString& cell)
{
    const qsizetype quotes = guardQuotes(cell);
    // With no "'" before it, a signed amount stays as it is: "-5" is unchanged, "=SUM(A1)" becomes
    // "'=SUM(A1)", and "'-5" becomes "''-5".
    if (quotes < 0 || (quotes == 0 && isSignedAmount(cell)))
        return cell;
    return QLatin1Char('\'') + cell;
}

QString unguardedCell(const QString& cell)
{
    // "''-5" loses one "'" and becomes "'-5". "'Til" is returned unchanged, because no formula
    // character follows its "'".
    return guardQuotes(cell) > 0 ? cell.mid(1) : cell;
}

} // namespace iw
