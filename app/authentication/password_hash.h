// Stored passwords: salted PBKDF2-HMAC-SHA256 in the form "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (salt and hash in Base64), so that the iteration count can be raised later without breaking old rows.
#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace molv::password_hash {

inline constexpr int kIterations = 600000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kHashBytes = 32;

struct Verdict {
    bool matches = false;
    // The row must be written again with a fresh hash: it held the password in the clear, or an
    // iteration count lower than the current one.
    bool needsRehash = false;
};

// The stored form of a password with a fresh random salt, on a worker thread (one hash costs about
// 0.2 s, far too long for the UI thread). Throws when the random source or the hash fails.
QCoro::Task<QString> hash(QString password);
// Checks a password against a stored value on a worker thread. A value that is not in the hashed form
// is a legacy clear-text row: it matches by exact comparison, and the verdict asks for a rehash.
QCoro::Task<Verdict> verify(QString password, QString stored);

// A stored value in the hashed form at the current cost that belongs to no user. A login whose name no
// row holds checks the typed password against it, so that it takes as long as one with a known name
// and its time does not tell which names exist.
const QString& unknownUserHash();
// The PBKDF2 iterations computed by this process so far: tests check the work done without timing it.
long long derivedIterations();

// The blocking forms behind the two above: never call them on the UI thread.
QString hashBlocking(const QString& password, int iterations = kIterations);
QString hashWithSalt(const QString& password, const QByteArray& salt, int iterations);
Verdict verifyBlocking(const QString& password, const QString& stored);

// Whether a stored value carries the hashed form's scheme name (else it is taken as clear text).
bool isHashed(const QString& stored);

} // namespace molv::password_hash
