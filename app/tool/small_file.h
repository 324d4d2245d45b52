// The small files that another program leaves for the console (the language request, the
// test-mode marker): read only when they are plain files, and only as far as such a file goes.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace molv::small_file {

// Far above what such a file holds (a marker of 12 characters, a language request with blanks
// around it), far below what would hold the start.
inline constexpr qint64 kMaxBytes = 8 * 1024;

// The bytes of the file at `path`, no more than its first `kMaxBytes`; none when there is none,
// when it is not a plain file (a folder, a pipe, a device: a link counts as what it points at) or
// cannot be read. Each none but a missing file, and a file cut short, is said in the application
// log.
std::optional<QByteArray> read(const QString& path);

} // namespace molv::small_file
