#include "app/request/reply_cap.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace molv {

ReplyCap::ReplyCap(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply), reply_(reply), maxBytes_(std::max<qint64>(0, maxBytes)) {
    // One byte past the limit is enough to know that the reply is too large.
    reply->setReadBufferSize(maxBytes_ + 1);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyCap::take);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyCap::take);
}

QString ReplyCap::reason() const {
    return QStringLiteral("the reply is larger than the limit of %1 bytes").arg(maxBytes_);
}

QByteArray ReplyCap::body() {
    take();
    return exceeded_ ? QByteArray() : body_;
}

void ReplyCap::take() {
    if (exceeded_) return;
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > maxBytes_) {
        exceeded_ = true;
    } else {
        body_ += reply_->read(maxBytes_ + 1 - body_.size());
        exceeded_ = body_.size() > maxBytes_;
    }
    if (!exceeded_) return;
    body_ = QByteArray();
    if (!reply_->isFinished()) reply_->abort();
}

} // namespace molv
