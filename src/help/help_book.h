#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace iw
{

// One topic of the help file.
struct HelpTopicText {
    QString id;
    QString title;
    QStringList keywords;
    QString body;       // HTML
    bool popup = false; // a field's pop-up topic: searchable, not listed in Contents
};

// One line of the keyword index: a keyword and the topic it leads to.
struct HelpIndexEntry {
    QString keyword;
    QString topicId;
    QString shown; // the line as listed: the keyword, with the topic's title when
                   // the keyword leads to more than one topic
};

// The program's help file, read whole. Its form, plain UTF-8 text:
//
//   INKWARDEN HELP 1
//   @topic welcome
//   @title Welcome to Inkwarden
//   @keywords starting; pages
//   <p>HTML body, up to the next @topic line.</p>
//
// `@popup` among a topic's header lines keeps it out of the Contents. Links
// between topics are written <a href="topic:id">.
class HelpBook
{
public:
    // The book in the file at `path`; nothing when the file is missing,
    // unreadable or not a help file (`error` says why).
    static std::optional<HelpBook> read(const QString& path, QString* error = nullptr);
    static std::optional<HelpBook> parse(const QString& text, QString* error = nullptr);

    const QList<HelpTopicText>& topics() const { return m_topics; }
    const HelpTopicText* find(const QString& id) const;
    // The topics of the Contents, in the file's order; the first is the one
    // the Contents opens at.
    QList<const HelpTopicText*> contents() const;
    // Every keyword with its topic, sorted without regard to letter case.
    QList<HelpIndexEntry> index() const;
    // The entries of the index whose keyword holds `typed` (letter case
    // ignored), those that begin with it first; all of them for an empty text.
    QList<HelpIndexEntry> search(const QString& typed) const;
    // The ids that the topics' links point to.
    QStringList linkedIds() const;

private:
    QList<HelpTopicText> m_topics;
};

} // namespace iw
