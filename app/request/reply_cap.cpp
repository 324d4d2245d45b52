#include "app/request/reply_cap.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace molv {

ReplyCap::ReplyCap(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply), reply_(reply), maxBytes_(std::max<qint64>(0, maxBytes)) {
    // One byte past the limit is enough to know that the reply is too large.
    reply->setReadBufferSize(maxBytes_ + 1);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyCap::check);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyCap::check);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyCap::check);
}

QString ReplyCap::reason() const {
    return QStringLiteral("the reply is larger than the limit of %1 bytes").arg(maxBytes_);
}

void ReplyCap::check() {
    if (exceeded_ || reply_->isFinished()) return;
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if ((announced.isValid() && announced.toLongLong() > maxBytes_) || reply_->bytesAvailable() > maxBytes_) {
        exceeded_ = true;
        reply_->abort();
    }
}

} // namespace molv
