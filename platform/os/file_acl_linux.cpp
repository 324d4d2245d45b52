#include "platform/os/file_acl.h"

#include <sys/stat.h>

namespace molv::os {

bool restrictToOwner(const std::string& path, bool isFolder) {
    return ::chmod(path.c_str(), isFolder ? 0700 : 0600) == 0;
}

bool makeExecutable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 0777) | S_IXUSR) == 0;
}

} // namespace molv::os
