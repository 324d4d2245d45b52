/*
 * Pins down the format of stored passwords and the verdicts on them. A stored hash has four fields
 * separated by dollar signs: scheme, round count, salt and hash, the last two in Base64. Tests
 * either use the blocking functions, mostly with few rounds to stay quick, or await the coroutines
 * hash and verify. Most then check both parts of the verdict, whether the password matches and
 * whether the stored value should be replaced.
 */
#include "app/authentication/password_hash.h"

#include "tests/support/test_env.h"

#include <QThread>
#include <gtest/gtest.h>

namespace molv {
namespace {

using namespace password_hash;

TEST(PasswordHash, DerivesTheKnownPbkdf2Sha256Value) {
    // The first 32 bytes of the published PBKDF2-HMAC-SHA256 vector ("passwd", "salt", 1 round).
    const QString stored = hashWithSalt(QStringLiteral("passwd"), QByteArrayLiteral("salt"), 1);
    const QByteArray expected = QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    // Comparing the whole string fixes the layout too: 1 is the round count and c2FsdA== is "salt"
    // in Base64.
    EXPECT_EQ(stored, QStringLiteral("pbkdf2-sha256$1$c2FsdA==$") + QString::fromLatin1(expected.toBase64()));
}

TEST(PasswordHash, HashIsSaltedAndVerifiesOnlyTheSamePassword) {
    const QString first = test::await(hash(QStringLiteral("Secret pass ü")));
    const QString second = test::await(hash(QStringLiteral("Secret pass ü")));
    const QStringList parts = first.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    // The count is written out, so changing the default makes this test fail.
    EXPECT_EQ(parts[1], QStringLiteral("600000"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), kSaltBytes);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), kHashBytes);
    // The same password gives two different strings because each call draws its own salt.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("Secret")));

    const Verdict good = test::await(verify(QStringLiteral("Secret pass ü"), first));
    EXPECT_TRUE(good.matches);
    EXPECT_FALSE(good.needsRehash);
    // The candidates differ in case, in an accent, by a trailing space, or are empty: input must
    // not be folded or trimmed before the check.
    for (const QString& wrong : {QStringLiteral("secret pass ü"), QStringLiteral("Secret pass u"),
                                 QStringLiteral("Secret pass ü "), QString()})
        EXPECT_FALSE(test::await(verify(wrong, first)).matches) << wrong.toStdString();
}

TEST(PasswordHash, HashingLeavesTheUiThreadFree) {
    // The event loop keeps running while the hash is computed elsewhere.
    bool ticked = false;
    // The queued call runs only when events are processed, so ticked stays false if the loop does
    // not turn before await returns.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ticked] { ticked = true; }, Qt::QueuedConnection);
    test::await(hash(QStringLiteral("x")));
    EXPECT_TRUE(ticked);
}

TEST(PasswordHash, LowerIterationCountVerifiesAndAsksForRehash) {
    // 1000 rounds are below the current 600000, so the right password matches and the value is due
    // for replacement.
    const QString stored = hashBlocking(QStringLiteral("pw"), 1000);
    const Verdict v = verifyBlocking(QStringLiteral("pw"), stored);
    EXPECT_TRUE(v.matches);
    EXPECT_TRUE(v.needsRehash);
    // Only a confirmed password can be hashed anew, so a mismatch must not ask for it.
    EXPECT_FALSE(verifyBlocking(QStringLiteral("pw2"), stored).needsRehash);
}

// A stored value without the scheme prefix is compared as clear text. An empty one matches
// nothing, not even an empty password.
TEST(PasswordHash, LegacyClearTextMatchesOnlyExactlyAndAsksForRehash) {
    struct Case {
        const char* password;
        const char* stored;
        bool matches;
    };
    const Case cases[] = {
        {"admin123", "admin123", true},
        {"Admin123", "admin123", false},
        {"admin123 ", "admin123", false},
        {"admin12", "admin123", false},
        {"", "", false},
        {"x", "", false},
        {"ÄÖ", "ÄÖ", true},
        {"AO", "ÄÖ", false},
    };
    for (const Case& c : cases) {
        const Verdict v = test::await(verify(QString::fromUtf8(c.password), QString::fromUtf8(c.stored)));
        EXPECT_EQ(v.matches, c.matches) << c.password << " / " << c.stored;
        // Every clear text match asks for a rehash, so the expected flag equals the expected
        // match.
        EXPECT_EQ(v.needsRehash, c.matches) << c.password << " / " << c.stored;
    }
}

TEST(PasswordHash, MalformedHashedValuesNeverMatch) {
    const QString good = hashWithSalt(QStringLiteral("pw"), QByteArrayLiteral("0123456789abcdef"), 2);
    // Shows that the undamaged value matches, so the failures below come from the damage alone.
    ASSERT_TRUE(verifyBlocking(QStringLiteral("pw"), good).matches);
    const QStringList parts = good.split(QLatin1Char('$'));
    // Covers missing fields, round counts that are zero, signed or too large for 32 bits, an empty
    // or undecodable salt, a hash of only three bytes ("AAAA") and a fifth field.
    const QString bad[] = {
        QStringLiteral("pbkdf2-sha256$"),
        QStringLiteral("pbkdf2-sha256$2$") + parts[2],
        QStringLiteral("pbkdf2-sha256$0$") + parts[2] + QLatin1Char('$') + parts[3],
        QStringLiteral("pbkdf2-sha256$-2$") + parts[2] + QLatin1Char('$') + parts[3],
        QStringLiteral("pbkdf2-sha256$+2$") + parts[2] + QLatin1Char('$') + parts[3],
        QStringLiteral("pbkdf2-sha256$99999999999$") + parts[2] + QLatin1Char('$') + parts[3],
        QStringLiteral("pbkdf2-sha256$2$$") + parts[3],
        QStringLiteral("pbkdf2-sha256$2$%%%$") + parts[3],
        QStringLiteral("pbkdf2-sha256$2$") + parts[2] + QStringLiteral("$AAAA"),
        good + QStringLiteral("$extra"),
    };
    for (const QString& stored : bad) {
        const Verdict v = verifyBlocking(QStringLiteral("pw"), stored);
        EXPECT_FALSE(v.matches) << stored.toStdString();
        EXPECT_FALSE(v.needsRehash) << stored.toStdString();
    }
    // A hashed value is never compared as clear text, even by its own text.
    EXPECT_FALSE(verifyBlocking(good, good).matches);
}

TEST(PasswordHash, TheUnknownUsersHashCostsAFullCheckAndMatchesNothing) {
    ASSERT_TRUE(isHashed(unknownUserHash()));
    // The last candidate is the stored text itself, which must not match as clear text either.
    for (const QString& typed : {QString(), QStringLiteral("admin"), unknownUserHash()}) {
        const long long before = derivedIterations();
        EXPECT_FALSE(verifyBlocking(typed, unknownUserHash()).matches) << typed.toStdString();
        // The counter shows that the full number of rounds was derived, so a login with an unknown
        // name takes about as long as one with a known name.
        EXPECT_EQ(derivedIterations() - before, kIterations) << typed.toStdString();
    }
}

} // namespace
} // namespace molv
