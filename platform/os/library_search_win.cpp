#include "platform/os/library_search.h"

#include <windows.h>

namespace molv::os {

bool restrictLibrarySearch() {
    // The default order puts the working folder before PATH; this removes it for every later load.
    const BOOL ok = SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
    return ok != FALSE;
}

} // namespace molv::os
