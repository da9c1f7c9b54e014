/*
 * Checks the help-book parser, first on a small text and then on the file that ships. The small
 * text has three topics, one of them a pop-up, with a keyword shared by two topics. One parse of
 * it covers topic order, lookups, contents, links and keyword search. Data rows supply texts that
 * must be refused, and typed searches with the entries they must return, in order. A last test
 * reads the real file and checks that every topic the program names and every link target is in
 * it.
 */
#include "help/help_book.h"
#include "help/help_topics.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace iw;

namespace
{

// The signature line comes first. Each topic then opens with @topic, followed by @title, @keywords
// split at semicolons, an optional @popup, and the body lines that make the topic's HTML.
const QString Small = QStringLiteral("INKWARDEN HELP 1\n"
                                     "@topic first\n"
                                     "@title First Topic\n"
                                     "@keywords grades; Wish list\n"
                                     "<p>One <a href=\"topic:second\">link</a>.</p>\n"
                                     "@topic second\n"
                                     "@title Second Topic\n"
                                     "@keywords grading a copy; grades\n"
                                     "<p>Two</p>\n"
                                     "<p>lines</p>\n"
                                     "@topic field\n"
                                     "@title A Field\n"
                                     "@keywords upgrade\n"
                                     "@popup\n"
                                     "<p>Pop</p>\n");

// Collects the topic ids in the given order, so a whole list can be compared in one check.
QStringList ids(const QList<const HelpTopicText*>& topics)
{
    QStringList out;
    for (const HelpTopicText* topic : topics)
        out << topic->id;
    return out;
}

} // namespace

class TestHelpBook : public QObject
{
    Q_OBJECT
private slots:
    void readsTopicsInOrder()
    {
        const auto book = HelpBook::parse(Small);
        QVERIFY(book);
        QCOMPARE(book->topics().size(), 3);
        const HelpTopicText* second = book->find(QStringLiteral("second"));
        QVERIFY(second);
        QCOMPARE(second->title, QStringLiteral("Second Topic"));
        // Keywords are split at semicolons and trimmed; their case and order are kept.
        QCOMPARE(second->keywords, (QStringList{"grading a copy", "grades"}));
        // The body lines are joined with newlines, and the final newline is dropped.
        QCOMPARE(second->body, QStringLiteral("<p>Two</p>\n<p>lines</p>"));
        QVERIFY(!second->popup);
        QVERIFY(book->find(QStringLiteral("field"))->popup);
        QVERIFY(!book->find(QStringLiteral("missing")));
        // Pop-up topics stay out of the Contents.
        QCOMPARE(ids(book->contents()), (QStringList{"first", "second"}));
        // Only the first topic holds a topic: link, so the single target listed is "second".
        QCOMPARE(book->linkedIds(), QStringList{"second"});
    }

    void windowsLineEndings()
    {
        QString text = Small;
        // Every line ending becomes CR LF, and the title read back has no stray carriage return.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        const auto book = HelpBook::parse(text);
        QVERIFY(book);
        QCOMPARE(book->find(QStringLiteral("first"))->title, QStringLiteral("First Topic"));
    }

    void refusesWhatIsNoHelpFile_data()
    {
        QTest::addColumn<QString>("text");
        // Each row must fail to parse and must leave a non-empty error.
        QTest::newRow("empty") << QString();
        QTest::newRow("no signature") << QStringLiteral("@topic a\n@title A\n<p>x</p>\n");
        QTest::newRow("other version")
            << QStringLiteral("INKWARDEN HELP 2\n@topic a\n@title A\n<p>x</p>\n");
        QTest::newRow("text before the first topic")
            << QStringLiteral("INKWARDEN HELP 1\nstray\n@topic a\n@title A\n");
        QTest::newRow("topic without id") << QStringLiteral("INKWARDEN HELP 1\n@topic\n@title A\n");
        QTest::newRow("same id twice")
            << QStringLiteral("INKWARDEN HELP 1\n@topic a\n@title A\n@topic a\n@title B\n");
        QTest::newRow("topic without title")
            << QStringLiteral("INKWARDEN HELP 1\n@topic a\n<p>x</p>\n");
        QTest::newRow("unknown header")
            << QStringLiteral("INKWARDEN HELP 1\n@topic a\n@title A\n@colour red\n");
        // A file whose every topic is a pop-up is refused as well.
        QTest::newRow("only pop-up topics")
            << QStringLiteral("INKWARDEN HELP 1\n@topic a\n@title A\n@popup\n");
    }
    void refusesWhatIsNoHelpFile()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!HelpBook::parse(text, &error));
        QVERIFY(!error.isEmpty());
    }

    void missingFile()
    {
        QTemporaryDir folder;
        QString error;
        // A name inside a new, empty temporary folder points at a file that is not there.
        QVERIFY(!HelpBook::read(folder.filePath(QStringLiteral("Inkwar~1.HLP")), &error));
        QVERIFY(!error.isEmpty());
    }

    void keywordSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("topics");
        // Keywords that begin with the text come before those that hold it;
        // a keyword of two topics names the topic on each line.
        QTest::newRow("begins, then holds")
            << QStringLiteral("GRAD")
            << QStringList{"grades (First Topic)", "grades (Second Topic)", "grading a copy",
                           "upgrade"}
            << QStringList{"first", "second", "second", "field"};
        // Typed text is trimmed and matched without regard to case: "  wish " finds "Wish list".
        QTest::newRow("spaces around")
            << QStringLiteral("  wish ") << QStringList{"Wish list"} << QStringList{"first"};
        QTest::newRow("nothing fits") << QStringLiteral("zebra") << QStringList{} << QStringList{};
        // Empty text lists every keyword, sorted without regard to case. "Wish list" comes last,
        // after the lower-case keywords, and "grades" appears once for each of its two topics.
        QTest::newRow("empty lists all")
            << QString()
            << QStringList{"grades (First Topic)", "grades (Second Topic)", "grading a copy",
                           "upgrade", "Wish list"}
            << QStringList{"first", "second", "second", "field", "first"};
    }
    void keywordSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, topics);
        const auto book = HelpBook::parse(Small);
        QVERIFY(book);
        QStringList gotShown;
        QStringList gotTopics;
        // Each entry carries the text shown in the list and the id of the topic it opens.
        for (const HelpIndexEntry& entry : book->search(typed)) {
            gotShown << entry.shown;
            gotTopics << entry.topicId;
        }
        QCOMPARE(gotShown, shown);
        QCOMPARE(gotTopics, topics);
    }

    // The file that ships: every topic the program opens, and every topic a
    // link leads to, is in it.
    void realFileHoldsEveryTopic()
    {
        QString error;
        const auto book = HelpBook::read(QStringLiteral(IW_HELP_FILE), &error);
        QVERIFY2(book, qPrintable(error));
        // HelpTopic::All lists the ids the program opens, and each of them must be found in the
        // file.
        for (QLatin1StringView id : HelpTopic::All)
            QVERIFY2(book->find(QString(id)), qPrintable(QString(id)));
        for (const QString& id : book->linkedIds())
            QVERIFY2(book->find(id), qPrintable(QStringLiteral("a link leads to ") + id));
        // The Contents opens at the welcome; the date field's note is a pop-up.
        QCOMPARE(book->contents().first()->id, QString(HelpTopic::Welcome));
        QVERIFY(book->find(QString(HelpTopic::IssueDate))->popup);
        // Every topic, pop-ups included, must have at least one keyword so that search can reach
        // it.
        for (const HelpTopicText& topic : book->topics())
            QVERIFY2(!topic.keywords.isEmpty(), qPrintable(topic.id + " has no keyword"));
    }
};

QTEST_GUILESS_MAIN(TestHelpBook)
#include "tst_help_book.moc"
