/*
 * Builds the program's page list, in tab order: each entry holds three strings and a factory that
 * makes that page for a Session and a parent widget.
 */
#include "shell/page_registry.h"

#include "edit/edit_page.h"
#include "fieldlist/field_list_page.h"
#include "input/input_page.h"
#include "reports/reports_page.h"
#include "shell/info_page.h"
#include "stats/stats_page.h"
#include "wish/wish_page.h"

namespace iw
{

namespace
{

// One factory serves every page type, so each entry names its page by type alone; the page is made
// with the session and parent and handed back as a WindowPage.
template <typename P> WindowPage* make(Session& session, QWidget* parent)
{
    return new P(session, parent);
}

} // namespace

QList<PageEntry> programPages()
{
    return {
        {QStringLiteral("Inkwarden"), QStringLiteral("mnuComic"), QStringLiteral("Inkwarden Info"),
         make<InfoPage>},
        {QStringLiteral("Collection Input"), QStringLiteral("mnuInput"),
         QStringLiteral("Collection Input Page"), make<InputPage>},
        {QStringLiteral("Edit\\Update"), QStringLiteral("mnuUpdate"),
         QStringLiteral("Edit and Update Page"), make<EditPage>},
        {QStringLiteral("Wish List"), QStringLiteral("mnuWish"), QStringLiteral("Wish List Page"),
         make<WishPage>},
        {QStringLiteral("Field List Edit"), QStringLiteral("mnuField"),
         QStringLiteral("Field Collection Edit Page"), make<FieldListPage>},
        {QStringLiteral("Auto/Reports"), QStringLiteral("mnuReports"),
         QStringLiteral("Reports Page"), make<ReportsPage>},
        {QStringLiteral("Statistics"), QStringLiteral("mnuStats"),
         QStringLiteral("Statistics Page"), make<StatsPage>},
    };
}

} // namespace iw
