#include "app/request/reply_cap.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace molv {

ReplyCap::ReplyCap(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply), reply_(reply), maxBytes_(std::max<qint64>(0, maxBytes)),
      // One byte past the limit is enough to know that the reply is too large.
      readAhead_(maxBytes_ < kReadAheadBytes ? maxBytes_ + 1 : kReadAheadBytes) {
    limitReadAhead();
    // The network thread takes a read buffer size only once it holds the request: a request
    // without a body has reached it within get(), one with a body (a POST) reaches it one turn of
    // the event loop after post(), and the size set before is lost. Set again on that turn, it
    // arrives before the body is handed over, so before any byte of the reply is read.
    QMetaObject::invokeMethod(
        this, [this] { limitReadAhead(); }, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyCap::take);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyCap::take);
}

QString ReplyCap::reason() const {
    return QStringLiteral("the reply is larger than the limit of %1 bytes").arg(maxBytes_);
}

QByteArray ReplyCap::body() {
    take();
    if (exceeded_) return {};
    if (pieces_.size() > 1) {
        QByteArray whole;
        whole.reserve(held_);
        for (QByteArray& piece : pieces_) {
            whole += piece;
            piece = QByteArray();
        }
        pieces_.assign(1, whole);
    }
    return pieces_.empty() ? QByteArray() : pieces_.front();
}

void ReplyCap::limitReadAhead() {
    if (!reply_->isFinished()) reply_->setReadBufferSize(readAhead_);
}

void ReplyCap::take() {
    if (exceeded_) return;
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > maxBytes_) exceeded_ = true;
    while (!exceeded_) {
        // Only what has come, and of it no more than one byte past the limit.
        const qint64 available = reply_->bytesAvailable();
        if (available <= 0) break;
        const qint64 room = maxBytes_ - held_;
        QByteArray piece = reply_->read(available > room ? room + 1 : available);
        if (piece.isEmpty()) break;
        held_ += piece.size();
        pieces_.push_back(std::move(piece));
        exceeded_ = held_ > maxBytes_;
    }
    if (!exceeded_) return;
    pieces_.clear();
    held_ = 0;
    if (!reply_->isFinished()) reply_->abort();
}

} // namespace molv
