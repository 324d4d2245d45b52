/*
 * Splits a PKCS#12 archive into three PEM files by running the openssl program once for each part,
 * and reads PEM blocks back from files. The runs follow one another as coroutines, so the calling
 * thread is not held while the tool works. The password goes through standard input, which keeps
 * it out of the argument list. A part counts as extracted only when the tool succeeds and its
 * output holds the expected block; a failed part loses its file and leaves an empty path. Failures
 * reach the operator as notices.
 */
#include "app/tool/device/certificate.h"

#include "app/tool/console.h"
#include "app/tool/device/openssl.h"
#include "app/tool/operator_notices.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "platform/os/file_acl.h"

#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace molv::certificate {
namespace {

struct RunResult {
    bool ok = false;
    // Stays empty when the tool is missing, does not start or runs out of time, so those cases
    // never lead to a legacy retry.
    QByteArray errorOutput;
};

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<RunResult> runTool(QStringList arguments, QString password) {
    QProcess process;
    process.setProgram(openssl::opensslExecutablePath());
    process.setArguments(arguments);
    auto coro = qCoro(process);
    // A missing tool would otherwise be noticed only when the start times out.
    if (!QFileInfo(process.program()).isExecutable()) {
        console::print(QStringLiteral("convertCertificateFile -> the tool is missing"));
        co_return RunResult{};
    }
    const auto startLimit =
        std::chrono::milliseconds(Settings::instance().timeoutMs(QStringLiteral("openssl_start"), 10000));
    if (!co_await coro.start(QIODevice::ReadWrite, startLimit)) {
        console::print(QStringLiteral("convertCertificateFile -> ") + process.errorString());
        co_return RunResult{};
    }
    // The tool's "-passin stdin" reads the password as one line, hence the line end; closing the
    // channel then gives the tool the end of its input.
    process.write(password.toUtf8() + '\n');
    process.closeWriteChannel();
    const int limit = Settings::instance().timeoutMs(QStringLiteral("openssl_run"), 30000);
    if (!co_await coro.waitForFinished(std::chrono::milliseconds(limit))) {
        process.kill();
        // Gives the killed tool up to a second to end before process is destroyed on return.
        co_await coro.waitForFinished(std::chrono::milliseconds(1000));
        console::print(QStringLiteral("convertCertificateFile -> the tool did not finish in time"));
        co_return RunResult{};
    }
    // Read before the exit check because a failed run needs it too: runSplit looks in it for the
    // reason.
    const QByteArray errorOutput = process.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        console::print(QStringLiteral("convertCertificateFile -> exit code ") + QString::number(process.exitCode()));
        co_return RunResult{false, errorOutput};
    }
    co_return RunResult{true, errorOutput};
}

// OpenSSL 3 refuses archives in the old RC2-40 format unless asked for its legacy provider.
bool needsLegacy(const QByteArray& errorOutput) {
    // The match is broad, but a wrong hit costs only one more failing run.
    return errorOutput.contains("unsupported") || errorOutput.contains("RC2");
}

// The block of the label in the text, begin line through end line; "" when there is none.
QString pemBlock(const QString& text, const QString& label) {
    const QString beginLine = QStringLiteral("-----BEGIN %1-----").arg(label);
    const QString endLine = QStringLiteral("-----END %1-----").arg(label);
    const qsizetype begin = text.indexOf(beginLine);
    const qsizetype end = text.indexOf(endLine);
    // The end line must begin after the whole begin line, or the length below would not describe a
    // block. Text ahead of the begin line, such as the attributes the tool writes there, is left
    // out.
    if (begin < 0 || end < 0 || end < begin + beginLine.size()) return {};
    return text.mid(begin, end + endLine.size() - begin);
}

bool fileHoldsPemBlock(const QString& path, const QString& label) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && !pemBlock(QString::fromUtf8(file.readAll()), label).isEmpty();
}

// A run counts only when its output holds a block of the label: the tool exits 0 and leaves an
// empty file for an archive that lacks the part (no CA certificates, say).
QCoro::Task<bool> runSplit(QStringList arguments, QString password, QString output, QString label) {
    RunResult r = co_await runTool(arguments, password);
    // At most one retry, with the same arguments plus "-legacy"; the second result replaces the
    // first.
    if (!r.ok && needsLegacy(r.errorOutput)) r = co_await runTool(arguments << QStringLiteral("-legacy"), password);
    const bool ok = r.ok && fileHoldsPemBlock(output, label);
    if (!ok) QFile::remove(output); // no partial output stays behind
    co_return ok;
}

// An empty file restricted to the owner, so that the tool writes into a file nobody else can read.
void prepareOutput(const QString& path) {
    // Removing an earlier file drops its content and access rules. The new one is restricted while
    // still empty, before the tool writes any key data.
    QFile::remove(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.close();
    os::restrictToOwner(path.toStdString(), false);
}

} // namespace

QCoro::Task<bool> convertCertificateFile(QStringList arguments, QString password) {
    // One plain run: unlike runSplit, it neither retries with the legacy provider nor looks at the
    // output file.
    const RunResult r = co_await runTool(arguments, password);
    co_return r.ok;
}

QCoro::Task<QStringList> convertCertificateFileToCertificateSubFile(QString archivePath, QString password) {
    const QString dir = openssl::opensslDir();
    const QString key = dir + QStringLiteral("/clientKey.pem");
    const QString cert = dir + QStringLiteral("/clientCert.pem");
    const QString ca = dir + QStringLiteral("/rootCA.pem");
    // names, results, runs and labels are parallel lists: the same index must mean the same part
    // in all four.
    const QStringList names{QStringLiteral("clientKey"), QStringLiteral("clientCert"), QStringLiteral("rootCA")};
    QStringList results{key, cert, ca};

    // A missing folder is not created here: the preparation is skipped and the runs still take
    // place.
    if (QDir(dir).exists()) {
        os::restrictToOwner(dir.toStdString(), true);
        for (const QString& output : results) prepareOutput(output);
    }
    const QString in = QStringLiteral("-in");
    const QString out = QStringLiteral("-out");
    // Leaves the private key unencrypted in its file, which is why the outputs are restricted to
    // the owner first. It also makes the block's label "PRIVATE KEY" rather than "ENCRYPTED
    // PRIVATE KEY".
    const QString tail1 = QStringLiteral("-nodes");
    const QStringList passin{QStringLiteral("-passin"), QStringLiteral("stdin")};
    const QList<QStringList> runs{
        QStringList{"pkcs12", in, archivePath, "-nocerts", out, key, tail1} + passin,
        QStringList{"pkcs12", in, archivePath, out, cert, "-clcerts", "-nokeys", tail1} + passin,
        QStringList{"pkcs12", in, archivePath, out, ca, "-cacerts", "-nokeys", tail1} + passin,
    };
    const QStringList labels{QStringLiteral("PRIVATE KEY"), QStringLiteral("CERTIFICATE"),
                             QStringLiteral("CERTIFICATE")};
    QStringList failed;
    for (int i = 0; i < runs.size(); ++i) {
        if (!co_await runSplit(runs[i], password, results[i], labels[i])) {
            failed << names[i];
            // Cleared rather than removed, so that the other paths keep their positions. The loop
            // goes on, and one notice names all the failed parts together.
            results[i].clear();
        }
    }
    if (!failed.isEmpty())
        operator_notices::notice(
            tr(QStringLiteral("uncompressFail"), {{QStringLiteral("name"), failed.join(QChar(0x3001))}}));
    co_return results;
}

QString readCertificateFileData(const QString& path, const QString& label) {
    console::print(QStringLiteral("path -> ") + path);
    QFile file(path);
    QString text;
    // A file that cannot be opened leaves the text empty and so ends in the same notice as a file
    // without the block.
    if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
    const QString block = pemBlock(text, label);
    if (block.isEmpty()) operator_notices::notice(tr(QStringLiteral("invalidCertificate")));
    return block;
}

QString readClientCertCertificateFileData(const QString& path) {
    return readCertificateFileData(path, QStringLiteral("CERTIFICATE"));
}

QString readClientKeyCertificateFileData(const QString& path) {
    return readCertificateFileData(path, QStringLiteral("PRIVATE KEY"));
}

} // namespace molv::certificate
