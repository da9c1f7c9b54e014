#pragma once

#include <QString>

namespace iw
{

class LibraryDatabase;
struct Session;

// Every issue of every series type as CSV text with a header row of the
// import's field names: names in place of keys, the guests by name with
// their leanings, the grade's name, money texts as stored; a text a
// spreadsheet would run as a formula has a "'" before it. Series in
// alphabetical order, then type; the issues of a series in the order they
// were added. Throws DbError.
QString collectionCsv(const LibraryDatabase& library, int* issueCount = nullptr);

// Asks for a file and writes the collection to it (UTF-8 with a byte-order
// mark, which spreadsheets need to read it as UTF-8), then says how many
// issues it holds or why it could not be written. True when written.
bool ExportCollection(Session& session);

} // namespace iw
