#include "app/tool/assets.h"
#include "app/tool/device/certificate.h"
#include "app/tool/device/openssl.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "tests/support/notice_log.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace molv;

namespace {

const QString kPassword = QStringLiteral("Pfx-Secret-42");

// Runs the machine's openssl to make test material (test set-up only).
void openssl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(path.toLocal8Bit().constData(), &st);
    return st.st_mode & 0777;
}

struct CertificateTest : ::testing::Test {
    test::ProgramDir dir;
    QStringList toasts;
    test::NoticeLog notices{[this](const QString& t) { toasts << t; }};
    CertificateTest() {
        test::useBuiltTranslations();
        assets::setRootForTests(QStringLiteral(MOLV_TEST_DATA_DIR));
    }
    ~CertificateTest() override { assets::setRootForTests({}); }

    // A client key and certificate signed by a CA, packed with or without the CA, optionally legacy.
    QString makeArchive(const QString& name, bool withCa, bool legacy) {
        const QString w = dir.file("work");
        QDir().mkpath(w);
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", w + "/ca.key", "-out", w + "/ca.pem",
                 "-days", "2", "-subj", "/CN=test-ca"});
        openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", w + "/c.key", "-out", w + "/c.csr", "-subj",
                 "/CN=client"});
        openssl({"x509", "-req", "-in", w + "/c.csr", "-CA", w + "/ca.pem", "-CAkey", w + "/ca.key", "-CAcreateserial",
                 "-out", w + "/c.pem", "-days", "2"});
        QStringList args{"pkcs12",     "-export", "-in",          w + "/c.pem", "-inkey",
                         w + "/c.key", "-out",    dir.file(name), "-passout",   "pass:" + kPassword};
        if (withCa) args << "-certfile" << w + "/ca.pem";
        if (legacy) args << "-legacy";
        openssl(args);
        return dir.file(name);
    }
};

} // namespace

TEST_F(CertificateTest, TheToolIsUnpackedOnceAndRuns) {
    EXPECT_TRUE(openssl::archiveOpenssl());
    EXPECT_TRUE(QFileInfo(openssl::opensslExecutablePath()).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(dir.file("openssl_v1@temp")));
    EXPECT_TRUE(test::await(certificate::convertCertificateFile({"version"}, QString())));
    EXPECT_FALSE(test::await(certificate::convertCertificateFile({"pkcs12", "-in", dir.file("none.pfx")}, QString())));
    // An existing folder is kept as it is.
    test::writeFile(dir.file("openssl_v1/marker"), "x");
    EXPECT_TRUE(openssl::archiveOpenssl());
    EXPECT_TRUE(QFileInfo::exists(dir.file("openssl_v1/marker")));
}

TEST_F(CertificateTest, AnArchiveWithATraversalEntryIsRefused) {
    const QString zipPath = dir.file("evil.zip");
    int err = 0;
    zip_t* z = zip_open(zipPath.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    static const char body[] = "x";
    zip_file_add(z, "../escaped.txt", zip_source_buffer(z, body, 1, 0), ZIP_FL_OVERWRITE);
    zip_close(z);
    QDir().mkpath(dir.file("data/assets"));
    QFile::copy(zipPath, dir.file("data/assets/openssl.zip"));
    assets::setRootForTests({});
    EXPECT_FALSE(openssl::archiveOpenssl());
    EXPECT_FALSE(QFileInfo::exists(dir.file("escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(openssl::opensslDir()));
}

// Archives that do not hold the tool, or would unpack to more than the limits, leave no folder
// and nothing half unpacked; the shipped archive unpacks afterwards, also over a folder that an
// archive without the tool left.
TEST_F(CertificateTest, AnArchiveWithoutTheToolOrTooLargeLeavesNoFolder) {
    Settings::instance().setSizeLimit(QLatin1String(openssl::kEntryMaxBytes), 1024 * 1024);
    Settings::instance().setSizeLimit(QLatin1String(openssl::kTotalMaxBytes), 3 * 1024 * 1024);
    const QByteArray tool(4096, 'x');
    const QByteArray big(1024 * 1024 + 1, '\0');
    const QByteArray part(900 * 1024, '\0');
    using Entries = std::vector<std::pair<const char*, QByteArray>>;
    struct Case {
        const char* name;
        std::optional<Entries> entries; // none: an empty file
    };
    const std::vector<Case> cases{
        {"an empty file", std::nullopt},
        {"no entries", Entries{}},
        {"no tool", Entries{{"readme.txt", QByteArray("x")}, {"bin/openssl.exe", tool}}},
        {"an empty tool", Entries{{"openssl.exe", QByteArray()}}},
        {"the tool as a folder", Entries{{"openssl.exe/", QByteArray()}}},
        {"an entry over its limit", Entries{{"openssl.exe", tool}, {"libcrypto.dll", big}}},
        {"entries over the total", Entries{{"a.dll", part}, {"b.dll", part}, {"c.dll", part}, {"openssl.exe", part}}},
        {"an entry that climbs out", Entries{{"openssl.exe", tool}, {"lib/../../escaped.dll", tool}}},
    };
    assets::setRootForTests({});
    const QString shipped = dir.file("data/assets/openssl.zip");
    QDir().mkpath(dir.file("data/assets"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(shipped);
        if (!c.entries) {
            test::writeFile(shipped, QByteArray());
        } else {
            int err = 0;
            zip_t* z = zip_open(shipped.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
            ASSERT_NE(z, nullptr);
            for (const auto& [name, bytes] : *c.entries) {
                if (QByteArray(name).endsWith('/'))
                    zip_dir_add(z, name, 0);
                else
                    zip_file_add(z, name, zip_source_buffer(z, bytes.constData(), bytes.size(), 0), 0);
            }
            ASSERT_EQ(zip_close(z), 0);
        }
        EXPECT_FALSE(openssl::archiveOpenssl());
        EXPECT_FALSE(QFileInfo::exists(openssl::opensslDir()));
        EXPECT_FALSE(QFileInfo::exists(dir.file("openssl_v1@temp")));
        EXPECT_FALSE(QFileInfo::exists(dir.file("escaped.dll")));
    }
    // A folder without the tool, as an earlier version left it, is unpacked again.
    test::writeFile(dir.file("openssl_v1/readme.txt"), "x");
    Settings::instance().setSizeLimit(QLatin1String(openssl::kEntryMaxBytes), openssl::kDefaultEntryMaxBytes);
    Settings::instance().setSizeLimit(QLatin1String(openssl::kTotalMaxBytes), openssl::kDefaultTotalMaxBytes);
    assets::setRootForTests(QStringLiteral(MOLV_TEST_DATA_DIR));
    EXPECT_TRUE(openssl::archiveOpenssl());
    EXPECT_TRUE(QFileInfo(openssl::opensslExecutablePath()).isExecutable());
    EXPECT_TRUE(test::await(certificate::convertCertificateFile({"version"}, QString())));
}

TEST_F(CertificateTest, SplitsAnArchiveIntoOwnerOnlyPemFiles) {
    ASSERT_TRUE(openssl::archiveOpenssl());
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy archive" : "current archive");
        const QString archive = makeArchive(legacy ? "legacy.pfx" : "full.pfx", true, legacy);
        const QStringList paths =
            test::await(certificate::convertCertificateFileToCertificateSubFile(archive, kPassword));
        ASSERT_EQ(paths.size(), 3);
        EXPECT_EQ(paths[0], openssl::opensslDir() + "/clientKey.pem");
        EXPECT_EQ(paths[1], openssl::opensslDir() + "/clientCert.pem");
        EXPECT_EQ(paths[2], openssl::opensslDir() + "/rootCA.pem");
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join("|").toStdString();

        EXPECT_TRUE(certificate::readClientKeyCertificateFileData(paths[0]).startsWith("-----BEGIN PRIVATE KEY-----"));
        EXPECT_TRUE(certificate::readClientCertCertificateFileData(paths[1]).endsWith("-----END CERTIFICATE-----"));
        EXPECT_FALSE(certificate::readClientCertCertificateFileData(paths[2]).isEmpty());
        // The key is in clientKey.pem only.
        EXPECT_FALSE(test::readFile(paths[1]).contains("PRIVATE KEY"));
        EXPECT_FALSE(test::readFile(paths[2]).contains("PRIVATE KEY"));
        for (const QString& p : paths) EXPECT_EQ(modeOf(p), 0600u) << p.toStdString();
        EXPECT_EQ(modeOf(openssl::opensslDir()), 0700u);
    }
}

TEST_F(CertificateTest, FailedRunsAreNamedAndLeaveNoOutput) {
    ASSERT_TRUE(openssl::archiveOpenssl());
    LogUtils::init();
    const QString archive = makeArchive("full.pfx", true, false);
    testing::internal::CaptureStdout();
    const QStringList paths =
        test::await(certificate::convertCertificateFileToCertificateSubFile(archive, "wrong password"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(paths, QStringList({"", "", ""}));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0], tr("uncompressFail", {{"name", QString("clientKey、clientCert、rootCA")}}));
    for (const char* f : {"clientKey.pem", "clientCert.pem", "rootCA.pem"})
        EXPECT_FALSE(QFileInfo::exists(openssl::opensslDir() + "/" + f)) << f;
    EXPECT_EQ(out.find("wrong password"), std::string::npos);
    EXPECT_EQ(out.find(kPassword.toStdString()), std::string::npos);
    LogUtils::resetForTests();
}

TEST_F(CertificateTest, AnArchiveWithoutCaFailsItsRootCaPart) {
    // The tool exits 0 for the CA run and leaves an empty file: that part is named as failed.
    ASSERT_TRUE(openssl::archiveOpenssl());
    const QString archive = makeArchive("noca.pfx", false, false);
    const QStringList paths = test::await(certificate::convertCertificateFileToCertificateSubFile(archive, kPassword));
    ASSERT_EQ(paths.size(), 3);
    EXPECT_FALSE(paths[0].isEmpty());
    EXPECT_FALSE(paths[1].isEmpty());
    EXPECT_EQ(paths[2], QString());
    EXPECT_EQ(toasts, QStringList{tr("uncompressFail", {{"name", QString("rootCA")}})});
    EXPECT_FALSE(QFileInfo::exists(openssl::opensslDir() + "/rootCA.pem"));
}

TEST_F(CertificateTest, WithoutTheToolAllThreeRunsFail) {
    const QStringList paths =
        test::await(certificate::convertCertificateFileToCertificateSubFile(dir.file("x.pfx"), kPassword));
    EXPECT_EQ(paths, QStringList({"", "", ""}));
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(CertificateTest, ReadsTheFirstBlockOfItsLabel) {
    const QString block1 = "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----";
    const QString block2 = "-----BEGIN CERTIFICATE-----\nREVG\n-----END CERTIFICATE-----";
    test::writeFile(dir.file("two.pem"), ("Bag Attributes\n" + block1 + "\n" + block2 + "\n").toUtf8());
    EXPECT_EQ(certificate::readClientCertCertificateFileData(dir.file("two.pem")), block1);
    EXPECT_TRUE(toasts.isEmpty());

    const QByteArray broken[] = {"", "no block", "-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\n",
                                 "-----BEGIN CERTIFICATE-----\nQUJD\n"};
    for (const QByteArray& content : broken) {
        test::writeFile(dir.file("bad.pem"), content);
        EXPECT_EQ(certificate::readClientCertCertificateFileData(dir.file("bad.pem")), QString())
            << content.constData();
    }
    EXPECT_EQ(certificate::readClientKeyCertificateFileData(dir.file("missing.pem")), QString());
    EXPECT_EQ(toasts.size(), 5);
    EXPECT_EQ(toasts.last(), tr("invalidCertificate"));
}
