// MariaDB Connector/C, loaded when the data source is a MySQL server and not before: a run on the
// SQLite file never maps it.
#pragma once
#include <mysql.h>

#include <string>

namespace molv::query_engine {

// This one list produces both the members of MariadbLibrary and the lookups in load(), so the two
// cannot drift apart. A function added here gets its pointer and is resolved without further code,
// but a client library that lacks it is then refused as a whole. Each name must be declared in
// mysql.h, which supplies its type, and exported under the same spelling, which the lookup uses as
// text. Each line except the last needs its trailing backslash.
#define MOLV_MARIADB_FUNCTIONS(X)                                                                                      \
    X(mysql_server_init)                                                                                               \
    X(mysql_init)                                                                                                      \
    X(mysql_options)                                                                                                   \
    X(mysql_real_connect)                                                                                              \
    X(mysql_close)                                                                                                     \
    X(mysql_errno)                                                                                                     \
    X(mysql_error)                                                                                                     \
    X(mysql_ping)                                                                                                      \
    X(mysql_real_query)                                                                                                \
    X(mysql_stmt_init)                                                                                                 \
    X(mysql_stmt_prepare)                                                                                              \
    X(mysql_stmt_param_count)                                                                                          \
    X(mysql_stmt_field_count)                                                                                          \
    X(mysql_stmt_bind_param)                                                                                           \
    X(mysql_stmt_execute)                                                                                              \
    X(mysql_stmt_store_result)                                                                                         \
    X(mysql_stmt_result_metadata)                                                                                      \
    X(mysql_fetch_fields)                                                                                              \
    X(mysql_free_result)                                                                                               \
    X(mysql_stmt_bind_result)                                                                                          \
    X(mysql_stmt_fetch)                                                                                                \
    X(mysql_stmt_fetch_column)                                                                                         \
    X(mysql_stmt_affected_rows)                                                                                        \
    X(mysql_stmt_insert_id)                                                                                            \
    X(mysql_stmt_errno)                                                                                                \
    X(mysql_stmt_error)                                                                                                \
    X(mysql_stmt_free_result)                                                                                          \
    X(mysql_stmt_close)

// The client library's entry points, named as the library names them.
struct MariadbLibrary {
// For mysql_ping this writes a member mysql_ping with the type of a pointer to the function
// declared in mysql.h, so calls through it are checked against the real signature. The leading ::
// picks that global function and not the member of the same name. decltype does not evaluate its
// operand, so naming the function here creates no need to link the library.
#define MOLV_MARIADB_POINTER(name) decltype(&::name) name = nullptr;
    // The pointers start out null and load() fills them in. mariadbLibrary() hands out the table
    // only when all of them were found and the library was initialised, so whoever gets a non-null
    // table from it need not test single entries.
    MOLV_MARIADB_FUNCTIONS(MOLV_MARIADB_POINTER)
#undef MOLV_MARIADB_POINTER
};

// Loads and initialises the library on the first call; nothing (with the reason) when it is not
// installed or lacks an entry point.
const MariadbLibrary* mariadbLibrary(std::string& error);

} // namespace molv::query_engine
