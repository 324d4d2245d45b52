// The data-source kinds of the store, in their order; the name goes into the schema text.
#pragma once
#include <QString>

namespace molv {

enum class PrismaProvider { sqlite, mysql };

inline QString providerName(PrismaProvider p) {
    return p == PrismaProvider::mysql ? QStringLiteral("mysql") : QStringLiteral("sqlite");
}

} // namespace molv
