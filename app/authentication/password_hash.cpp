/*
 * Hashes and checks stored passwords with OpenSSL, away from the calling thread when the
 * coroutines are used. hash() and verify() run hashJob() and verifyJob() through QtConcurrent;
 * these call the blocking forms and bring back a value or an error text, which the coroutine
 * throws again to its awaiting caller. verifyBlocking() sends text with the scheme prefix to
 * verifyHashed() and compares other text as clear text. Hashing and checking share pbkdf2(), whose
 * iteration counter is atomic because several workers may add to it at once.
 */
#include "app/authentication/password_hash.h"

#include <QCoroFuture>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <stdexcept>

namespace molv::password_hash {

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// A stored count above this is refused rather than computed: a damaged or hostile row must not be
// able to hold a login for minutes.
constexpr int kMaxIterations = 10'000'000;

std::atomic<long long> iterationsDone{0};

std::optional<QByteArray> pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
    // Counted before the derivation, so a call that OpenSSL fails is included.
    iterationsDone += iterations;
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data())) != 1)
        return std::nullopt;
    return out;
}

QByteArray sha256(const QByteArray& bytes) {
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(out.data()), &len,
                   EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("password check failed");
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // The sizes are compared first so that CRYPTO_memcmp never reads past the shorter array; its
    // time does not depend on the contents.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Clear text of any length is compared through its digest, so the time taken does not depend on
// where the two texts first differ.
bool sameClearText(const QString& password, const QString& stored) {
    const QByteArray a = password.toUtf8();
    const QByteArray b = stored.toUtf8();
    const bool digestsEqual = sameBytes(sha256(a), sha256(b));
    // The single & evaluates both sides, where && would skip the length test after a digest
    // mismatch.
    return digestsEqual & (a.size() == b.size());
}

std::optional<QByteArray> strictBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty result is refused like a decoding error, so no row can supply an empty salt.
    // Characters outside Latin-1 have become '?' by now, which Base64 rejects.
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}

// A malformed value gives the default verdict, no match and no rehash; a derivation that fails
// throws instead, so that it is not mistaken for a wrong password.
Verdict verifyHashed(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return {};
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count must read back exactly as written: toInt() accepts "+600000" and "0600000", but
    // both differ from "600000" and are refused. The range is checked before any derivation
    // starts.
    if (!ok || iterations < 1 || iterations > kMaxIterations || parts[1] != QString::number(iterations)) return {};
    const auto salt = strictBase64(parts[2]);
    const auto expected = strictBase64(parts[3]);
    if (!salt || !expected || expected->size() != kHashBytes) return {};
    const auto actual = pbkdf2(password, *salt, iterations);
    if (!actual) throw std::runtime_error("password check failed");
    const bool matches = sameBytes(*actual, *expected);
    // With the right password a row at 100000 iterations gives {true, true} and one at 600000
    // gives {true, false}. A mismatch never asks for a rehash, since the typed text is then not
    // the user's password.
    return {matches, matches && iterations < kIterations};
}
} // namespace

// The value has to pass the format checks in verifyHashed(): a refused form returns before
// pbkdf2() and would cost almost no time.
const QString& unknownUserHash() {
    // Any well-formed salt and digest will do: the verdict is never used.
    static const QString stored = kScheme + QLatin1Char('$') + QString::number(kIterations) +
                                  QStringLiteral("$c2FsdC1vZi1ub2JvZHkhIQ==$") +
                                  QString::fromLatin1(QByteArray(kHashBytes, '\0').toBase64());
    return stored;
}

long long derivedIterations() {
    return iterationsDone.load();
}

bool isHashed(const QString& stored) {
    // The '$' belongs to the prefix, so a clear-text value that begins with the scheme name but
    // has no '$' after it is not taken as hashed.
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

QString hashWithSalt(const QString& password, const QByteArray& salt, int iterations) {
    const auto digest = pbkdf2(password, salt, iterations);
    if (!digest) throw std::runtime_error("password hashing failed");
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(digest->toBase64());
}

QString hashBlocking(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The salt buffer starts uninitialized, so a failing random source must throw before the
    // buffer is used.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw std::runtime_error("password hashing failed: no random salt");
    return hashWithSalt(password, salt, iterations);
}

Verdict verifyBlocking(const QString& password, const QString& stored) {
    if (isHashed(stored)) return verifyHashed(password, stored);
    // A legacy row: an empty value never matches, or a user without a password could log in with none.
    if (stored.isEmpty()) return {};
    const bool matches = sameClearText(password, stored);
    return {matches, matches};
}

namespace {
// What crosses back from the worker: the value, or the text of the error it raised.
template <typename T>
struct Outcome {
    T value{};
    QString error;
};

Outcome<QString> hashJob(QString password) {
    try {
        return {hashBlocking(password), {}};
    } catch (const std::exception& e) {
        return {{}, QString::fromUtf8(e.what())};
    }
}

Outcome<Verdict> verifyJob(QString password, QString stored) {
    try {
        return {verifyBlocking(password, stored), {}};
    } catch (const std::exception& e) {
        return {{}, QString::fromUtf8(e.what())};
    }
}
} // namespace

// The password is taken by value and moved into the job, so the worker does not depend on the
// caller's string while this coroutine is suspended.
QCoro::Task<QString> hash(QString password) {
    QFuture<Outcome<QString>> job = QtConcurrent::run(hashJob, std::move(password));
    const auto outcome = co_await job;
    if (!outcome.error.isEmpty()) throw std::runtime_error(outcome.error.toStdString());
    co_return outcome.value;
}

QCoro::Task<Verdict> verify(QString password, QString stored) {
    QFuture<Outcome<Verdict>> job = QtConcurrent::run(verifyJob, std::move(password), std::move(stored));
    const auto outcome = co_await job;
    if (!outcome.error.isEmpty()) throw std::runtime_error(outcome.error.toStdString());
    co_return outcome.value;
}

} // namespace molv::password_hash
