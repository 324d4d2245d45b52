#include "app/system_setting/help/help_logs_state.h"

#include "app/databases/logs_code.h"
#include "app/request/http_get_config.h"
#include "app/request/reply_cap.h"
#include "app/system_setting/help/app_version.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

bool& quitFlag() {
    static bool scheduled = false;
    return scheduled;
}

// One client for the page's requests, owned by the application: a transfer in flight ends cleanly
// when the page that started it goes away.
QNetworkAccessManager& client() {
    static QPointer<QNetworkAccessManager> m;
    if (!m) {
        m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setProxy(QNetworkProxy::NoProxy);
    }
    return *m;
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// The normal end of the application, one second after an installer started: the window closes
// through its close path (printers closed), so the process exits with 0.
void quitOnce() {
    if (quitFlag()) return;
    quitFlag() = true;
    afterAtLeast(Settings::instance().timeoutMs(QLatin1String(HelpLogsState::kQuitAfterStart), 1000),
                 QCoreApplication::instance(), [] {
                     if (auto window = ServiceRegistry::get<WindowManagerService>())
                         window->close();
                     else
                         QCoreApplication::quit();
                 });
}

using Outcome = HelpLogsState::InstallOutcome;
using Progress = std::function<void(qint64 received, qint64 total)>;

// One update check: the request body and where it goes.
struct CheckRequest {
    QString version;
    Json body;
    QString base;
};

// The reply's offer; none when the settings name no update service.
QCoro::Task<std::optional<app_version::Offer>> fetchOffer(CheckRequest request) {
    if (request.base.isEmpty()) co_return std::nullopt;
    const QUrl url(request.base + QLatin1String(HelpLogsState::kAppDownloadPath));
    if (!url.isValid() || url.host().isEmpty()) throw std::runtime_error("the update check has no service address");
    QNetworkRequest head(url);
    head.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    const int limit = Settings::instance().timeoutMs(QLatin1String(HelpLogsState::kPackageInfoTimeout), 30000);
    head.setTransferTimeout(limit);
    ReplyCap::askUncompressed(head);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        client().post(head, QByteArray::fromStdString(request.body.dump())));
    // The transfer time-out starts again with every byte: the whole check has the same limit.
    auto* whole = new QTimer(reply.get());
    whole->setSingleShot(true);
    QObject::connect(whole, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    whole->start(limit);
    auto* cap =
        new ReplyCap(reply.get(), Settings::instance().sizeLimit(QLatin1String(HelpLogsState::kPackageInfoMaxBytes),
                                                                 HelpLogsState::kDefaultPackageInfoMaxBytes));
    if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
    const QByteArray body = cap->body();
    if (cap->refused()) throw std::runtime_error("the update check failed: " + cap->reason().toStdString());
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw std::runtime_error("the update check got no reply within " + std::to_string(limit) + " ms");
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error("the update check failed: " + reply->errorString().toStdString());
    const app_version::Offer offer = app_version::readOffer(body);
    LogUtils::d(QStringLiteral("info.version ") + request.version + QStringLiteral(", newVersion ") + offer.version);
    co_return offer;
}

// A check's end: the offer, or the error that ended it (the page must tell a failed check from one
// that found no newer version).
struct CheckResult {
    std::optional<app_version::Offer> offer;
    std::exception_ptr error;
};

QCoro::Task<CheckResult> checkWork(CheckRequest request) {
    CheckResult result;
    try {
        result.offer = co_await fetchOffer(std::move(request));
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

// Streams the reply into the saved file, reporting its progress; true when the whole announced size
// was committed.
QCoro::Task<bool> download(QUrl url, QString target, Progress progress) {
    auto file = std::make_shared<QSaveFile>(target);
    if (!file->open(QIODevice::WriteOnly)) {
        log::debugLog(QStringLiteral("installer download: ") + file->errorString());
        co_return false;
    }
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("accept-encoding"), QByteArrayLiteral("*"));
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(client().get(request));
    QNetworkReply* raw = reply.get();
    // The network thread reads no further ahead than this, so that a reply refused at its head
    // leaves no more than this behind.
    raw->setReadBufferSize(qint64{1024} * 1024);

    const int stallMs = Settings::instance().timeoutMs(QLatin1String(HelpLogsState::kDownloadStall), 60000);
    auto* stall = new QTimer(raw);
    stall->setSingleShot(true);
    auto why = std::make_shared<QString>();
    auto written = std::make_shared<qint64>(0);
    const auto fail = [raw, why](const QString& reason) {
        if (why->isEmpty()) *why = reason;
        raw->abort();
    };
    QObject::connect(stall, &QTimer::timeout, raw,
                     [fail, stallMs] { fail(QStringLiteral("no data for %1 ms").arg(stallMs)); });
    const qint64 maxBytes = Settings::instance().sizeLimit(QLatin1String(HelpLogsState::kInstallerMaxBytes),
                                                           HelpLogsState::kDefaultInstallerMaxBytes);
    const QString tooLarge = QStringLiteral("the installer is larger than the limit of %1 bytes").arg(maxBytes);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, fail, maxBytes, tooLarge] {
        // Qt leaves a body alone when the request set its own accept-encoding: a compressed one
        // would be saved as it came.
        const QByteArray coding = raw->rawHeader(QByteArrayLiteral("content-encoding")).trimmed().toLower();
        if (!coding.isEmpty() && coding != "identity") fail(QStringLiteral("the reply is compressed"));
        // Refused at its head, before any of its body is saved: a reply that would be refused at
        // its end anyway may be endless.
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400) return; // the head of the redirect's target follows
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (status != 200)
            fail(QStringLiteral("status %1").arg(status));
        else if (!announced.isValid())
            fail(QStringLiteral("the reply gives no size"));
        else if (announced.toLongLong() > maxBytes)
            fail(tooLarge);
    });
    const auto save = [file, written](const QByteArray& bytes) {
        *written += bytes.size();
        return file->write(bytes) == bytes.size();
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, save, fail, written, maxBytes, tooLarge] {
        if (!save(raw->readAll()))
            fail(QStringLiteral("the file cannot be written"));
        else if (*written > maxBytes)
            fail(tooLarge);
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [progress, stall, stallMs](qint64 received, qint64 total) {
                         stall->start(stallMs);
                         progress(received, total);
                     });
    stall->start(stallMs);
    if (!raw->isFinished()) co_await qCoro(raw, &QNetworkReply::finished);
    stall->stop();
    if (why->isEmpty() && !save(raw->readAll())) *why = QStringLiteral("the file cannot be written");
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
    if (why->isEmpty() && raw->error() != QNetworkReply::NoError) *why = raw->errorString();
    if (why->isEmpty() && status != 200) *why = QStringLiteral("status %1").arg(status);
    if (why->isEmpty() && !announced.isValid()) *why = QStringLiteral("the reply gives no size");
    if (why->isEmpty() && announced.toLongLong() != *written) *why = QStringLiteral("the file is not whole");
    if (why->isEmpty() && !file->commit()) *why = file->errorString();
    if (!why->isEmpty()) {
        // Nothing stays under the installer's name: QSaveFile drops what it wrote.
        file->cancelWriting();
        log::debugLog(QStringLiteral("installer download failed: ") + *why);
        co_return false;
    }
    co_return true;
}

// Checks the saved installer and starts it.
QCoro::Task<Outcome> install(QString path) {
    const auto checker = ServiceRegistry::get<SignatureCheckService>();
    const auto launcher = ServiceRegistry::get<InstallerLaunchService>();
    if (!checker || !launcher) {
        log::debugLog(QStringLiteral("installer not started: no signature check on this system"));
        co_return Outcome::refused;
    }
    const SignatureCheck verdict = co_await checker->check(path);
    const QString publisher = Settings::instance().updatePublisher();
    if (!verdict.valid || publisher.isEmpty() || verdict.signer != publisher) {
        const QString why = !verdict.valid        ? verdict.reason
                            : publisher.isEmpty() ? QStringLiteral("no publisher is set")
                                                  : QStringLiteral("signed by another publisher");
        log::debugLog(QStringLiteral("installer not started: ") + why);
        LogUtils::d(QStringLiteral("installer not started: ") + why);
        co_return Outcome::refused;
    }
    try {
        co_await LogsCode::writeItem(HelpLogsState::kUpdateLogText);
    } catch (const std::exception& error) {
        // The update must not hang on the operation log.
        log::debugLog(QStringLiteral("operation log not written before the update: ") +
                      QString::fromUtf8(error.what()));
    }
    const QString error = launcher->launch(path);
    if (!error.isEmpty()) {
        log::debugLog(QStringLiteral("installer not started: ") + error);
        co_return error == QLatin1String("not supported") ? Outcome::notSupported : Outcome::notStarted;
    }
    // The installer runs whatever became of the page: the application must make way for it.
    quitOnce();
    co_return Outcome::started;
}

// The press of "update" as one job: the download, then, when it came whole, the check and start.
// `downloaded` hears the end of the transfer and sets the flag it is given while the page still
// wants the installer: one that was left meanwhile starts nothing.
QCoro::Task<std::optional<Outcome>> downloadAndInstall(QUrl url, QString target, Progress progress,
                                                       std::function<void(bool* wanted)> downloaded) {
    const bool whole = co_await download(url, target, progress);
    bool wanted = false;
    downloaded(&wanted);
    if (!whole || !wanted) co_return std::nullopt;
    co_return co_await install(target);
}

QCoro::Task<QString> compareWork() {
    try {
        co_return co_await http_getConfig::compareWithConfig();
    } catch (const std::exception& error) {
        log::debugLog(error);
    }
    co_return QStringLiteral("读取失败");
}

} // namespace

const QString HelpLogsState::kUpdateLogText = QStringLiteral("进行版本更新");

HelpLogsState::HelpLogsState(QObject* parent) : QObject(parent) {
    downloadsFolder_ = [] { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); };
    getAbout();
    // The language comes before the first check, so that its body never names an empty language.
    getLanguage();
    detach(getPackageInfo());
    compare();
    connect(&Translator::instance(), &Translator::localeChanged, this, [this] {
        getLanguage();
        emit changed();
    });
}

QList<SelItem> HelpLogsState::languages() {
    return {{QStringLiteral("english"), QStringLiteral("en_US")},
            {QStringLiteral("chinese"), QStringLiteral("zh_CN")},
            {QStringLiteral("chineseTra"), QStringLiteral("zh_HK")},
            {QStringLiteral("portuguese"), QStringLiteral("pt_PT")},
            {QStringLiteral("russian"), QStringLiteral("ru_RU")},
            {QStringLiteral("korean"), QStringLiteral("ko_KR")},
            {QStringLiteral("japanese"), QStringLiteral("ja_JP")}};
}

void HelpLogsState::chooseLanguage(const QString& locale) {
    language_ = locale;
    emit changed();
}

void HelpLogsState::getLanguage() {
    language_ = Translator::instance().locale();
}

void HelpLogsState::getAbout() {
    appVersion_ = QCoreApplication::applicationVersion();
    emit changed();
}

QCoro::Task<void> HelpLogsState::getPackageInfo() {
    CheckRequest request;
    request.version = QCoreApplication::applicationVersion();
    request.body = Json::object();
    request.body["language"] = language_.toStdString();
    request.body["app_type"] = "1";
    request.body["app_package_name"] = "MolvLink_Windows";
    request.body["version"] = request.version.toStdString();
    LogUtils::d(QStringLiteral("map:") + redact::plainText(request.body));
    request.base = Settings::instance().updateServiceBase();
    noUpdateAddress_ = request.base.isEmpty();
    if (noUpdateAddress_) LogUtils::d(QStringLiteral("the update check has no service address"));
    const QString version = request.version;
    return checks_.run(checkWork(std::move(request)), [this, version](CheckResult result) {
        checkFailed_ = result.error != nullptr;
        if (result.offer) {
            updateAvailable_ = app_version::isNewer(version, result.offer->version);
            latestVersion_ = result.offer->version;
            describeLines_ = result.offer->describeLines;
            fileUrl_ = result.offer->fileUrl;
        }
        emit changed();
        if (!result.error) return;
        reports_.notice(molv::tr(QStringLiteral("updateCheckFailed")), Reports::Kind::failure);
        // The error itself goes on to whoever awaits the check, or to the error hook, which logs it.
        std::rethrow_exception(result.error);
    });
}

QCoro::Task<void> HelpLogsState::setLanguage() {
    if (language_.isEmpty() || !Translator::instance().setLocale(language_)) return nothingToDo();
    // The logs page puts the text right after the user's name: it begins with a blank, as the
    // store's entries do.
    LogsCode::successLog(QLatin1Char(' ') + molv::tr(QStringLiteral("switch")) + QLatin1Char(' ') + language_ +
                         QLatin1Char(' ') + molv::tr(QStringLiteral("Language")));
    return getPackageInfo();
}

QCoro::Task<void> HelpLogsState::updateVersion() {
    if (downloads_.isRunning()) return nothingToDo();
    const QString folder = downloadsFolder_ ? downloadsFolder_() : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        reports_.notice(molv::tr(QStringLiteral("noDownloadsFolder")), Reports::Kind::failure);
        return nothingToDo();
    }
    const QUrl url(fileUrl_, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        log::debugLog(QStringLiteral("installer download refused: not an http or https address"));
        return nothingToDo();
    }
    const QString target = folder + QLatin1Char('/') + QLatin1String(kInstallerName);
    return downloads_.run(downloadAndInstall(url, target, downloads_.relay([this](qint64 received, qint64 total) {
                              onDownloadProgress(received, total);
                          }),
                                             downloads_.relay([this](bool* wanted) {
                                                 *wanted = true;
                                                 emit changed();
                                             })),
                          [this](std::optional<InstallOutcome> outcome) {
                              if (outcome) applyInstall(*outcome);
                          });
}

QCoro::Task<void> HelpLogsState::installUpdate(QString path) {
    return installs_.run(install(std::move(path)), [this](InstallOutcome outcome) { applyInstall(outcome); });
}

void HelpLogsState::applyInstall(InstallOutcome outcome) {
    switch (outcome) {
    case InstallOutcome::started: return;
    case InstallOutcome::refused:
        reports_.notice(molv::tr(QStringLiteral("installerRefused")), Reports::Kind::failure);
        return;
    case InstallOutcome::notSupported:
        reports_.notice(molv::tr(QStringLiteral("installerNotSupported")), Reports::Kind::failure);
        return;
    case InstallOutcome::notStarted:
        reports_.notice(molv::tr(QStringLiteral("installerNotStarted")), Reports::Kind::failure);
        return;
    }
}

void HelpLogsState::onDownloadProgress(qint64 received, qint64 total) {
    // Without a size the progress is unknown.
    if (total <= 0) return;
    progress_ = double(received) / double(total);
    emit progressChanged(progress_);
}

void HelpLogsState::compare() {
    compares_.start(compareWork(), [this](QString result) {
        comparison_ = result;
        emit changed();
    });
}

bool HelpLogsState::quitScheduled() {
    return quitFlag();
}

void HelpLogsState::resetQuitForTests() {
    quitFlag() = false;
}

} // namespace molv
