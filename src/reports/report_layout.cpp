#include "reports/report_layout.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace iw
{

// The message is stored as UTF-8 for what(), and text() decodes it again, so text() gives back the
// text passed here.
ReportLayoutError::ReportLayoutError(const QString& text) : std::runtime_error(text.toStdString())
{
}

QString ReportLayoutError::text() const
{
    return QString::fromStdString(what());
}

namespace
{

// One logical line: its keyword, the rest with any continued lines joined by newlines, and the
// 1-based number of its first physical line.
struct Line {
    int number;
    QString keyword;
    QString rest;
};

// Words separated by blanks; "quoted words" keep their blanks. A "," ends a
// word on its own, for sort lists.
QStringList splitWords(const QString& text, bool* unclosed)
{
    QStringList words;
    QString word;
    bool inQuotes = false;
    // Set by a quote as well as by a character, so an empty quoted word "" still counts as a word.
    bool have = false;
    for (const QChar c : text) {
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            have = true;
        } else if (c.isSpace() || c == QLatin1Char(',')) {
            if (have)
                words << word;
            word.clear();
            have = false;
        } else {
            word += c;
            have = true;
        }
    }
    if (have)
        words << word;
    *unclosed = inQuotes;
    return words;
}

class Parser
{
public:
    explicit Parser(const QString& fileName) : m_fileName(fileName) {}

    [[noreturn]] void fail(int line, const QString& why) const
    {
        const QString where = m_fileName.isEmpty()
                                  ? QStringLiteral("The report layout")
                                  : QStringLiteral("The report layout ''%1''").arg(m_fileName);
        throw ReportLayoutError(
            QStringLiteral("%1 cannot be used: line %2: %3").arg(where).arg(line).arg(why));
    }

    QStringList words(const Line& line) const
    {
        bool unclosed = false;
        const QStringList w = splitWords(line.rest, &unclosed);
        if (unclosed)
            fail(line.number, QStringLiteral("a quotation mark is not closed."));
        return w;
    }

    ReportLayout parse(const QString& text)
    {
        QList<Line> lines;
        // A trailing '\r' is chopped, so text with CRLF line ends reads the same as text with LF
        // alone.
        const QStringList raw = text.split(QLatin1Char('\n'));
        for (int i = 0; i < raw.size(); ++i) {
            QString l = raw.at(i);
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
            // Only a '#' that comes first after leading blanks marks a comment; a '#' further on
            // stays part of the line's text.
            if (l.trimmed().isEmpty() || l.trimmed().startsWith(QLatin1Char('#')))
                continue;
            // A continuation is trimmed and joined with a newline, which lets sql run over many
            // lines. Blank or comment lines between do not end the continuation. Before any
            // keyword, a continued line fails with its own physical line number.
            if (l.at(0).isSpace()) {
                if (lines.isEmpty())
                    fail(i + 1, QStringLiteral("a continued line comes first."));
                lines.last().rest += QLatin1Char('\n') + l.trimmed();
                continue;
            }
            const qsizetype blank = l.indexOf(QRegularExpression(QStringLiteral("\\s")));
            lines.append({i + 1, blank < 0 ? l : l.left(blank),
                          blank < 0 ? QString() : l.mid(blank).trimmed()});
        }

        ReportLayout layout;
        bool haveSource = false;
        // A later title, sql or count line replaces an earlier one, while column and sort lines
        // add to what came before.
        for (const Line& line : lines) {
            if (line.keyword == QLatin1String("title")) {
                // The title is kept as written rather than split into words, so any quotes stay in
                // it.
                layout.title = line.rest;
            } else if (line.keyword == QLatin1String("sql")) {
                layout.sql = line.rest;
            } else if (line.keyword == QLatin1String("source")) {
                readSource(line, layout);
                haveSource = true;
            } else if (line.keyword == QLatin1String("column")) {
                layout.columns << readColumn(line);
            } else if (line.keyword == QLatin1String("group")) {
                readGroup(line, layout);
            } else if (line.keyword == QLatin1String("sort")) {
                for (const QString& w : words(line)) {
                    // Each word is field, field:number or field:text. For example, "issue:number,
                    // title" sorts by issue as numbers and then by title as text. A bare field
                    // sorts as text.
                    const qsizetype colon = w.indexOf(QLatin1Char(':'));
                    const QString how = colon < 0 ? QString() : w.mid(colon + 1);
                    if (!how.isEmpty() && how != QLatin1String("number") &&
                        how != QLatin1String("text"))
                        fail(line.number, QStringLiteral("a sort is by number or by text."));
                    layout.sort.append(
                        {colon < 0 ? w : w.left(colon), how == QLatin1String("number")});
                }
            } else if (line.keyword == QLatin1String("count")) {
                const QStringList w = words(line);
                if (w.size() != 2)
                    fail(line.number, QStringLiteral("count takes the word for one and for many."));
                layout.countOne = w.at(0);
                layout.countMany = w.at(1);
            } else {
                fail(line.number,
                     QStringLiteral("''%1'' is not a word of layouts.").arg(line.keyword));
            }
        }
        if (layout.title.isEmpty())
            fail(0, QStringLiteral("the layout has no title."));
        if (!haveSource || layout.sql.isEmpty())
            fail(0, QStringLiteral("the layout has no source or no sql."));
        if (layout.columns.isEmpty())
            fail(0, QStringLiteral("the layout has no column."));
        // produceReport replaces {table} with each series table's quoted name, so a series sql
        // without it could not be aimed at a table.
        if (layout.source == ReportSource::Series && !layout.sql.contains(QLatin1String("{table}")))
            fail(0, QStringLiteral("a series source needs {table} in its sql."));
        return layout;
    }

private:
    void readSource(const Line& line, ReportLayout& layout)
    {
        const QStringList w = words(line);
        // Only the single word query is accepted; anything else must follow the series form
        // checked next.
        if (w == QStringList{QStringLiteral("query")}) {
            layout.source = ReportSource::Query;
            return;
        }
        if (w.size() < 2 || w.size() > 3 || w.at(0) != QLatin1String("series") ||
            (w.size() == 3 && w.at(2) != QLatin1String("chosen")))
            fail(line.number, QStringLiteral("the source is query, series T or series T chosen."));
        layout.source = ReportSource::Series;
        layout.chosenSeries = w.size() == 3;
        // all leaves seriesType empty, so tables of every series type are read. A chosen series
        // has to name one type.
        if (w.at(1) == QLatin1String("all")) {
            if (layout.chosenSeries)
                fail(line.number, QStringLiteral("a chosen series has one type."));
            layout.seriesType.reset();
        } else {
            bool ok = false;
            // ok catches words that are not numbers, while the empty optional catches digits
            // seriesTypeOfDigit rejects.
            layout.seriesType = seriesTypeOfDigit(w.at(1).toInt(&ok));
            if (!ok || !layout.seriesType)
                fail(line.number, QStringLiteral("a series type is 1 to 4 or all."));
        }
    }

    ReportColumnSpec readColumn(const Line& line)
    {
        const QStringList w = words(line);
        if (w.size() < 2)
            fail(line.number, QStringLiteral("a column needs a caption and a field."));
        ReportColumnSpec c;
        c.caption = w.at(0);
        c.field = w.at(1);
        // Only the first '=' splits an option, so a value may itself contain '='. total is matched
        // as the whole option, so total=x is rejected.
        for (const QString& option : w.mid(2)) {
            const QString key = option.section(QLatin1Char('='), 0, 0);
            const QString value = option.section(QLatin1Char('='), 1);
            if (key == QLatin1String("width")) {
                bool ok = false;
                c.width = value.toInt(&ok);
                if (!ok || c.width < 1 || c.width > 200)
                    fail(line.number, QStringLiteral("a width is 1 to 200 characters."));
            } else if (key == QLatin1String("align")) {
                static const QStringList aligns = {QStringLiteral("left"), QStringLiteral("right"),
                                                   QStringLiteral("center")};
                if (!aligns.contains(value))
                    fail(line.number, QStringLiteral("align is left, right or center."));
                // The position in this list is cast to ReportAlign, so the list's order decides
                // the value stored.
                c.align = ReportAlign(aligns.indexOf(value));
            } else if (key == QLatin1String("show")) {
                static const QStringList shows = {QStringLiteral("text"),  QStringLiteral("money"),
                                                  QStringLiteral("count"), QStringLiteral("date"),
                                                  QStringLiteral("grade"), QStringLiteral("type")};
                if (!shows.contains(value))
                    fail(line.number,
                         QStringLiteral("show is text, money, count, date, grade or type."));
                // As with align, the position in the list is what becomes the ReportShow value.
                c.show = ReportShow(shows.indexOf(value));
            } else if (option == QLatin1String("total")) {
                c.total = true;
            } else if (key == QLatin1String("times") && !value.isEmpty()) {
                c.times = value;
            } else if (key == QLatin1String("minus") && !value.isEmpty()) {
                c.minus = value;
            } else {
                fail(line.number, QStringLiteral("''%1'' is no column option.").arg(option));
            }
        }
        // These checks run after all options have been read, so the options may come in any order.
        if (c.total && c.show != ReportShow::Money && c.show != ReportShow::Count)
            fail(line.number, QStringLiteral("only money and counts have totals."));
        if (!c.times.isEmpty() && c.show != ReportShow::Money)
            fail(line.number, QStringLiteral("only money is multiplied."));
        if (!c.minus.isEmpty() && (c.show != ReportShow::Money || !c.times.isEmpty()))
            fail(line.number, QStringLiteral("only money, not multiplied, is subtracted."));
        return c;
    }

    void readGroup(const Line& line, ReportLayout& layout)
    {
        const QStringList w = words(line);
        if (w.isEmpty())
            fail(line.number, QStringLiteral("a group needs a field."));
        layout.groupField = w.at(0);
        // When no caption= option is given, the caption is the field name itself.
        layout.groupCaption = w.at(0);
        for (const QString& option : w.mid(1)) {
            const QString key = option.section(QLatin1Char('='), 0, 0);
            const QString value = option.section(QLatin1Char('='), 1);
            // The value is checked before the key, so a bare word such as x fails with "needs a
            // value" rather than "no group option".
            if (value.isEmpty())
                fail(line.number, QStringLiteral("''%1'' needs a value.").arg(key));
            if (key == QLatin1String("caption"))
                layout.groupCaption = value;
            else if (key == QLatin1String("gaps"))
                layout.gapsField = value;
            else if (key == QLatin1String("runs"))
                layout.runsField = value;
            else
                fail(line.number, QStringLiteral("''%1'' is no group option.").arg(option));
        }
    }

    QString m_fileName;
};

} // namespace

// fileName is used only to name the layout in error messages; when it is empty, they say "The
// report layout".
ReportLayout parseReportLayout(const QString& text, const QString& fileName)
{
    return Parser(fileName).parse(text);
}

ReportLayout loadReportLayout(const QString& path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    // Text mode turns CRLF line ends into '\n'. The message names only the file, not its full
    // path.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ReportLayoutError(QStringLiteral("The report layout ''%1'' cannot be read: %2")
                                    .arg(name, file.errorString()));
    return parseReportLayout(QString::fromUtf8(file.readAll()), name);
}

} // namespace iw
