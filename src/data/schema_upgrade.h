#pragma once

#include "data/sql_names.h"

#include <QList>
#include <QString>

#include <functional>

namespace iw
{

class LibraryDatabase;

// What a library of the version before `version` needs to become `version`:
// new tables or columns, never a change to what the collector entered.
struct SchemaStep {
    int version = 0;
    // Runs inside the upgrade's transaction; throws DbError.
    std::function<void(LibraryDatabase&)> apply;
};

namespace schema
{

// Makes `table` as the template has it, so that an upgraded library and a
// new one hold the same table. For a step that adds a table. Throws DbError.
void addTemplateTable(LibraryDatabase& library, const QString& table);

// The steps this program knows, oldest first; a library made by the template
// has the version of the last (LibraryDatabase::SchemaVersion).
const QList<SchemaStep>& steps();

// The version stamped in the open library (PRAGMA user_version).
int versionOf(const LibraryDatabase& library);

// The version the last of `steps` brings a library to; 1 with no steps.
int latestVersion(const QList<SchemaStep>& steps);

// The open library is older than `steps` make it.
bool upgradeDue(const LibraryDatabase& library, const QList<SchemaStep>& steps = schema::steps());

// Runs every step the open library still needs, oldest first, and stamps the
// new version, all in one transaction: the library is either upgraded whole
// or left as it was. The caller makes a backup first. Throws DbError.
void upgrade(LibraryDatabase& library, const QList<SchemaStep>& steps = schema::steps());

// For a step that adds a column to the issue row: adds the column `name` of
// IssueColumns, as that statement defines it, to every table of the library
// with the issue row's columns that lacks it (the series tables and the
// template's CMClear). Throws DbError; std::invalid_argument for a name that
// is no column of the statement.
void addIssueColumn(LibraryDatabase& library, const QString& name);

} // namespace schema
} // namespace iw
