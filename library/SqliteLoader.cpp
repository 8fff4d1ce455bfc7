/*
 * Stands in for libsqlite3 at link time and hands each call to the real library, opened at run
 * time with dlopen. One macro list of names drives both the table of function pointers and the
 * loop-like expansion that fills it. Load builds such a table, Run keeps one for the life of the
 * process, and the extern "C" definitions at the end fetch it through Sqlite and call the pointer
 * of their own name. LoadSqlite has to be asked before any of these are called, since Sqlite ends
 * the process when the library is not there.
 */
#include "library/SqliteLoader.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace corvan::library {

namespace {

// Every function of libsqlite3 the wrapper (and the library's memory benchmark) calls. The
// build links no libsqlite3, so one missing here is an undefined reference, not a late failure.
#define CORVAN_SQLITE_FUNCTIONS(X) \
  X(sqlite3_backup_finish)         \
  X(sqlite3_backup_init)           \
  X(sqlite3_backup_pagecount)      \
  X(sqlite3_backup_remaining)      \
  X(sqlite3_backup_step)           \
  X(sqlite3_bind_blob)             \
  X(sqlite3_bind_double)           \
  X(sqlite3_bind_int)              \
  X(sqlite3_bind_int64)            \
  X(sqlite3_bind_null)             \
  X(sqlite3_bind_parameter_count)  \
  X(sqlite3_bind_parameter_index)  \
  X(sqlite3_bind_text)             \
  X(sqlite3_busy_timeout)          \
  X(sqlite3_changes)               \
  X(sqlite3_clear_bindings)        \
  X(sqlite3_close)                 \
  X(sqlite3_column_blob)           \
  X(sqlite3_column_bytes)          \
  X(sqlite3_column_count)          \
  X(sqlite3_column_decltype)       \
  X(sqlite3_column_double)         \
  X(sqlite3_column_int)            \
  X(sqlite3_column_int64)          \
  X(sqlite3_column_name)           \
  X(sqlite3_column_origin_name)    \
  X(sqlite3_column_text)           \
  X(sqlite3_column_type)           \
  X(sqlite3_create_function_v2)    \
  X(sqlite3_db_config)             \
  X(sqlite3_errcode)               \
  X(sqlite3_errmsg)                \
  X(sqlite3_errstr)                \
  X(sqlite3_exec)                  \
  X(sqlite3_expanded_sql)          \
  X(sqlite3_extended_errcode)      \
  X(sqlite3_finalize)              \
  X(sqlite3_free)                  \
  X(sqlite3_last_insert_rowid)     \
  X(sqlite3_libversion)            \
  X(sqlite3_libversion_number)     \
  X(sqlite3_load_extension)        \
  X(sqlite3_memory_used)           \
  X(sqlite3_open_v2)               \
  X(sqlite3_prepare_v2)            \
  X(sqlite3_reset)                 \
  X(sqlite3_step)                  \
  X(sqlite3_total_changes)

// One pointer for each name in the list, its type taken from the declaration in sqlite3.h.
// decltype does not evaluate its operand, so naming a function here does not call it or need its
// address.
struct Functions {
// The argument is the member's name here, not an expression.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define CORVAN_SQLITE_SLOT(name) decltype(&::name) name = nullptr;
  CORVAN_SQLITE_FUNCTIONS(CORVAN_SQLITE_SLOT)
#undef CORVAN_SQLITE_SLOT
};

// Load returns this in one of two states: a handle, with every pointer set and error empty, or a
// null handle with error saying why. Callers test either handle or error and rely on the two
// agreeing.
struct Loaded {
  void* handle = nullptr;
  Functions functions;
  std::string error;
};

// Opens soname and looks up the whole list before returning, so a library that lacks a function is
// turned down here and not at some later call. RTLD_NOW does the same for the symbols the library
// itself needs from others. On success the caller owns the handle.
Loaded Load(const char* soname) {
  Loaded loaded;
  const std::string failed = "libsqlite3 could not be loaded: ";
  // Its functions are reached through dlsym alone; nothing else in the process is to bind to them.
  loaded.handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!loaded.handle) {
    // dlerror clears its message as it returns it, so it is called once and kept. The name of the
    // library serves where there is no message.
    const char* why = dlerror();
    loaded.error = failed + (why ? why : soname);
    return loaded;
  }
  // Undoes a load that got only part of the way. Pointers found so far would dangle once the
  // library is closed, so they are cleared along with the handle, and only the error is left.
  const auto lacks = [&](const char* name) {
    loaded.error = failed + soname + " has no " + name;
    dlclose(loaded.handle);
    loaded.handle = nullptr;
    loaded.functions = {};
    return loaded;
  };
// For sqlite3_step this looks up the string "sqlite3_step", casts the result to the declared type
// and leaves Load if it is null. The lookup has to go through the handle: a search of the whole
// process could find the definition of the same name further down, which would then call itself
// without end.
#define CORVAN_SQLITE_RESOLVE(name)                                                         \
  loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(loaded.handle, #name)); \
  if (!loaded.functions.name) return lacks(#name);
  // Runs in the order of the list, so the error names the first function that is missing.
  CORVAN_SQLITE_FUNCTIONS(CORVAN_SQLITE_RESOLVE)
#undef CORVAN_SQLITE_RESOLVE
  return loaded;
}

// The run's library, loaded at its first use and kept to the end of the process (the wrapper's
// objects may outlive every other static).
const Loaded& Run() {
  // Initialised once even when several threads arrive together. A failure is kept as well: later
  // calls get the same error and do not try again. Loaded has no destructor that closes the
  // handle, so the library stays mapped.
  static const Loaded loaded = Load(kSqliteSoname);
  return loaded;
}

// The database is only opened after LoadSqlite said yes (Store checks it first), so reaching
// this without the library is a fault of the program, not of the machine.
const Functions& Sqlite() {
  const Loaded& loaded = Run();
  if (!loaded.handle) {
    std::fprintf(stderr, "corvan: %s\n", loaded.error.c_str());
    std::abort();
  }
  return loaded.functions;
}

}  // namespace

// An empty string means the library is ready. The first call does the loading, and the reference
// stays good because it points into Run's static.
const std::string& LoadSqlite() { return Run().error; }

// Tries a library without touching the one Run keeps. dlopen counts its openings, so closing here
// does not unload a library that Run also holds. After a failed load the handle is already null
// and there is nothing left to close.
std::string ProbeSqlite(const char* soname) {
  Loaded loaded = Load(soname);
  if (loaded.handle) dlclose(loaded.handle);
  return loaded.error;
}

}  // namespace corvan::library

using corvan::library::Sqlite;

// The definitions the wrapper's archive links against, each passing its call on.
extern "C" {

// A function added here needs its name in the list as well, or Functions has no member to call.
// The C linkage gives these the plain names that callers compiled against sqlite3.h refer to.
int sqlite3_backup_finish(sqlite3_backup* p) { return Sqlite().sqlite3_backup_finish(p); }
sqlite3_backup* sqlite3_backup_init(sqlite3* dest, const char* destName, sqlite3* source, const char* sourceName) {
  return Sqlite().sqlite3_backup_init(dest, destName, source, sourceName);
}
int sqlite3_backup_pagecount(sqlite3_backup* p) { return Sqlite().sqlite3_backup_pagecount(p); }
int sqlite3_backup_remaining(sqlite3_backup* p) { return Sqlite().sqlite3_backup_remaining(p); }
int sqlite3_backup_step(sqlite3_backup* p, int pages) { return Sqlite().sqlite3_backup_step(p, pages); }
// destroy may be SQLITE_STATIC or SQLITE_TRANSIENT, which are marker values and not functions. It
// is handed on untouched and must not be called or wrapped here.
int sqlite3_bind_blob(sqlite3_stmt* s, int i, const void* value, int n, void (*destroy)(void*)) {
  return Sqlite().sqlite3_bind_blob(s, i, value, n, destroy);
}
int sqlite3_bind_double(sqlite3_stmt* s, int i, double value) { return Sqlite().sqlite3_bind_double(s, i, value); }
int sqlite3_bind_int(sqlite3_stmt* s, int i, int value) { return Sqlite().sqlite3_bind_int(s, i, value); }
int sqlite3_bind_int64(sqlite3_stmt* s, int i, sqlite3_int64 value) { return Sqlite().sqlite3_bind_int64(s, i, value); }
int sqlite3_bind_null(sqlite3_stmt* s, int i) { return Sqlite().sqlite3_bind_null(s, i); }
int sqlite3_bind_parameter_count(sqlite3_stmt* s) { return Sqlite().sqlite3_bind_parameter_count(s); }
int sqlite3_bind_parameter_index(sqlite3_stmt* s, const char* name) {
  return Sqlite().sqlite3_bind_parameter_index(s, name);
}
int sqlite3_bind_text(sqlite3_stmt* s, int i, const char* value, int n, void (*destroy)(void*)) {
  return Sqlite().sqlite3_bind_text(s, i, value, n, destroy);
}
int sqlite3_busy_timeout(sqlite3* db, int ms) { return Sqlite().sqlite3_busy_timeout(db, ms); }
int sqlite3_changes(sqlite3* db) { return Sqlite().sqlite3_changes(db); }
int sqlite3_clear_bindings(sqlite3_stmt* s) { return Sqlite().sqlite3_clear_bindings(s); }
int sqlite3_close(sqlite3* db) { return Sqlite().sqlite3_close(db); }
const void* sqlite3_column_blob(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_blob(s, column); }
int sqlite3_column_bytes(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_bytes(s, column); }
int sqlite3_column_count(sqlite3_stmt* s) { return Sqlite().sqlite3_column_count(s); }
const char* sqlite3_column_decltype(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_decltype(s, column); }
double sqlite3_column_double(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_double(s, column); }
int sqlite3_column_int(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_int(s, column); }
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_int64(s, column); }
const char* sqlite3_column_name(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_name(s, column); }
// A libsqlite3 has this only when built with SQLITE_ENABLE_COLUMN_METADATA. As it is in the list,
// Load refuses a library built without it, even if no query asks for a column's origin.
const char* sqlite3_column_origin_name(sqlite3_stmt* s, int column) {
  return Sqlite().sqlite3_column_origin_name(s, column);
}
const unsigned char* sqlite3_column_text(sqlite3_stmt* s, int column) {
  return Sqlite().sqlite3_column_text(s, column);
}
int sqlite3_column_type(sqlite3_stmt* s, int column) { return Sqlite().sqlite3_column_type(s, column); }
int sqlite3_create_function_v2(sqlite3* db, const char* name, int args, int textRep, void* app,
                               void (*func)(sqlite3_context*, int, sqlite3_value**),
                               void (*step)(sqlite3_context*, int, sqlite3_value**), void (*final)(sqlite3_context*),
                               void (*destroy)(void*)) {
  return Sqlite().sqlite3_create_function_v2(db, name, args, textRep, app, func, step, final, destroy);
}

// Variadic: what follows op depends on op, and is passed on in the form it is documented in.
int sqlite3_db_config(sqlite3* db, int op, ...) {
  // C++ cannot pass a va_list on as the arguments of another variadic function, so each form is
  // unpacked and called again with the types it expects.
  const auto forward = Sqlite().sqlite3_db_config;
  std::va_list args;
  va_start(args, op);
  int result = SQLITE_MISUSE;
  if (op == SQLITE_DBCONFIG_MAINDBNAME) {
    const char* name = va_arg(args, const char*);
    result = forward(db, op, name);
  } else if (op == SQLITE_DBCONFIG_LOOKASIDE) {
    // Read in separate statements because the order in which a call's arguments are evaluated is
    // not fixed; inside the call, size and count could come out swapped.
    void* buffer = va_arg(args, void*);
    const int size = va_arg(args, int);
    const int count = va_arg(args, int);
    result = forward(db, op, buffer, size, count);
  } else {
    // Every other op: an int to set (or -1 to leave) and where to put the setting (or NULL).
    const int value = va_arg(args, int);
    // An op that takes other types needs a branch of its own, as reading an argument as the wrong
    // type is undefined.
    int* setting = va_arg(args, int*);
    result = forward(db, op, value, setting);
  }
  va_end(args);
  return result;
}

int sqlite3_errcode(sqlite3* db) { return Sqlite().sqlite3_errcode(db); }
const char* sqlite3_errmsg(sqlite3* db) { return Sqlite().sqlite3_errmsg(db); }
const char* sqlite3_errstr(int code) { return Sqlite().sqlite3_errstr(code); }
int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* context,
                 char** error) {
  return Sqlite().sqlite3_exec(db, sql, callback, context, error);
}
char* sqlite3_expanded_sql(sqlite3_stmt* s) { return Sqlite().sqlite3_expanded_sql(s); }
int sqlite3_extended_errcode(sqlite3* db) { return Sqlite().sqlite3_extended_errcode(db); }
int sqlite3_finalize(sqlite3_stmt* s) { return Sqlite().sqlite3_finalize(s); }
// Memory that the library allocated, such as the text from sqlite3_expanded_sql or the error from
// sqlite3_exec, goes back to that same library's allocator and not to free.
void sqlite3_free(void* p) { Sqlite().sqlite3_free(p); }
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) { return Sqlite().sqlite3_last_insert_rowid(db); }
// Tells the version of the library loaded at run time, which can differ from SQLITE_VERSION in the
// header this was compiled with.
const char* sqlite3_libversion() { return Sqlite().sqlite3_libversion(); }
int sqlite3_libversion_number() { return Sqlite().sqlite3_libversion_number(); }
int sqlite3_load_extension(sqlite3* db, const char* file, const char* entry, char** error) {
  return Sqlite().sqlite3_load_extension(db, file, entry, error);
}
sqlite3_int64 sqlite3_memory_used() { return Sqlite().sqlite3_memory_used(); }
int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
  return Sqlite().sqlite3_open_v2(filename, db, flags, vfs);
}
int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** s, const char** tail) {
  return Sqlite().sqlite3_prepare_v2(db, sql, bytes, s, tail);
}
int sqlite3_reset(sqlite3_stmt* s) { return Sqlite().sqlite3_reset(s); }
int sqlite3_step(sqlite3_stmt* s) { return Sqlite().sqlite3_step(s); }
int sqlite3_total_changes(sqlite3* db) { return Sqlite().sqlite3_total_changes(db); }

}  // extern "C"
