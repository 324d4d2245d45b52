#include "platform/os/file_acl.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace molv::os {

bool restrictToOwner(const std::string& path, bool isFolder) {
    return ::chmod(path.c_str(), isFolder ? 0700 : 0600) == 0;
}

bool createOwnerOnlyFile(const std::string& path) {
    // Created with its final mode, so that it is never readable by others, not even for a moment.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    ::close(fd);
    return true;
}

bool makeExecutable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 0777) | S_IXUSR) == 0;
}

} // namespace molv::os
