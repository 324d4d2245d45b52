// Restricting a file or folder to the current user (key material of the certificate tool, the
// databases and the logs).
#pragma once
#include <string>

namespace molv::os {

// Owner read/write only (folders: owner read/write/enter). False when it could not be applied.
bool restrictToOwner(const std::string& path, bool isFolder);
// Creates the file, empty, readable and writable by the owner only, unless it exists already (an
// existing file is left as it is). False when it could not be created.
bool createOwnerOnlyFile(const std::string& path);
// Marks an unpacked program as executable (no-op where the OS has no such bit).
bool makeExecutable(const std::string& path);

} // namespace molv::os
