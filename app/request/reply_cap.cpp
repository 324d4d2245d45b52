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

void ReplyCap::askUncompressed(QNetworkRequest& request) {
    // Qt unpacks only what it asked to be packed: a request that names its own coding gets the
    // body as it came.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
}

QByteArray ReplyCap::body() {
    take();
    if (refused()) return {};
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
    if (refused()) return;
    const QByteArray coding = reply_->rawHeader(QByteArrayLiteral("Content-Encoding")).trimmed().toLower();
    if (!coding.isEmpty() && coding != "identity") return refuse(QStringLiteral("the reply is compressed"));
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    bool exceeded = announced.isValid() && announced.toLongLong() > maxBytes_;
    while (!exceeded) {
        // Only what has come, and of it no more than one byte past the limit.
        const qint64 available = reply_->bytesAvailable();
        if (available <= 0) break;
        const qint64 room = maxBytes_ - held_;
        QByteArray piece = reply_->read(available > room ? room + 1 : available);
        if (piece.isEmpty()) break;
        // A read that brought less than was available keeps the room it asked for: a body of such
        // pieces would take twice its size.
        piece.squeeze();
        held_ += piece.size();
        pieces_.push_back(std::move(piece));
        exceeded = held_ > maxBytes_;
    }
    if (exceeded) refuse(QStringLiteral("the reply is larger than the limit of %1 bytes").arg(maxBytes_));
}

void ReplyCap::refuse(QString reason) {
    reason_ = std::move(reason);
    pieces_.clear();
    held_ = 0;
    if (!reply_->isFinished()) reply_->abort();
}

} // namespace molv
