// The cache beside the program: copies of the operator's files that are handed to the device service.
#pragma once
#include <QString>

namespace molv {

class CacheUtils {
public:
    // Sets the cache folder and makes it; throws when it cannot be made.
    static void init();
    static QString cachePath();
    // A copy named by the local time (yyyyMMddHHmmss) plus the source's extension; "" on failure.
    static QString newCacheFile(const QString& path);
    // A copy under the source's own name, replacing an older copy; "" on failure.
    static QString newDownloadCacheFile(const QString& path);
};

} // namespace molv
