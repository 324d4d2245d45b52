#include "app/request/http_get_config.h"

#include "app/request/http_api.h"
#include "app/request/printer_list.h"
#include "app/request/printer_name.h"
#include "app/request/reply_cap.h"
#include "app/request/session_reset.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/device/system_config.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "app/tool/operator_notices.h"
#include "app/tool/small_file.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace molv::http_getConfig {
namespace {

// The download only reports; its reporter, or without one the operator notices, shows it.
void notice(const QString& text) {
    if (auto* reporter = configDownloadReporter())
        reporter->notice(text);
    else
        operator_notices::notice(text);
}

void idle() {
    if (auto* reporter = configDownloadReporter())
        reporter->idle();
    else
        operator_notices::idle();
}

const QString kListPath = QStringLiteral("/api/annex.molv_link/molvLinkDllList");
const QString kConfigFolder = QStringLiteral("configAll");

enum class Expiry { None, Connect, Send, Receive };

// Qt gives one transfer time-out per request; these limits are per phase. The first phase (send for
// the list, connect for a document) runs from the start and again from a fresh connection attempt
// until the request is out; from then on the receive limit applies to every pause between bytes,
// and the whole exchange ends at its own limit however steadily the bytes come. The size limit
// ends a reply that would not fit (ReplyCap).
class TransferLimits : public QObject {
public:
    TransferLimits(QNetworkReply* reply, Expiry first, int firstMs, int receiveMs, int wholeMs, qint64 maxBytes)
        : QObject(reply), reply_(reply), cap_(new ReplyCap(reply, maxBytes)), first_(first), firstMs_(firstMs),
          receiveMs_(receiveMs) {
        for (QTimer* timer : {&timer_, &whole_}) {
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [this] {
                expired_ = phase_;
                reply_->abort();
            });
            connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
        }
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
            if (phase_ == first_) timer_.start(firstMs_);
        });
        connect(reply, &QNetworkReply::requestSent, this, &TransferLimits::receiving);
        connect(reply, &QNetworkReply::metaDataChanged, this, &TransferLimits::receiving);
        connect(reply, &QNetworkReply::downloadProgress, this, &TransferLimits::receiving);
        phase_ = first_;
        timer_.start(firstMs_);
        whole_.start(wholeMs);
    }
    Expiry expired() const { return expired_; }
    ReplyCap& cap() const { return *cap_; }

private:
    void receiving() {
        phase_ = Expiry::Receive;
        timer_.start(receiveMs_);
    }

    QNetworkReply* reply_;
    ReplyCap* cap_;
    QTimer timer_;
    QTimer whole_;
    Expiry first_;
    Expiry phase_ = Expiry::None;
    int firstMs_;
    int receiveMs_;
    Expiry expired_ = Expiry::None;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

QNetworkAccessManager& manager() {
    // Owned by the application object, so it ends with it on the UI thread.
    static QPointer<QNetworkAccessManager> m;
    if (!m) {
        m = new QNetworkAccessManager(QCoreApplication::instance());
        // A user's proxy must not see these requests; redirects are not followed.
        m->setProxy(QNetworkProxy::NoProxy);
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m;
}

// The outcome of one exchange as the failure lines need it.
struct Exchange {
    bool transportError = false; // no reply, a time-out, or a status outside 200-299
    Expiry expired = Expiry::None;
    bool refused = false; // refused for its size or its coding
    int status = -1;
    QByteArray body;
    QString error;
};

QCoro::Task<Exchange> finish(ReplyPtr reply, TransferLimits* limits) {
    if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
    Exchange e;
    e.expired = limits->expired();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) e.status = status.toInt();
    e.body = limits->cap().body();
    e.refused = limits->cap().refused();
    e.error = e.refused ? limits->cap().reason() : reply->errorString();
    const bool statusOk = e.status >= 200 && e.status <= 299;
    e.transportError = e.expired != Expiry::None || e.refused || !statusOk || reply->error() != QNetworkReply::NoError;
    if (!e.transportError) {
        // A connection that closed early can still look like a finished reply.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != e.body.size()) {
            e.transportError = true;
            e.error = QStringLiteral("incomplete reply");
        }
    }
    co_return e;
}

void handleDioError(const Exchange& e) {
    if (e.expired == Expiry::Connect)
        LogUtils::d(QStringLiteral("connect time out"));
    else if (e.expired == Expiry::Receive)
        LogUtils::d(QStringLiteral("receive time out"));
    else if (e.refused)
        LogUtils::d(QStringLiteral("unknown err ") + e.error);
    else
        LogUtils::d(QStringLiteral("unknown err ,response  statusCode is") + QString::number(e.status));
}

void handleOtherErr(const QString& error) {
    LogUtils::d(QStringLiteral("unknown err ") + error);
}

QString text(const Json& value, const char* key) {
    return json_read::textOrEmpty(value, key);
}

struct ConfigList {
    bool ok = false;
    Json entries = Json::array();
    bool otherSuccess = false; // a 2xx status other than 200
};

// The list with the outcome kept, for the download; readAllConfigFormWeb hides it from the others.
QCoro::Task<ConfigList> fetchConfigList() {
    const bool test = co_await checkIsTest();
    LogUtils::d(test ? QStringLiteral("current is test mode") : QStringLiteral("current is formal mode"));
    const QString base = test ? Settings::instance().testEndpointBase() : Settings::instance().updateServiceBase();
    const QUrl url(base + kListPath);
    if (base.isEmpty() || !url.isValid()) {
        LogUtils::d(QStringLiteral("get all dll fail"));
        handleOtherErr(QStringLiteral("no update service address"));
        co_return ConfigList{};
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.setRawHeader(QByteArrayLiteral("language"), QByteArray(""));
    ReplyCap::askUncompressed(request);
    const QByteArray body = QByteArray::fromStdString(Json{{"qj_name", ""}}.dump());
    const auto& settings = Settings::instance();
    ReplyPtr reply(manager().post(request, body));
    auto* limits =
        new TransferLimits(reply.get(), Expiry::Send, settings.timeoutMs(QLatin1String(kListSendTimeout), 2000),
                           settings.timeoutMs(QLatin1String(kListReceiveTimeout), 3000),
                           settings.timeoutMs(QLatin1String(kListWholeTimeout), 60000),
                           settings.sizeLimit(QLatin1String(kListMaxBytes), kDefaultListMaxBytes));
    const Exchange e = co_await finish(std::move(reply), limits);
    if (e.transportError) {
        LogUtils::d(QStringLiteral("get all dll fail"));
        handleDioError(e);
        co_return ConfigList{};
    }
    if (e.status != 200) {
        handelDioResponse(e.status, e.body);
        ConfigList other;
        other.otherSuccess = true;
        co_return other;
    }
    std::optional<Json> entries = readList(e.body);
    if (!entries) {
        LogUtils::d(QStringLiteral("get all dll fail"));
        handleOtherErr(QStringLiteral("the list reply is not readable"));
        co_return ConfigList{};
    }
    co_return ConfigList{true, *std::move(entries)};
}

// How one document's download ended: the service did not give a usable document (no reply, an
// error status, a cut or unreadable one, an entry whose name or address is refused), or it came
// and could not be written here.
enum class DocumentEnd { written, notGiven, notWritten };

bool isDeviceName(const QString& name) {
    static const QSet<QString> reserved{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    // Windows ignores what follows the first dot and trailing blanks when it matches device names.
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    if (reserved.contains(stem)) return true;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return stem.at(3).isDigit() || stem.at(3) == QChar(0xB9) || stem.at(3) == QChar(0xB2) ||
               stem.at(3) == QChar(0xB3);
    return false;
}

struct PendingRestart {
    bool started = false;
};

QCoro::Task<void> softRestart(QPointer<QObject> context) {
    // Every open printer is closed and forgotten, and the store client stopped: the login that
    // follows starts from nothing.
    session_reset::closeAndEmpty();
    notice(tr(QStringLiteral("RestartWait")));
    idle();
    system_config::initSystemConfigRestart();
    notice(tr(QStringLiteral("LoginAgain")));
    idle();
    if (auto* reporter = configDownloadReporter()) reporter->sessionEnded(context);
    co_return;
}

} // namespace

bool isSafeDocumentName(const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")) ||
        name.contains(u':'))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control) return false;
    if (name.endsWith(u'.') || name.endsWith(u' ')) return false;
    return !isDeviceName(name);
}

QString printableName(const QString& name) {
    QString out;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

void handelDioResponse(int statusCode, const QByteArray& body) {
    LogUtils::d(QStringLiteral("get all Dll List Cause err [") + QString::number(statusCode) + QStringLiteral("]:") +
                (body.isEmpty() ? QStringLiteral("unknown err") : printableName(QString::fromUtf8(body))));
}

std::optional<Json> readList(const QByteArray& body) {
    const Json reply = json_read::parse(body);
    const Json& list = json_read::member(json_read::member(reply, "data"), "list");
    if (!list.is_array()) return std::nullopt;
    Json entries = Json::array();
    for (const Json& entry : list)
        entries.push_back(
            Json{{"qj_name", text(entry, "qj_name").toStdString()}, {"dll_url", text(entry, "dll_url").toStdString()}});
    return entries;
}

QCoro::Task<bool> checkIsTest() {
    const QString current = getDirByProvider::getSpecifiedPath(QString());
    LogUtils::d(QStringLiteral("check test mode current dir is ") + current);
    if (current.isEmpty()) co_return false;
    QDir dir(current);
    const QString parent = dir.cdUp() ? dir.absolutePath() : QString();
    LogUtils::d(QStringLiteral("check test mode parent dir is ") + parent);
    if (parent.isEmpty()) co_return false;
    const QString path = QDir(parent).filePath(QStringLiteral("test.ini"));
    if (!QFileInfo::exists(path)) {
        LogUtils::d(QStringLiteral("check test mode without file"));
        co_return false;
    }
    // A pipe or a device in its place would hold the UI thread: only a plain small file is read.
    const auto content = small_file::read(path);
    if (!content) co_return false;
    const QString marker = Settings::instance().testModeMarker();
    // An unset marker must not let an empty file switch endpoints.
    co_return !marker.isEmpty() && QString::fromUtf8(*content) == marker;
}

QCoro::Task<Json> readAllConfigFormWeb() {
    const ConfigList list = co_await fetchConfigList();
    if (list.otherSuccess) notice(tr(QStringLiteral("writeFail")));
    co_return Json(list.entries);
}

int progressAfter(int index, int count) {
    if (count <= 0 || index >= count - 1) return 100;
    // The nearest integer to (index+1)*100/count, halves up (all values are positive).
    return (200 * (index + 1) + count) / (2 * count);
}

namespace {

QCoro::Task<DocumentEnd> downloadDocument(Json entry) {
    const QString name = text(entry, "qj_name");
    const QString address = text(entry, "dll_url");
    const auto failAs = [&name](DocumentEnd end, const QString& why) {
        LogUtils::d(QStringLiteral("get one dll fail:") + printableName(name));
        handleOtherErr(why);
        return end;
    };
    const auto fail = [&failAs](const QString& why) { return failAs(DocumentEnd::notGiven, why); };
    const auto notWritten = [&failAs](const QString& why) { return failAs(DocumentEnd::notWritten, why); };
    if (!isSafeDocumentName(name)) co_return fail(QStringLiteral("refused document name"));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return fail(QStringLiteral("refused document address"));
    const QString path = getDirByProvider::getSpecifiedFilePath(kConfigFolder, name + QStringLiteral(".dll"));
    if (path.isEmpty()) co_return notWritten(QStringLiteral("no configAll folder"));

    const auto& settings = Settings::instance();
    QNetworkRequest request(url);
    ReplyCap::askUncompressed(request);
    ReplyPtr reply(manager().get(request));
    auto* limits = new TransferLimits(reply.get(), Expiry::Connect,
                                      settings.timeoutMs(QLatin1String(kDocumentConnectTimeout), 2000),
                                      settings.timeoutMs(QLatin1String(kDocumentReceiveTimeout), 3000),
                                      settings.timeoutMs(QLatin1String(kDocumentWholeTimeout), 120000),
                                      settings.sizeLimit(QLatin1String(kDocumentMaxBytes), kDefaultDocumentMaxBytes));
    const Exchange e = co_await finish(std::move(reply), limits);
    if (e.transportError || e.status != 200) {
        LogUtils::d(QStringLiteral("get one dll fail:") + printableName(name));
        handleDioError(e);
        co_await pauseAtLeast(settings.timeoutMs(QLatin1String(kRetryPause), 100));
        co_return DocumentEnd::notGiven;
    }
    // A document the merge could not read would replace a good one and fail every later start.
    QString unreadable;
    try {
        ModelDocuments::check(name + QStringLiteral(".dll"), e.body);
    } catch (const ConfigDocumentError& refused) {
        unreadable = QString::fromUtf8(refused.what());
    }
    if (!unreadable.isEmpty()) co_return fail(unreadable);
    // Written beside the old document and swapped in whole: a failed write keeps the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) co_return notWritten(file.errorString());
    if (file.write(e.body) != e.body.size()) {
        file.cancelWriting();
        co_return notWritten(file.errorString());
    }
    if (!file.commit()) co_return notWritten(file.errorString());
    co_return DocumentEnd::written;
}

QCoro::Task<DocumentEnd> repeatDownload(Json entry) {
    getDirByProvider::getSpecifiedPath(kConfigFolder);
    if (co_await downloadDocument(entry) == DocumentEnd::written) co_return DocumentEnd::written;
    const DocumentEnd second = co_await downloadDocument(entry);
    LogUtils::d(QStringLiteral("下载") + printableName(text(entry, "qj_name")) + QStringLiteral("第") +
                QStringLiteral("1") + QStringLiteral(" 次,下载结果为") +
                (second == DocumentEnd::written ? QStringLiteral("true") : QStringLiteral("false")));
    co_return second;
}

} // namespace

QCoro::Task<bool> downloadDllFile(Json entry) {
    co_return co_await downloadDocument(std::move(entry)) == DocumentEnd::written;
}

QCoro::Task<bool> repeatDownIfFalse(Json entry) {
    co_return co_await repeatDownload(std::move(entry)) == DocumentEnd::written;
}

QCoro::Task<bool> setTimerProgress(ProgressFile progressFile, std::shared_ptr<ConfigProgress> row, Json entries) {
    const int n = entries.is_array() ? static_cast<int>(entries.size()) : 0;
    QString failed;
    QStringList notGiven;
    QStringList notWritten;
    for (int i = 0; i < n; ++i) {
        const Json entry = entries[static_cast<size_t>(i)];
        const DocumentEnd end = co_await repeatDownload(entry);
        const QString name = printableName(text(entry, "qj_name"));
        if (end != DocumentEnd::written) failed += name + QStringLiteral(" ");
        if (end == DocumentEnd::notGiven) notGiven << name;
        if (end == DocumentEnd::notWritten) notWritten << name;
        progressFile.inProgress = i < n - 1;
        progressFile.progressValue = progressAfter(i, n);
        // The operator may have closed the dialog meanwhile.
        if (row) row->update(progressFile);
    }
    if (!failed.isEmpty()) {
        // One notice: a second toast would replace the first.
        QStringList lines;
        if (!notGiven.isEmpty()) lines << namedNotice(notGiven, tr(QStringLiteral("configNotGiven")));
        if (!notWritten.isEmpty()) lines << namedNotice(notWritten, tr(QStringLiteral("writeFail")));
        notice(lines.join(u'\n'));
        LogUtils::d(failed + QStringLiteral("writeFail"));
    }
    co_return failed.isEmpty();
}

QCoro::Task<bool> downLoadConfig(QObject* context, bool restart) {
    QPointer<QObject> where(context);
    const ConfigList list = co_await fetchConfigList();

    ProgressFile progressFile;
    // Shared by the close icon and the end of the run, so the restart happens at most once.
    auto restarted = std::make_shared<PendingRestart>();
    auto listFailed = std::make_shared<bool>(!list.ok);
    auto* reporter = configDownloadReporter();
    const std::shared_ptr<ConfigProgress> dialog =
        !reporter ? nullptr : reporter->showProgress(where, [restarted, listFailed, where, restart] {
            if (restart && !*listFailed && !restarted->started) {
                restarted->started = true;
                exitApp(where);
            }
        });

    if (!list.ok) {
        notice(namedNotice({tr(QStringLiteral("configList"))}, tr(QStringLiteral("configNotGiven"))));
        if (!restart) {
            // First run: the login page must not stay covered by a dialog that will never move, and
            // the documents already in configAll are loaded.
            if (dialog) dialog->close();
            system_config::initSystemConfigRestart();
        }
        // With restart, nothing was fetched: no restart; the dialog stays for the operator to close.
        co_return false;
    }

    const bool allDone = co_await setTimerProgress(progressFile, dialog, list.entries);
    if (allDone && restart) {
        if (dialog) dialog->close();
        if (!restarted->started) {
            restarted->started = true;
            exitApp(where);
        }
    } else if (!restart) {
        if (dialog) dialog->close();
        system_config::initSystemConfigRestart();
    }
    co_return allDone;
}

void exitApp(QObject* context) {
    detach(softRestart(QPointer<QObject>(context)));
}

QCoro::Task<QString> compareWithConfig() {
    const Json list = co_await readAllConfigFormWeb();
    QSet<QString> local;
    if (const auto models = system_config::systemModels()) {
        for (std::size_t i = 0; i < models->size(); ++i) {
            const Json* name = models->modelName(i);
            local.insert(name && name->is_string() ? QString::fromStdString(name->get<std::string>()).toUpper()
                                                   : QString());
        }
    }
    QStringList missing;
    for (const Json& entry : list) {
        const QString name = text(entry, "qj_name").toUpper();
        if (!local.contains(name)) missing << name;
    }
    co_return missing.isEmpty() ? QString()
                                : QStringLiteral("[") + missing.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QCoro::Task<QString> getConfigHrefByMachineType(QString model) {
    const Json list = co_await readAllConfigFormWeb();
    QStringList addresses;
    for (const Json& entry : list)
        if (text(entry, "qj_name").compare(model, Qt::CaseInsensitive) == 0) addresses << text(entry, "dll_url");
    const QString shown = printableName(model);
    if (addresses.isEmpty()) {
        LogUtils::d(QStringLiteral("there is no ") + shown + QStringLiteral(" at http Server"));
        co_return QString();
    }
    LogUtils::d(
        (addresses.size() == 1 ? QStringLiteral("there is only one ") : QStringLiteral("there is more then one ")) +
        shown + QStringLiteral(" at http Server"));
    co_return QString(addresses.first());
}

QCoro::Task<bool> checkServerContainsSpecifiedMachine(QString model) {
    LogUtils::d(QStringLiteral("check ") + printableName(model) + QStringLiteral(" at server"));
    const QString address = co_await getConfigHrefByMachineType(model);
    co_return !address.isEmpty();
}

} // namespace molv::http_getConfig
