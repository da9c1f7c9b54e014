/*
 * Reads the help file into an ordered list of topics and answers the help window's queries over
 * it. parse walks the text once: each @topic line opens a topic, the @ lines right after it are
 * its header, and the other lines up to the next @topic are its body. It then refuses a book with
 * an untitled topic or with nothing for the Contents. index, search and contents are worked out
 * again from the topics on each call, with search built on index.
 */
#include "help/help_book.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace iw
{

namespace
{

const QString Signature = QStringLiteral("INKWARDEN HELP 1");

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

std::optional<HelpBook> HelpBook::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    // The file is decoded as UTF-8. A read error and a parse error both reach the caller through
    // `error`.
    return parse(QString::fromUtf8(file.readAll()), error);
}

std::optional<HelpBook> HelpBook::parse(const QString& text, QString* error)
{
    // Splitting on LF and then dropping one trailing CR accepts both Unix and Windows line ends.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.isEmpty() || lines.first().trimmed() != Signature) {
        fail(error, QStringLiteral("not a help file"));
        return std::nullopt;
    }

    HelpBook book;
    QSet<QString> ids;
    HelpTopicText* topic = nullptr;
    bool inHeader = false;
    QStringList body;
    // Ends the topic being read by joining and trimming its body, so blank lines around the body
    // vanish. It runs at each @topic and once after the last line.
    auto finish = [&] {
        if (topic)
            topic->body = body.join(QLatin1Char('\n')).trimmed();
        body.clear();
    };
    for (int n = 1; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        const auto where = QStringLiteral("line %1: ").arg(n + 1);
        if (line.startsWith(QLatin1String("@topic"))) {
            finish();
            const QString id = line.mid(6).trimmed();
            // Ids must be single words and unique, because links and index entries name topics by
            // id and find returns the first match.
            if (id.isEmpty() || id.contains(QLatin1Char(' ')) || ids.contains(id)) {
                fail(error, where + QStringLiteral("a topic needs an id of its own"));
                return std::nullopt;
            }
            ids.insert(id);
            book.m_topics.append(HelpTopicText{});
            // The pointer is taken only after the append, and finish runs before the next append,
            // so it points at the topic now being read.
            topic = &book.m_topics.last();
            topic->id = id;
            inHeader = true;
            continue;
        }
        if (!topic) {
            if (!line.trimmed().isEmpty()) {
                fail(error, where + QStringLiteral("text before the first topic"));
                return std::nullopt;
            }
            continue;
        }
        // Only the @ lines straight after @topic are headers. Once a body line has come, later @
        // lines other than @topic are body text.
        if (inHeader && line.startsWith(QLatin1Char('@'))) {
            if (line.startsWith(QLatin1String("@title "))) {
                topic->title = line.mid(7).trimmed();
            } else if (line.startsWith(QLatin1String("@keywords "))) {
                // For example, "@keywords starting; pages;" gives "starting" and "pages", because
                // empty pieces are dropped.
                for (const QString& word : line.mid(10).split(QLatin1Char(';'))) {
                    if (!word.trimmed().isEmpty())
                        topic->keywords << word.trimmed();
                }
            } else if (line.trimmed() == QLatin1String("@popup")) {
                topic->popup = true;
            } else {
                fail(error, where + QStringLiteral("unknown header ") + line);
                return std::nullopt;
            }
            continue;
        }
        inHeader = false;
        body << line;
    }
    finish();
    for (const HelpTopicText& each : std::as_const(book.m_topics)) {
        if (each.title.isEmpty()) {
            fail(error, QStringLiteral("topic %1 has no title").arg(each.id));
            return std::nullopt;
        }
    }
    // A book whose topics are all @popup has nothing for the Contents to open at, so it is
    // refused.
    if (book.contents().isEmpty()) {
        fail(error, QStringLiteral("no topic to open at"));
        return std::nullopt;
    }
    return book;
}

const HelpTopicText* HelpBook::find(const QString& id) const
{
    for (const HelpTopicText& topic : m_topics) {
        if (topic.id == id)
            return &topic;
    }
    return nullptr;
}

QList<const HelpTopicText*> HelpBook::contents() const
{
    QList<const HelpTopicText*> listed;
    for (const HelpTopicText& topic : m_topics) {
        if (!topic.popup)
            listed << &topic;
    }
    return listed;
}

QList<HelpIndexEntry> HelpBook::index() const
{
    QList<HelpIndexEntry> entries;
    for (const HelpTopicText& topic : m_topics) {
        for (const QString& keyword : topic.keywords)
            entries.append({keyword, topic.id, keyword});
    }
    // The sort is stable, so equal keywords keep the file's order and lie next to each other for
    // the loop below.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
                         return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0;
                     });
    // A keyword shared by several topics says which topic each line opens.
    for (int i = 0; i < entries.size(); ++i) {
        auto same = [&](int j) {
            return j >= 0 && j < entries.size() &&
                   entries[j].keyword.compare(entries[i].keyword, Qt::CaseInsensitive) == 0;
        };
        // Checking both neighbours marks every member of a run. For example, "pages" leading to
        // the welcome topic becomes "pages (Welcome to Inkwarden)". find cannot fail here, because
        // each topicId came from m_topics.
        if (same(i - 1) || same(i + 1))
            entries[i].shown = entries[i].keyword + QStringLiteral(" (") +
                               find(entries[i].topicId)->title + QLatin1Char(')');
    }
    return entries;
}

QList<HelpIndexEntry> HelpBook::search(const QString& typed) const
{
    const QString wanted = typed.trimmed();
    const QList<HelpIndexEntry> all = index();
    if (wanted.isEmpty())
        return all;
    // Each group keeps the index order. For "age", "agents" comes before "pages".
    QList<HelpIndexEntry> first;
    QList<HelpIndexEntry> then;
    for (const HelpIndexEntry& entry : all) {
        if (entry.keyword.startsWith(wanted, Qt::CaseInsensitive))
            first << entry;
        else if (entry.keyword.contains(wanted, Qt::CaseInsensitive))
            then << entry;
    }
    return first + then;
}

QStringList HelpBook::linkedIds() const
{
    // Captures the id after "topic:" in each href. removeDuplicates keeps the first occurrence.
    static const QRegularExpression link(QStringLiteral(R"re(href\s*=\s*"topic:([^"]*)")re"));
    QStringList ids;
    for (const HelpTopicText& topic : m_topics) {
        auto matches = link.globalMatch(topic.body);
        while (matches.hasNext())
            ids << matches.next().captured(1);
    }
    ids.removeDuplicates();
    return ids;
}

} // namespace iw
