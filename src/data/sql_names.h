#pragma once

#include <QString>

namespace iw
{

// The one way an identifier (table, column or index name) enters SQL text:
// wrapped in double quotes with every inner double quote doubled. Table names
// come from what the user types, so nothing else may build them into SQL.
QString quoteIdentifier(const QString& name);

// Fixed tables and columns the program writes SQL for, each spelled once and
// entered through quoteIdentifier like any other name.
inline const QString GuestTable = QStringLiteral("Guest");
inline const QString GuestKeyColumn = QStringLiteral("GuestID");
inline const QString WishQuery = QStringLiteral("QWish");
inline const QString WishKeyColumn = QStringLiteral("WishID");
// The wish list's own table, below WishQuery.
inline const QString WishTable = QStringLiteral("Wish");
// The covers of issues and wishes (data/covers.h).
inline const QString CoverTable = QStringLiteral("Cover");
// The collection's totals over time (stats/value_history.h).
inline const QString ValueHistoryTable = QStringLiteral("ValueHistory");

} // namespace iw
