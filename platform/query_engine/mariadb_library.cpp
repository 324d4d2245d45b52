/*
 * Loads the MariaDB client library at run time and fills a table of pointers to its functions.
 * mariadbLibrary() runs load() once; load() tries the names in kNames in turn, looks up each
 * listed function and initialises the library. The outcome is kept either way, so a failed load is
 * not tried again and later callers get the same reason.
 */
#include "platform/query_engine/mariadb_library.h"

#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace molv::query_engine {

namespace {

#ifdef _WIN32
constexpr const char* kNames[] = {"libmariadb.dll"};
void* openLibrary(const char* name) {
    return reinterpret_cast<void*>(::LoadLibraryA(name));
}
void* entryPoint(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
// The versioned name comes first: the plain one is usually installed only with the development
// files.
constexpr const char* kNames[] = {"libmariadb.so.3", "libmariadb.so"};
void* openLibrary(const char* name) {
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}
void* entryPoint(void* library, const char* name) {
    return ::dlsym(library, name);
}
#endif

struct Loaded {
    MariadbLibrary library;
    std::string error;
    bool ok = false;
};

Loaded load() {
    Loaded loaded;
    void* handle = nullptr;
    for (const char* name : kNames)
        if ((handle = openLibrary(name))) break;
    if (!handle) {
        loaded.error = "the MariaDB client library (libmariadb) is not installed";
        return loaded;
    }
    // The library stays loaded for the rest of the program's life.
#define MOLV_MARIADB_RESOLVE(name)                                                                                     \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(entryPoint(handle, #name));                              \
    if (!loaded.library.name) {                                                                                        \
        loaded.error = "the MariaDB client library lacks " #name;                                                      \
        return loaded;                                                                                                 \
    }
    // Must run before the initialisation below, which is itself called through the table. The
    // first function not found ends load() with ok still false.
    MOLV_MARIADB_FUNCTIONS(MOLV_MARIADB_RESOLVE)
#undef MOLV_MARIADB_RESOLVE
    if (loaded.library.mysql_server_init(0, nullptr, nullptr) != 0) {
        loaded.error = "the MariaDB client library could not be initialised";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const MariadbLibrary* mariadbLibrary(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    // Threads that arrive during the first load wait here until it is done; afterwards loaded is
    // only read.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.library : nullptr;
}

} // namespace molv::query_engine
