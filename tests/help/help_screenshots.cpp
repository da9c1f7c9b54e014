// Saves pictures of the help window and the "Whats This?" pop-up for a person
// to look at:
//   help_screenshots <folder>

#include "help/help_book.h"
#include "help/help_box.h"
#include "help/help_topics.h"
#include "help/whats_this_box.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using iw::test::waitShown;

// Returns 2 when no output folder is given, 1 when the help file cannot be read, and 0 once every
// picture is saved.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // screenshotFolder reads the output folder from the arguments; an empty result ends the run.
    const auto folder = iw::test::screenshotFolder(argc, argv);
    if (!folder)
        return 2;
    const QDir& out = *folder;
    auto save = [&](QWidget* widget, const QString& name) {
        // Each picture is the widget's own rendering, saved as a PNG under the given name in the
        // output folder.
        widget->grab().save(out.filePath(name + QStringLiteral(".png")));
    };
    QString error;
    auto book = iw::HelpBook::read(QStringLiteral(IW_HELP_FILE), &error);
    if (!book) {
        qWarning("The help file cannot be read: %s", qPrintable(error));
        return 1;
    }

    iw::HelpBox box;
    box.setBook(*book);
    box.show();
    waitShown(&box);
    // Processing events after each change lets the box lay out and paint before grab, so the
    // picture shows the new page.
    box.showContents();
    QCoreApplication::processEvents();
    save(&box, QStringLiteral("help_contents"));
    // Each listed topic gets its own picture, named help_ followed by the topic id.
    for (QLatin1StringView id : {iw::HelpTopic::InputPage, iw::HelpTopic::Grades,
                                 iw::HelpTopic::PriceUpdate, iw::HelpTopic::EditPage}) {
        box.showTopic(QString(id));
        QCoreApplication::processEvents();
        save(&box, QStringLiteral("help_") + QString(id));
    }
    box.showSearch();
    // Typing part of a word fills the keyword list, so the search picture shows matches.
    QTest::keyClicks(box.findChild<QLineEdit*>(QStringLiteral("txtHelpSearch")),
                     QStringLiteral("gra"));
    QCoreApplication::processEvents();
    save(&box, QStringLiteral("help_search"));
    box.close();

    // The pop-up beside a date field, as on the input page.
    QWidget page;
    // A bare page with a label and a date field gives the pop-up a field to sit beside.
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLabel(QStringLiteral("Issue Date")));
    auto* date = new QLineEdit(QStringLiteral("09/97"));
    date->setFixedWidth(56);
    layout->addWidget(date);
    layout->addStretch();
    page.resize(420, 320);
    page.show();
    waitShown(&page);
    iw::WhatsThisBox popup(&page);
    // The topic comes from the book already read, so the pop-up shows the same text the help
    // window would.
    popup.showFor(*book->find(QString(iw::HelpTopic::IssueDate)), date);
    waitShown(&popup);
    save(&popup, QStringLiteral("whats_this_issue_date"));
    return 0;
}
