// The size limit on a reply that is read whole into memory (the update service's list, its model
// documents, the update check): a reply that announces more is refused at its head, one that
// brings more is refused as soon as it has, and the network thread reads no further ahead.
#pragma once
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

private:
    void check();

    QNetworkReply* reply_;
    qint64 maxBytes_;
    bool exceeded_ = false;
};

} // namespace molv
