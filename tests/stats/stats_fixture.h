#pragma once

// A library with known sums for the statistics page: several publishers,
// grades, series types and decades, amounts with and without Price Paid and
// texts that are no amount.

#include "input/collection_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace iw::test
{

// One issue of the fixture as the test knows it: its numbers, and the texts
// that stand for them in the library.
struct FixtureIssue {
    SeriesType type = SeriesType::Regular;
    QString publisher; // empty: none
    int grade = -1;    // -1: none
    std::optional<qint64> value;
    QString valueText;
    std::optional<qint64> paid;
    QString paidText;
    int year = 0; // 0: no date that reads
    QString dateText;
};

inline const QStringList Publishers = {"Arrow",      "Blackthorn", "Caliber",  "Dell",
                                       "Eclipse",    "Fawcett",    "Gold Key", "Harvey",
                                       "Innovation", "Jademan",    "Kitchen",  "Lev"};

// "$1,234.56", or the bare "1234.56" that typed amounts are stored as too.
inline QString moneyText(qint64 cents, bool grouped)
{
    QString whole = QString::number(cents / 100);
    if (grouped) {
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, QLatin1Char(','));
    }
    return (grouped ? QStringLiteral("$") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Sixty issues over twelve publishers and none, the seven grades and none,
// four series types and eight decades, with amounts grouped and plain,
// missing and one of each that is text.
inline QList<FixtureIssue> fixtureIssues()
{
    QList<FixtureIssue> issues;
    for (int i = 0; i < 60; ++i) {
        FixtureIssue issue;
        issue.type = AllSeriesTypes[i % 4];
        issue.publisher = i % 13 == 12 ? QString() : Publishers.at(i % 13);
        issue.grade = i % 8 == 7 ? -1 : i % 8;
        const qint64 value = (qint64(i) * 7919) % 400000 + 50;
        if (i == 13) {
            issue.valueText = QStringLiteral("ask dealer");
        } else if (i != 21) {
            issue.value = value;
            issue.valueText = moneyText(value, i % 2 == 0);
        }
        const qint64 paid = (qint64(i) * 104729) % 30000 + 25;
        if (i == 25) {
            issue.paidText = QStringLiteral("n/a");
        } else if (i % 3 != 0) {
            issue.paid = paid;
            issue.paidText = moneyText(paid, i % 2 == 1);
        }
        const int year = 1940 + (i * 7) % 86;
        const int month = i % 12 + 1;
        if (i == 17) {
            issue.dateText = QString();
        } else if (i == 29) {
            issue.dateText = QStringLiteral("1399"); // no month 13
        } else {
            issue.year = year;
            issue.dateText = QStringLiteral("%1%2")
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(year % 100, 2, 10, QLatin1Char('0'));
        }
        issues << issue;
    }
    return issues;
}

struct StatsLibrary : test::Library {
    explicit StatsLibrary(const QList<FixtureIssue>& issues)
    {
        int number = 0;
        for (const FixtureIssue& issue : issues) {
            ++number;
            QVariantMap fields{{"SeriesNo", "1"},
                               {"Issue", number},
                               {"Print", ""},
                               {"Value", issue.valueText},
                               {"Cost", issue.paidText},
                               {"Date", issue.dateText},
                               {"Copies", "1"}};
            fields.insert("PubID", issue.publisher.isEmpty()
                                       ? QVariant()
                                       : QVariant(keyOf(QStringLiteral("Pub"), issue.publisher)));
            fields.insert("CondID", issue.grade < 0 ? QVariant() : QVariant(issue.grade));
            seedIssue(issue.type, QStringLiteral("Series %1").arg(number % 5), fields);
        }
    }
};

} // namespace iw::test
