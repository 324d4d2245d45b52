// The Linux installer check with the real osslsigncode: a small Windows program built with mingw,
// signed under a certificate authority the test makes, and the files an attacker could hand over.
#include "platform/os/installer_trust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace molv::os;

namespace {

// Non-ASCII on purpose: the name has to survive the certificate request, the signature and the
// reading back as UTF-8.
const char* const kPublisher = "Orvel Prüfung 测试";

// Each test gets its own temporary directory with freshly made keys, certificates and programs.
// Helpers take bare file names: file() turns them into full paths, while the command-line tools
// resolve them against the working directory that run() sets.
class InstallerTrust : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without these tools
        // reports a skip, not a failure.
        for (const char* tool : {"osslsigncode", "openssl", "x86_64-w64-mingw32-gcc"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(dir.isValid());
        write("hello.c", "int main(void) { return 0; }\n");
        run("x86_64-w64-mingw32-gcc", {"-O0", "-o", file("hello.exe"), file("hello.c")});
        makeAuthority("ca", "Molv Test Root");
        makeSigner("signer", "ca", kPublisher);
        makeAuthority("otherca", "Unknown Root");
        // Same publisher name as the first signer but issued by the other authority, so
        // foreign.exe can be told apart only by its chain, not by its name.
        makeSigner("othersigner", "otherca", kPublisher);
        sign("signer", "hello.exe", "signed.exe");
        sign("othersigner", "hello.exe", "foreign.exe");
        // One byte of the program's code changed after signing.
        QByteArray bytes = read("signed.exe");
        // Signing appends the signature after the program, so half the unsigned size falls inside
        // the program itself: a 40000-byte hello.exe gives offset 20000. Inverting every bit
        // guarantees that the byte differs from the signed one.
        const qsizetype at = QFileInfo(file("hello.exe")).size() / 2;
        bytes[at] = char(~bytes[at]);
        write("tampered.exe", bytes);
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Waits up to 60 seconds and takes a nonzero exit code as a failure, with the tool's error
    // output in the message.
    void run(const QString& program, const QStringList& args) const {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        ASSERT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    }
    void makeAuthority(const QString& name, const QString& cn) const {
        run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
                        name + ".crt", "-days", "2", "-subj", "/CN=" + cn, "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    }
    void makeSigner(const QString& name, const QString& ca, const QString& cn) const {
        // The extensions go through a file because the x509 step takes them from -extfile. They
        // make this an end certificate limited to code signing, which cannot issue others.
        write(name + ".ext",
              "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n");
        // Without -utf8, openssl would read the subject as Latin-1 and garble the publisher's
        // name.
        run("openssl", {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-utf8", "-keyout", name + ".key", "-out",
                        name + ".csr", "-subj", "/CN=" + cn});
        run("openssl", {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key",
                        "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".crt"});
    }
    void sign(const QString& signer, const QString& in, const QString& out) const {
        run("osslsigncode",
            {"sign", "-certs", signer + ".crt", "-key", signer + ".key", "-h", "sha256", "-in", in, "-out", out});
    }
    // Only ca.crt is handed over as the trusted root, which is why a signature under otherca must
    // fail.
    SignatureVerdict verify(const QString& name) const {
        const HeldInstaller held(file(name).toStdString());
        return held.verify(file("ca.crt").toStdString(), 30000);
    }

    QTemporaryDir dir;
};

TEST_F(InstallerTrust, OnlyAnUntouchedProgramSignedUnderTheTrustedAuthorityPasses) {
    const SignatureVerdict good = verify("signed.exe");
    EXPECT_TRUE(good.valid) << good.reason;
    EXPECT_EQ(good.signer, kPublisher);

    // In order: never signed, changed after signing, signed under the other authority, and a file
    // that does not exist. Each must give a reason and leave the signer empty, so a name never
    // comes with a failed verdict.
    for (const char* name : {"hello.exe", "tampered.exe", "foreign.exe", "missing.exe"}) {
        SCOPED_TRACE(name);
        const SignatureVerdict verdict = verify(QLatin1String(name));
        EXPECT_FALSE(verdict.valid);
        EXPECT_TRUE(verdict.signer.empty());
        EXPECT_FALSE(verdict.reason.empty());
    }
    // Linux checks installers but never starts them.
    EXPECT_EQ(HeldInstaller(file("signed.exe").toStdString()).launch(), "not supported");
}

TEST(InstallerTrustSigner, NoSignerInTextThatIsNotASignature) {
    EXPECT_EQ(signerCommonName(""), "");
    // The envelope markers are present but the body does not decode, which must end in an empty
    // name as well.
    EXPECT_EQ(signerCommonName("-----BEGIN PKCS7-----\nnot base64\n-----END PKCS7-----\n"), "");
}

} // namespace
