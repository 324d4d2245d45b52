// The certificate tool: the OpenSSL program unpacked from the asset archive into "openssl_v1".
#pragma once
#include <QString>
#include <QtGlobal>

namespace molv::openssl {

// The size limits of what the archive unpacks to ("limits/<name>"): each entry and all of them.
inline constexpr const char* kEntryMaxBytes = "certificateTool.entry";
inline constexpr qint64 kDefaultEntryMaxBytes = qint64{64} * 1024 * 1024;
inline constexpr const char* kTotalMaxBytes = "certificateTool.total";
inline constexpr qint64 kDefaultTotalMaxBytes = qint64{256} * 1024 * 1024;

QString opensslDir();
QString opensslExecutablePath();

// Unpacks "assets/openssl.zip" when "openssl_v1" is missing or lacks the tool; true when the folder
// holds the tool afterwards. The archive is unpacked beside it and the folder gets its final name
// only once it holds the tool; an archive that lacks it, climbs out of the folder or unpacks to
// more than the limits leaves no folder.
bool archiveOpenssl();

} // namespace molv::openssl
