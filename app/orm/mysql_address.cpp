#include "app/orm/mysql_address.h"

#include <QRegularExpression>

namespace molv::mysql_address {

bool isAcceptable(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral("\\A(?:[A-Za-z0-9](?:[A-Za-z0-9.\\-]*[A-Za-z0-9])?|\\[[0-9A-"
                                                           "Fa-f:.]+\\])(?::([0-9]{1,5}))?(?:/[A-Za-z0-9_$\\-]+)?\\z"));
    const QRegularExpressionMatch m = pattern.match(address);
    if (!m.hasMatch()) return false;
    if (m.capturedLength(1) > 0) {
        const int port = m.captured(1).toInt();
        if (port < 1 || port > 65535) return false;
    }
    return true;
}

bool isAcceptableUrl(const QString& url) {
    static const QRegularExpression pattern(
        QStringLiteral("\\Amysql://[A-Za-z0-9\\-._~%]*(?::[A-Za-z0-9\\-._~%]*)?@(.+)\\z"));
    const QRegularExpressionMatch m = pattern.match(url);
    return m.hasMatch() && isAcceptable(m.captured(1));
}

} // namespace molv::mysql_address
