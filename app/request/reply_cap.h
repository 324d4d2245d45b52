// The size limit on a reply that is read whole into memory (the update service's list, its model
// documents, the update check): a reply that announces more is refused at its head, one that
// brings more is refused as soon as it has, and the network thread reads no further ahead. The
// cap takes the bytes out of the reply as they come, so a full read buffer never stalls a reply
// that is still within its limit.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;

namespace molv {

class ReplyCap : public QObject {
public:
    // Owned by `reply`; `maxBytes` at least 0.
    ReplyCap(QNetworkReply* reply, qint64 maxBytes);

    // Whether the reply was aborted for its size.
    bool exceeded() const { return exceeded_; }
    // What the failure lines say of it.
    QString reason() const;
    // The body as far as it came, the bytes still in the reply included; empty once exceeded.
    QByteArray body();

private:
    void take();

    QNetworkReply* reply_;
    qint64 maxBytes_;
    bool exceeded_ = false;
    QByteArray body_;
};

} // namespace molv
