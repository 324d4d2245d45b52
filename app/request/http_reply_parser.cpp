/*
 * Turns the raw bytes of an HTTP/1.x reply into a status, a way of finding the body's end and, for
 * chunked replies, the body itself. parseHead runs first, on bytes gathered from the start of a
 * reply; its consumed count shows where the body begins. A chunked body then goes through
 * ChunkDecoder, which keeps its position between calls, so input may be cut anywhere. Both report
 * how many bytes they used and hold the body to the caller's size limit.
 */
#include "app/request/http_reply_parser.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace molv::http_reply {
namespace {

// A chunk's size line is a few hex digits; one longer than this is not from a real service.
constexpr qsizetype kMaxChunkLineBytes = 4096;

// The first match wins when a header is repeated. An absent header and an empty one look alike to
// the caller.
QByteArray headerValue(const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Compares whole comma-separated items, so "gzip, chunked" holds "chunked" but "xchunked" does
// not.
bool hasToken(const QByteArray& value, const QByteArray& token) {
    for (const QByteArray& part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    return false;
}

HeadResult failed(const QString& failure) {
    HeadResult result;
    result.progress = Progress::Failed;
    result.failure = failure;
    return result;
}

// The digits of `text` in `base`, nothing else: no sign, no blank. Past 64 bits gives nothing.
std::optional<std::uint64_t> digits(const QByteArray& text, int base) {
    std::uint64_t n = 0;
    const char* end = text.constData() + text.size();
    const auto [stop, error] = std::from_chars(text.constData(), end, n, base);
    // from_chars stops at the first character that is no digit, so "12a" leaves stop short of the
    // end and is refused rather than read as 12.
    if (text.isEmpty() || error != std::errc() || stop != end) return std::nullopt;
    return n;
}

bool within(std::uint64_t n, qint64 max) {
    // The sign is tested first: a negative max cast to unsigned would become a huge limit.
    return max >= 0 && n <= static_cast<std::uint64_t>(max);
}

} // namespace

QString tooLarge(qint64 maxBody) {
    return QStringLiteral("the reply is larger than the limit of %1 bytes").arg(maxBody);
}

HeadResult parseHead(const QByteArray& bytes, qint64 maxBody) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) {
        if (bytes.size() > kMaxHeadBytes) return failed(QStringLiteral("the reply's head is too long"));
        return {};
    }
    // A complete head can arrive in one read, past the check above, so its length is tested here
    // as well.
    if (end > kMaxHeadBytes) return failed(QStringLiteral("the reply's head is too long"));
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool numeric = false;
    const int status = statusLine.size() >= 2 ? statusLine[1].toInt(&numeric) : 0;
    if (!statusLine.first().startsWith("HTTP/1.") || !numeric || status < 100 || status > 999)
        return failed(QStringLiteral("the reply is not HTTP"));
    HeadResult result;
    result.progress = Progress::Done;
    result.consumed = end + 4;
    result.head.status = status;
    // An interim 1xx reply ends at its blank line. The caller drops the consumed bytes and parses
    // again for the final status.
    if (status < 200) return result;
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    Head& head = result.head;
    const QByteArray connection = headerValue(headers, "Connection");
    head.keepAlive =
        statusLine.first() == "HTTP/1.1" ? !hasToken(connection, "close") : hasToken(connection, "keep-alive");
    // The order matters: these statuses carry no body even with a Content-Length, and chunked
    // coding overrides a length.
    if (status == 204 || status == 304) {
        head.body = Body::None;
    } else if (hasToken(headerValue(headers, "Transfer-Encoding"), "chunked")) {
        head.body = Body::Chunked;
    } else if (const QByteArray length = headerValue(headers, "Content-Length"); !length.isEmpty()) {
        const std::optional<std::uint64_t> n = digits(length, 10);
        // A number too long for 64 bits is past every limit too.
        const bool overLimit =
            !n ? std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; })
               : !within(*n, maxBody);
        // With 64-bit overflow, "99999999999999999999" is reported as too large, while "12a" is
        // reported as not a number.
        if (!n || overLimit) {
            HeadResult refused =
                failed(overLimit ? tooLarge(maxBody) : QStringLiteral("the reply's length is not a number"));
            // The status is kept so that the caller still knows it although the body is refused.
            refused.head.status = status;
            return refused;
        }
        head.length = static_cast<qint64>(*n);
        head.body = Body::Length;
    } else {
        head.body = Body::UntilClose;
        // Only the closing of the connection marks this body's end, so it cannot carry another
        // reply.
        head.keepAlive = false;
    }
    return result;
}

qint64 chunkSize(const QByteArray& line, qint64 maxBody) {
    // Extensions after the semicolon are ignored: "1A;x=y" gives 26.
    const qsizetype semicolon = line.indexOf(';');
    const std::optional<std::uint64_t> n = digits((semicolon < 0 ? line : line.left(semicolon)).trimmed(), 16);
    return n && within(*n, maxBody) ? static_cast<qint64>(*n) : -1;
}

Progress ChunkDecoder::fail(const QString& failure) {
    failure_ = failure;
    return Progress::Failed;
}

// The caller must drop the consumed bytes and pass the rest again with what follows. "4\r\nWi"
// consumes 5 and leaves remaining_ at 2; "ki\r\n0\r\n\r\n" then completes the body "Wiki".
Progress ChunkDecoder::feed(const QByteArray& bytes, qsizetype* consumed) {
    qsizetype pos = 0;
    const auto done = [&](Progress progress) {
        *consumed = pos;
        return progress;
    };
    for (;;) {
        if (inData_) {
            // The chunk's data, then the line end that closes it.
            const qsizetype available = bytes.size() - pos;
            if (remaining_ > 0) {
                const qsizetype take = static_cast<qsizetype>(std::min<qint64>(remaining_, available));
                body_.append(bytes.constData() + pos, take);
                pos += take;
                remaining_ -= take;
                if (remaining_ > 0) return done(Progress::NeedMore);
            }
            // inData_ stays set with remaining_ at 0, so the next call resumes at this line end.
            if (bytes.size() - pos < 2) return done(Progress::NeedMore);
            if (bytes[pos] != '\r' || bytes[pos + 1] != '\n')
                return done(fail(QStringLiteral("the reply's chunks are malformed")));
            pos += 2;
            inData_ = false;
        }
        const qsizetype lineEnd = bytes.indexOf("\r\n", pos);
        if (lineEnd < 0) {
            if (bytes.size() - pos > kMaxChunkLineBytes)
                return done(fail(QStringLiteral("the reply's chunks are malformed")));
            return done(Progress::NeedMore);
        }
        const QByteArray line = bytes.mid(pos, lineEnd - pos);
        pos = lineEnd + 2;
        if (lastChunkSeen_) {
            // Trailer lines until the empty one; together no longer than a head.
            if (line.isEmpty()) return done(Progress::Done);
            trailerBytes_ += line.size() + 2;
            if (trailerBytes_ > kMaxHeadBytes) return done(fail(QStringLiteral("the reply's trailer is too long")));
            continue;
        }
        // Parsed without the body limit, so that an oversized chunk gets the too-large message
        // below instead of the malformed one.
        const qint64 size = chunkSize(line, std::numeric_limits<qint64>::max());
        if (size < 0) return done(fail(QStringLiteral("the reply's chunks are malformed")));
        // Tested before any of the chunk's data is taken; subtracting avoids the overflow that
        // adding size to the body's length could cause.
        if (size > maxBody_ - body_.size()) return done(fail(tooLarge(maxBody_)));
        if (size == 0) {
            lastChunkSeen_ = true;
            continue;
        }
        remaining_ = size;
        inData_ = true;
    }
}

} // namespace molv::http_reply
