// Folders beside the program, created on demand. Every routine answers an empty text on failure
// and its callers test for it. (Local file calls here are short and synchronous.)
#pragma once
#include <QString>

namespace molv::getDirByProvider {

// The folder `name` in the program folder, made with any missing parents; the empty name answers
// the program folder itself.
QString getSpecifiedPath(const QString& name);
// getSpecifiedPath(folder) joined with `file`. A file name holding a path separator or a drive, or
// "." or "..", is refused with an empty text, so that no name can point outside its folder.
QString getSpecifiedFilePath(const QString& folder, const QString& file);
bool checkDirectoryExists(const QString& path);
// Kept for the start-up order; it has nothing to move.
void moveFolderIfNeeded();
// The debug log's folder: "molvLinkDatabases/logs".
QString getSpecifiedDualPath();

} // namespace molv::getDirByProvider
