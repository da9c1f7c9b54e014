// Builds the template library from its schema script: make_template SCHEMA.sql OUT.
// The script holds the marker @SERIES_COLUMNS@ where a series table's columns go;
// they come from the program's own statement of the issue row.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "data/issue_columns.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_template SCHEMA.sql OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make_template: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string script = buffer.str();
    const std::string marker = "@SERIES_COLUMNS@";
    const std::string columns = iw::issueColumnsSql();
    for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker))
        script.replace(at, marker.size(), columns);

    std::remove(argv[2]);
    const std::string journal = std::string(argv[2]) + "-journal";
    std::remove(journal.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK) {
        std::fprintf(stderr, "make_template: cannot create %s\n", argv[2]);
        return 1;
    }
    char* error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "make_template: %s\n", error ? error : "failed");
        sqlite3_free(error);
        sqlite3_close(db);
        std::remove(argv[2]);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}
