#include "reports/report_catalogue.h"

#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"

namespace iw
{

namespace
{

QString L(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

const QList<ReportKind>& reportKinds()
{
    static const QList<ReportKind> kinds = {
        {L("Collection"),
         L("Report on the entire Collection"),
         L("Collection"),
         L("Prints entire ISSUE collection by SERIES."),
         {{L("*1.Print Just Series Names*"), L("collection_names.rpt")},
          {L("*2.Print All Series And Issues*"), L("collection_issues.rpt")}},
         std::nullopt,
         {},
         {}},
        {L("Series Issue"),
         L("Report on all Series Issues in Collection"),
         L("Series"),
         L("Prints all ISSUES in selected SERIES."),
         {},
         SeriesType::Regular,
         {},
         L("series_issues.rpt")},
        {L("Publishers"),
         L("Report on Specific Publisher"),
         L("Publishers"),
         L("Prints all SERIES of each PUBLISHER "),
         {{L("*1.Print All  Publishers Names Only*"), L("publisher_names.rpt")},
          {L("*2.Print All Series Of Each Publisher*"), L("publisher_series.rpt")}},
         std::nullopt,
         L("Pub"),
         L("publisher.rpt")},
        {L("Location"),
         L("Report on every Issue in specified Location"),
         L("Location"),
         {},
         {{L("*1.Print All Location Names Only*"), L("location_names.rpt")},
          {L("*2.Print All Issues In Each Location*"), L("location_issues.rpt")}},
         std::nullopt,
         L("Location"),
         L("location.rpt")},
        {L("Character"),
         L("Report on all Issues that specific Charactor has made a guest apperance in."),
         L("Character Guest Appearances"),
         L("Prints ISSUES that selected CHARACTER made a guest appearance in."),
         {{L("*1.Print All  Charactors Names Only*"), L("character_names.rpt")},
          {L("*2.Print a list of all Heros*"), L("character_heroes.rpt")},
          {L("*3.Print a list of all Villains*"), L("character_villains.rpt")}},
         std::nullopt,
         L("Charactor"),
         L("character.rpt")},
        {L("Annual"),
         L("Report on all Annual Issues"),
         L("Annuals"),
         L("Prints all ANNUALS by SERIES."),
         {{L("*Print all Annuals*"), L("annual_all.rpt")}},
         SeriesType::Annual,
         {},
         L("annual_series.rpt")},
        {L("Trade"),
         L("Report on all Trade Paperback Issues."),
         L("Trade Paperback Collection"),
         L("Prints entire TRADE PAPERBACK Collection."),
         {{L("*Print all TradePaperbacks*"), L("trade_all.rpt")}},
         SeriesType::Trade,
         {},
         L("trade_series.rpt")},
        {L("Misc"),
         L("Report on all Miscellaneous Catagories"),
         L("Miscellaneous"),
         L("Prints entire collection of MISCELLANEOUS by SERIES."),
         {{L("*Print all Misc*"), L("misc_all.rpt")}},
         SeriesType::Misc,
         {},
         L("misc_series.rpt")},
        {L("Artist"),
         L("Report on all Issues selected Artist/Penciler did."),
         L("Artist"),
         {},
         {{L("*1.Print All  Artist Names Only*"), L("artist_names.rpt")},
          {L("*2.Print All Issues Of Each Artist*"), L("artist_issues.rpt")}},
         std::nullopt,
         L("Artist"),
         L("artist.rpt")},
        {L("Inker"),
         L("Report on all Issues selected Inker/Colorer did."),
         L("Inker"),
         {},
         {{L("*1.Print All Inkers Names Only*"), L("inker_names.rpt")},
          {L("*2.Print All Issues Of Each Inkers*"), L("inker_issues.rpt")}},
         std::nullopt,
         L("Inker"),
         L("inker.rpt")},
        {L("&Writer"),
         L("Report on all Issues selected Writer/Creator did."),
         L("Writer"),
         {},
         {{L("*1.Print All Writers Names Only*"), L("writer_names.rpt")},
          {L("*2.Print All Issues Of Each Writer*"), L("writer_issues.rpt")}},
         std::nullopt,
         L("Writer"),
         L("writer.rpt")},
        {L("W&ish List"),
         L("Report on entire Wish List."),
         L("Wish List"),
         L("Prints entire WISH LIST."),
         {{L("*Print Entire Wish List*"), L("wish_list.rpt")}},
         std::nullopt,
         {},
         {}},
        {L("For Sale"),
         L("Report of all Issues that are for sale."),
         L("For Sale"),
         L("Prints Collection that is FOR SALE ."),
         {{L("*Print All Issues That Are For Sale And Selling Price*"), L("for_sale.rpt")}},
         std::nullopt,
         {},
         {}},
        {L("Autographed"),
         L("Report on all Autographed Issues in collection."),
         L("Autographed Comics"),
         L("Prints all AUTOGRAPHED Issues."),
         {{L("*Print All Autographed Issues*"), L("autographed.rpt")}},
         std::nullopt,
         {},
         {}},
    };
    return kinds;
}

std::optional<ReportOrder> reportForEntry(int kind, const QString& entry)
{
    if (kind < 0 || kind >= reportKinds().size() || entry.isEmpty())
        return std::nullopt;
    const ReportKind& k = reportKinds().at(kind);
    for (const auto& [text, layout] : k.fixed) {
        if (text == entry)
            return ReportOrder{layout, {}};
    }
    if (k.chosenLayout.isEmpty())
        return std::nullopt;
    return ReportOrder{k.chosenLayout, entry};
}

QStringList reportEntries(const LibraryDatabase& library, SharedState& state, int kind)
{
    if (kind < 0 || kind >= reportKinds().size())
        return {};
    const ReportKind& k = reportKinds().at(kind);
    QStringList entries;
    if (k.listedType) {
        state.CurrentSeriesType = *k.listedType;
        entries << ListSeriesOfType(library, state, SeriesListMode::ReportsPage);
    }
    for (const auto& fixed : k.fixed)
        entries << fixed.first;
    if (!k.listedTable.isEmpty())
        entries << FillNameList(library, nameTable(k.listedTable)->code);
    return entries;
}

QStringList reportLayoutFiles()
{
    QStringList files;
    for (const ReportKind& k : reportKinds()) {
        for (const auto& fixed : k.fixed)
            files << fixed.second;
        if (!k.chosenLayout.isEmpty())
            files << k.chosenLayout;
    }
    return files;
}

} // namespace iw
