// The certificate tool: the OpenSSL program unpacked from the asset archive into "openssl_v1".
#pragma once
#include <QString>

namespace molv::openssl {

QString opensslDir();
QString opensslExecutablePath();

// Unpacks "assets/openssl.zip" when "openssl_v1" is missing; true when the folder exists afterwards.
// The folder gets its final name only once complete.
bool archiveOpenssl();

} // namespace molv::openssl
