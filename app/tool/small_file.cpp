#include "app/tool/small_file.h"

#include "app/tool/log_utils.h"

#include <QFile>
#include <QFileInfo>

namespace molv::small_file {

std::optional<QByteArray> read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    const auto absent = [&path](const QString& why) {
        LogUtils::d(path + QStringLiteral(" is taken as absent: ") + why);
        return std::nullopt;
    };
    // Opening a pipe would wait for a writer, reading a device would not end.
    if (!info.isFile()) return absent(QStringLiteral("it is not a plain file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return absent(file.errorString());
    QByteArray bytes = file.read(kMaxBytes);
    if (!file.atEnd()) LogUtils::d(path + QStringLiteral(" is read only as far as its first %1 bytes").arg(kMaxBytes));
    return bytes;
}

} // namespace molv::small_file
