#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>

namespace iw
{

// The topics of the help file that the program opens by id. A page or form
// names its topic once, with setHelpTopic(this, HelpTopic::...); F1 then opens
// it from any field inside.
namespace HelpTopic
{
inline constexpr QLatin1StringView Welcome{"welcome"};
inline constexpr QLatin1StringView UsingHelp{"using_help"};
inline constexpr QLatin1StringView StartingLibrary{"starting_library"};
inline constexpr QLatin1StringView MainWindow{"main_window"};
inline constexpr QLatin1StringView InfoPage{"info_page"};
inline constexpr QLatin1StringView InputPage{"input_page"};
inline constexpr QLatin1StringView AddingFast{"adding_fast"};
inline constexpr QLatin1StringView GuestStars{"guest_stars"};
inline constexpr QLatin1StringView Grades{"grades"};
inline constexpr QLatin1StringView IssueDate{"issue_date"};
inline constexpr QLatin1StringView SeriesTypeForm{"series_type_form"};
inline constexpr QLatin1StringView EditPage{"edit_page"};
inline constexpr QLatin1StringView ComicForm{"comic_form"};
inline constexpr QLatin1StringView WishListPage{"wish_list_page"};
inline constexpr QLatin1StringView FieldListPage{"field_list_page"};
inline constexpr QLatin1StringView ReportsPage{"reports_page"};
inline constexpr QLatin1StringView ReportWindow{"report_window"};
inline constexpr QLatin1StringView PriceUpdate{"price_update"};
inline constexpr QLatin1StringView PriceReports{"price_reports"};
inline constexpr QLatin1StringView BlockAddForm{"block_add_form"};
inline constexpr QLatin1StringView SearchForm{"search_form"};
inline constexpr QLatin1StringView ImportExport{"import_export"};
inline constexpr QLatin1StringView StatsPage{"stats_page"};

// Every id above, for the check that the help file holds them all.
inline constexpr std::array All{
    Welcome,      UsingHelp,    StartingLibrary, MainWindow,   InfoPage,       InputPage,
    AddingFast,   GuestStars,   Grades,          IssueDate,    SeriesTypeForm, EditPage,
    ComicForm,    WishListPage, FieldListPage,   ReportsPage,  ReportWindow,   PriceUpdate,
    PriceReports, BlockAddForm, SearchForm,      ImportExport, StatsPage};
} // namespace HelpTopic

// The topic F1 opens while the focus is anywhere inside `pageOrForm`.
inline void setHelpTopic(QObject* pageOrForm, QLatin1StringView topic)
{
    pageOrForm->setProperty("helpTopic", QString(topic));
}

// The topic the "Whats This?" pop-up shows for `field`; a right click on the
// field offers it.
inline void setWhatsThisTopic(QObject* field, QLatin1StringView topic)
{
    field->setProperty("whatsThisTopic", QString(topic));
}

inline QString helpTopicOf(const QObject* object)
{
    return object->property("helpTopic").toString();
}

inline QString whatsThisTopicOf(const QObject* object)
{
    return object->property("whatsThisTopic").toString();
}

} // namespace iw
