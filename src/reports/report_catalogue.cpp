/*
 * Holds the table of report kinds in the order of the page's buttons, and answers three questions
 * from it: which layout file prints a chosen entry, which entries a kind lists, and which layout
 * files are used at all. reportForEntry matches a kind's fixed entries first and otherwise binds
 * the entry to the kind's chosen layout. reportEntries builds a list from the series of the kind's
 * type, the fixed entries and the names of the kind's table, and it sets the shared state's
 * CurrentSeriesType as a side effect. Both take the kind as an index into the table and return
 * nothing for an index out of range.
 */
#include "reports/report_catalogue.h"

#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"

namespace iw
{

namespace
{

// The catalogue's texts are written as UTF-8 literals.
QString utf8(const char* text)
{
    // Decodes the literal's bytes as UTF-8, not Latin-1.
    return QString::fromUtf8(text);
}

} // namespace

const QList<ReportKind>& reportKinds()
{
    // A function-local static, built once on the first call. Each entry gives, in order, the
    // button caption, the help text, the frame caption, the heading, the fixed entries with their
    // layout files, the listed series type, the listed table and the chosen layout. An empty
    // heading leaves the heading as it was. There are fourteen entries, matching ReportKindCount;
    // adding a kind means changing both. Captions and table names are used exactly as written,
    // "Charactor" included.
    static const QList<ReportKind> kinds = {
        {utf8("Collection"),
         utf8("Report on the entire Collection"),
         utf8("Collection"),
         utf8("Prints entire ISSUE collection by SERIES."),
         {{utf8("*1.Print Just Series Names*"), utf8("collection_names.rpt")},
          {utf8("*2.Print All Series And Issues*"), utf8("collection_issues.rpt")}},
         std::nullopt,
         {},
         {}},
        {utf8("Series Issue"),
         utf8("Report on all Series Issues in Collection"),
         utf8("Series"),
         utf8("Prints all ISSUES in selected SERIES."),
         {},
         SeriesType::Regular,
         {},
         utf8("series_issues.rpt")},
        {utf8("Publishers"),
         utf8("Report on Specific Publisher"),
         utf8("Publishers"),
         utf8("Prints all SERIES of each PUBLISHER "),
         {{utf8("*1.Print All  Publishers Names Only*"), utf8("publisher_names.rpt")},
          {utf8("*2.Print All Series Of Each Publisher*"), utf8("publisher_series.rpt")}},
         std::nullopt,
         utf8("Pub"),
         utf8("publisher.rpt")},
        {utf8("Location"),
         utf8("Report on every Issue in specified Location"),
         utf8("Location"),
         {},
         {{utf8("*1.Print All Location Names Only*"), utf8("location_names.rpt")},
          {utf8("*2.Print All Issues In Each Location*"), utf8("location_issues.rpt")}},
         std::nullopt,
         utf8("Location"),
         utf8("location.rpt")},
        {utf8("Character"),
         utf8("Report on all Issues that specific Charactor has made a guest apperance in."),
         utf8("Character Guest Appearances"),
         utf8("Prints ISSUES that selected CHARACTER made a guest appearance in."),
         {{utf8("*1.Print All  Charactors Names Only*"), utf8("character_names.rpt")},
          {utf8("*2.Print a list of all Heros*"), utf8("character_heroes.rpt")},
          {utf8("*3.Print a list of all Villains*"), utf8("character_villains.rpt")}},
         std::nullopt,
         utf8("Charactor"),
         utf8("character.rpt")},
        {utf8("Annual"),
         utf8("Report on all Annual Issues"),
         utf8("Annuals"),
         utf8("Prints all ANNUALS by SERIES."),
         {{utf8("*Print all Annuals*"), utf8("annual_all.rpt")}},
         SeriesType::Annual,
         {},
         utf8("annual_series.rpt")},
        {utf8("Trade"),
         utf8("Report on all Trade Paperback Issues."),
         utf8("Trade Paperback Collection"),
         utf8("Prints entire TRADE PAPERBACK Collection."),
         {{utf8("*Print all TradePaperbacks*"), utf8("trade_all.rpt")}},
         SeriesType::Trade,
         {},
         utf8("trade_series.rpt")},
        {utf8("Misc"),
         utf8("Report on all Miscellaneous Catagories"),
         utf8("Miscellaneous"),
         utf8("Prints entire collection of MISCELLANEOUS by SERIES."),
         {{utf8("*Print all Misc*"), utf8("misc_all.rpt")}},
         SeriesType::Misc,
         {},
         utf8("misc_series.rpt")},
        {utf8("Artist"),
         utf8("Report on all Issues selected Artist/Penciler did."),
         utf8("Artist"),
         {},
         {{utf8("*1.Print All  Artist Names Only*"), utf8("artist_names.rpt")},
          {utf8("*2.Print All Issues Of Each Artist*"), utf8("artist_issues.rpt")}},
         std::nullopt,
         utf8("Artist"),
         utf8("artist.rpt")},
        {utf8("Inker"),
         utf8("Report on all Issues selected Inker/Colorer did."),
         utf8("Inker"),
         {},
         {{utf8("*1.Print All Inkers Names Only*"), utf8("inker_names.rpt")},
          {utf8("*2.Print All Issues Of Each Inkers*"), utf8("inker_issues.rpt")}},
         std::nullopt,
         utf8("Inker"),
         utf8("inker.rpt")},
        {utf8("&Writer"),
         utf8("Report on all Issues selected Writer/Creator did."),
         utf8("Writer"),
         {},
         {{utf8("*1.Print All Writers Names Only*"), utf8("writer_names.rpt")},
          {utf8("*2.Print All Issues Of Each Writer*"), utf8("writer_issues.rpt")}},
         std::nullopt,
         utf8("Writer"),
         utf8("writer.rpt")},
        {utf8("W&ish List"),
         utf8("Report on entire Wish List."),
         utf8("Wish List"),
         utf8("Prints entire WISH LIST."),
         {{utf8("*Print Entire Wish List*"), utf8("wish_list.rpt")}},
         std::nullopt,
         {},
         {}},
        {utf8("For Sale"),
         utf8("Report of all Issues that are for sale."),
         utf8("For Sale"),
         utf8("Prints Collection that is FOR SALE ."),
         {{utf8("*Print All Issues That Are For Sale And Selling Price*"), utf8("for_sale.rpt")}},
         std::nullopt,
         {},
         {}},
        {utf8("Autographed"),
         utf8("Report on all Autographed Issues in collection."),
         utf8("Autographed Comics"),
         utf8("Prints all AUTOGRAPHED Issues."),
         {{utf8("*Print All Autographed Issues*"), utf8("autographed.rpt")}},
         std::nullopt,
         {},
         {}},
    };
    // Collection, Wish List, For Sale and Autographed have no listed type, table or chosen layout,
    // so they offer only their fixed entries.
    return kinds;
}

std::optional<ReportOrder> reportForEntry(int kind, const QString& entry)
{
    // Both a kind outside 0..13 and an empty entry give nothing.
    if (kind < 0 || kind >= reportKinds().size() || entry.isEmpty())
        return std::nullopt;
    const ReportKind& k = reportKinds().at(kind);
    for (const auto& [text, layout] : k.fixed) {
        // An exact match on a fixed entry's text wins over a listed name with the same text. For
        // example, kind 2 with "*1.Print All  Publishers Names Only*" gives publisher_names.rpt
        // and an empty choice.
        if (text == entry)
            return ReportOrder{layout, {}};
    }
    // Any other entry goes to the chosen layout: kind 2 with a publisher's name N gives
    // publisher.rpt with choice N. Kind 0 has no chosen layout, so an unmatched entry gives
    // nothing.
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
        // CurrentSeriesType is set before the series are listed, and it stays at that type after
        // this function returns.
        state.CurrentSeriesType = *k.listedType;
        // Only the Series Issue, Annual, Trade and Misc kinds have a listed type.
        entries << ListSeriesOfType(library, state, SeriesListMode::ReportsPage);
    }
    for (const auto& fixed : k.fixed)
        entries << fixed.first;
    // The table is looked up by its name in the catalogue, and its names are listed by that
    // table's code. The names come after the series and the fixed entries.
    if (!k.listedTable.isEmpty())
        entries << FillNameList(library, nameTable(k.listedTable)->code);
    return entries;
}

QStringList reportLayoutFiles()
{
    QStringList files;
    // No duplicates are removed here; each file appears once only because all 31 file names in the
    // table are distinct.
    for (const ReportKind& k : reportKinds()) {
        for (const auto& fixed : k.fixed)
            files << fixed.second;
        if (!k.chosenLayout.isEmpty())
            files << k.chosenLayout;
    }
    return files;
}

} // namespace iw
