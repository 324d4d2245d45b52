// Reading an HTTP/1.1 reply from the bytes received so far: its head, and a chunked body as it
// arrives. Pure functions of their input, and every size is checked against a limit before it is
// used, so that no announced length can make a number overflow or a buffer grow past the limit.
#pragma once
#include <QByteArray>
#include <QString>

namespace molv::http_reply {

enum class Body { None, Length, Chunked, UntilClose };

struct Head {
    int status = 0; // 100 to 199: an interim head, the real one follows
    bool keepAlive = false;
    Body body = Body::None;
    qint64 length = 0; // for Body::Length
};

enum class Progress { NeedMore, Done, Failed };

struct HeadResult {
    Progress progress = Progress::NeedMore;
    Head head;
    qsizetype consumed = 0; // the head's bytes, its empty line included, when done
    QString failure; // when failed: what was wrong, never a byte of the reply (the status stays)
};

// A reply's head larger than this is not from the services this client talks to.
inline constexpr qsizetype kMaxHeadBytes = qsizetype{64} * 1024;

// The failure of a reply whose body would pass the limit.
QString tooLarge(qint64 maxBody);

// Reads the head at the start of `bytes`. A length above `maxBody` fails it.
HeadResult parseHead(const QByteArray& bytes, qint64 maxBody);

// The size of a chunk from its line ("1a2b" with an optional ";extension"): digits past what a
// 64-bit size holds, or a size above `maxBody`, give -1, as does anything but hex digits.
qint64 chunkSize(const QByteArray& line, qint64 maxBody);

// A chunked body, fed with the bytes as they arrive.
class ChunkDecoder {
public:
    explicit ChunkDecoder(qint64 maxBody) : maxBody_(maxBody) {}
    // Takes the whole chunks at the start of `bytes` into the body and says how many bytes it took.
    Progress feed(const QByteArray& bytes, qsizetype* consumed);
    QByteArray takeBody() { return std::move(body_); }
    const QString& failure() const { return failure_; }

private:
    Progress fail(const QString& failure);

    qint64 maxBody_;
    qint64 remaining_ = 0; // of the current chunk's data
    bool inData_ = false; // between a chunk's size line and the line end after its data
    bool lastChunkSeen_ = false;
    qsizetype trailerBytes_ = 0;
    QByteArray body_;
    QString failure_;
};

} // namespace molv::http_reply
