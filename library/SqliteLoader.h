// libsqlite3 is loaded at the library's first use in a run, not when the editor starts: a start
// without the library pays nothing for it, in time or memory. SqliteLoader.cpp defines the
// sqlite3_* functions the database wrapper calls and forwards them to the loaded library.
#pragma once

#include <string>

namespace corvan::library {

// The run-time name of the library (the package libsqlite3-0), not the -dev package's link.
inline constexpr const char* kSqliteSoname = "libsqlite3.so.0";

// Loads libsqlite3 and finds each function forwarded, once a run: later calls give the first
// call's result. Empty when it is loaded, else "libsqlite3 could not be loaded: WHY".
const std::string& LoadSqlite();

// What LoadSqlite would say of the library named soname, leaving the run's own loading alone.
std::string ProbeSqlite(const char* soname);

}  // namespace corvan::library
