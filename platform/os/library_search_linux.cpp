#include "platform/os/library_search.h"

namespace molv::os {

// The dynamic loader never searches the working folder unless told to by an rpath or a variable.
bool restrictLibrarySearch() {
    return true;
}

} // namespace molv::os
