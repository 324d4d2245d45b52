/*
 * A name is appended to one root, the test root when set and otherwise the shipped data folder; a
 * file that cannot be opened gives nothing, an empty one gives an empty array.
 */
#include "app/tool/assets.h"

#include "platform/engine/settings.h"

#include <QFile>

namespace molv::assets {
namespace {
QString& testRoot() {
    static QString root;
    return root;
}
} // namespace

QString filePath(const QString& name) {
    const QString root =
        testRoot().isEmpty() ? Settings::instance().shippedDir() + QStringLiteral("/data") : testRoot();
    return root + QLatin1Char('/') + name;
}

std::optional<QByteArray> load(const QString& name) {
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

void setRootForTests(const QString& root) {
    testRoot() = root;
}

} // namespace molv::assets
