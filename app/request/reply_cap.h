// The size limit on a reply that is read whole into memory (the update service's list, its model
// documents, the update check): a reply that announces more is refused at its head, one that
// brings more is refused as soon as it has, and the network thread reads only a little ahead of
// what the cap has taken, so what a reply holds stays near its limit however fast it comes. Such a
// reply is asked for and taken only uncompressed: a compressed body has no bound once unpacked (a
// run of blanks packs a thousandfold), and the network layer would unpack it ahead of the cap.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

class QNetworkReply;
class QNetworkRequest;

namespace molv {

class ReplyCap : public QObject {
public:
    // How far the network thread reads ahead of the cap.
    static constexpr qint64 kReadAheadBytes = qint64{256} * 1024;

    // Asks for the body as it is; called on the request before it is posted.
    static void askUncompressed(QNetworkRequest& request);

    // Owned by `reply`; `maxBytes` at least 0. Made right after the request was posted.
    ReplyCap(QNetworkReply* reply, qint64 maxBytes);

    // Whether the reply was aborted for its size or its coding.
    bool refused() const { return !reason_.isEmpty(); }
    // What the failure lines say of it.
    QString reason() const { return reason_; }
    // The body as far as it came, the bytes still in the reply included; empty once refused.
    QByteArray body();

private:
    void limitReadAhead();
    void take();
    void refuse(QString reason);

    QNetworkReply* reply_;
    qint64 maxBytes_;
    qint64 readAhead_;
    QString reason_;
    // The pieces as they came, joined only when the body is asked for, so that growing it never
    // holds an old and a new copy at once.
    std::vector<QByteArray> pieces_;
    qint64 held_ = 0;
};

} // namespace molv
