// What an operator may type as a MySQL address: a host name, an IPv4 address or a bracketed IPv6
// address, an optional port 1-65535 and an optional database name of [A-Za-z0-9_$-]. It is written
// into the schema text, so nothing else may pass.
#pragma once
#include <QString>

namespace molv::mysql_address {

bool isAcceptable(const QString& address);
// A whole "mysql://user:password@address" URL whose user and password are percent-encoded and
// whose address is acceptable.
bool isAcceptableUrl(const QString& url);

} // namespace molv::mysql_address
