#include "app/system_setting/port_set/certificate_download_state.h"

#include "app/const/error_text.h"
#include "app/request/async_task.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/device/certificate.h"
#include "app/tool/file.h"
#include "app/tool/log_utils.h"
#include "app/tool/toast.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/translator.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// The step's message when the printer did not take it; none when it did. No reply at all means
// the service did not answer; a reply without a message is explained by its code.
std::optional<QString> stepFailure(const Json& reply) {
    if (!reply.is_object()) return molv::tr(QStringLiteral("openService"));
    const auto code = reply.find("code");
    if (code != reply.end() && code->is_number_integer() && code->get<long long>() == 0) return std::nullopt;
    const auto msg = reply.find("msg");
    if (msg != reply.end() && msg->is_string()) return QString::fromStdString(msg->get<std::string>());
    return error_text::errorCode(code != reply.end() ? *code : Json());
}

// A request whose failure of any kind counts as no reply: the batch runner must get a result.
QCoro::Task<Json> answerOf(QCoro::Task<Json> request) {
    try {
        co_return co_await std::move(request);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("certificate download -> request failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        LogUtils::d(QStringLiteral("certificate download -> request failed"));
    }
    co_return Json();
}

QCoro::Task<void> sendUnchecked(QString handle, QString name) {
    co_await answerOf(promise::getWriteData(handle, custom_instruction::doCommand(name)));
}

// A printer's row name, or its id when it is no longer among the known printers.
QString printerName(qint64 id) {
    for (const Item& item : HttpApi::printerAllList())
        if (item.deviceRecord.id == id) return item.deviceRecord.name;
    return QString::number(id);
}

} // namespace

CertificateDownloadState::CertificateDownloadState(CertificateDownloadController* controller, QObject* parent)
    : QObject(parent), controller_(controller) {
    if (controller_)
        connect(controller_, &CertificateDownloadController::textChanged, this, &CertificateDownloadState::typeChanged);
}

bool CertificateDownloadState::showsFor(const QString& encryptionType) {
    return encryptionType == QLatin1String("EAP-TLS") || encryptionType == QLatin1String("EAP-PEAP");
}

bool CertificateDownloadState::isShown() const {
    return controller_ && showsFor(controller_->text());
}

void CertificateDownloadState::typeChanged() {
    // The inputs start empty whenever the panel comes back; a running action keeps its busy flag.
    if (!isShown())
        for (QString& t : texts_) t.clear();
    emit changed();
}

void CertificateDownloadState::setBusy(bool busy) {
    busy_ = busy;
    emit changed();
}

QCoro::Task<void> CertificateDownloadState::chooseArchive() {
    if (busy_) co_return;
    QPointer<CertificateDownloadState> self(this);
    setBusy(true);
    const QStringList extensions{QStringLiteral("pfx")};
    const QString path = co_await file::importFile(extensions);
    if (!self) co_return;
    if (!path.isEmpty()) texts_[archivePath] = path;
    setBusy(false);
}

QCoro::Task<void> CertificateDownloadState::choosePem(Text which) {
    if (busy_ || (which != clientKeyPath && which != clientCertPath && which != rootCAPath)) co_return;
    QPointer<CertificateDownloadState> self(this);
    setBusy(true);
    const QStringList extensions{QStringLiteral("pem")};
    const QString path = co_await file::importFile(extensions);
    if (!self) co_return;
    // A cancelled dialog empties the path.
    texts_[which] = path;
    setBusy(false);
}

QCoro::Task<void> CertificateDownloadState::uncompress() {
    if (busy_) co_return;
    if (texts_[archivePath].isEmpty()) {
        showToast(molv::tr(QStringLiteral("chooseCertificateTip")));
        co_return;
    }
    if (texts_[archivePassword].isEmpty()) {
        showToast(molv::tr(QStringLiteral("passwordEmptyTip")));
        co_return;
    }
    QPointer<CertificateDownloadState> self(this);
    setBusy(true);
    QStringList paths;
    try {
        paths = co_await certificate::convertCertificateFileToCertificateSubFile(texts_[archivePath],
                                                                                 texts_[archivePassword]);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("uncompress -> ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    paths.resize(3);
    texts_[clientKeyPath] = paths[0];
    texts_[clientCertPath] = paths[1];
    texts_[rootCAPath] = paths[2];
    setBusy(false);
}

QCoro::Task<void> CertificateDownloadState::writeCertificate() {
    if (busy_) co_return;
    const QList<std::pair<Text, const char*>> required{{clientKeyPath, "chooseClientKeyTip"},
                                                       {clientCertPath, "chooseClientCertTip"},
                                                       {rootCAPath, "chooseRootCATip"}};
    for (const auto& [which, tip] : required) {
        if (texts_[which].isEmpty()) {
            showToast(molv::tr(QLatin1String(tip)));
            co_return;
        }
    }
    setBusy(true);
    OverlayHost::showLoading(molv::tr(QStringLiteral("writing")));
    // A file without its block gives the empty text: the printer's answer decides that step.
    const QMap<QString, QString> data{
        {QStringLiteral("clientKey"), certificate::readClientKeyCertificateFileData(texts_[clientKeyPath])},
        {QStringLiteral("clientCert"), certificate::readClientCertCertificateFileData(texts_[clientCertPath])},
        {QStringLiteral("rootCA"), certificate::readClientCertCertificateFileData(texts_[rootCAPath])}};
    co_await runOnPrinters(data, &singlePrinterWriteCertificateTask);
}

QCoro::Task<void> CertificateDownloadState::writeServerSetup() {
    if (busy_) co_return;
    const QString type = controller_ ? controller_->text() : QString();
    if (type == QLatin1String("EAP-TLS")) {
        if (texts_[userName].isEmpty()) {
            showToast(molv::tr(QStringLiteral("errorUserText")));
            co_return;
        }
        if (texts_[password].isEmpty()) {
            showToast(molv::tr(QStringLiteral("errorPwd")));
            co_return;
        }
    } else if (type == QLatin1String("EAP-PEAP") && texts_[domain].isEmpty()) {
        showToast(molv::tr(QStringLiteral("domainEmptyTip")));
        co_return;
    }
    // The setkey command does not shorten a value: its length byte would not match its bytes.
    const QList<std::pair<Text, const char*>> values{{userName, "username"}, {password, "pwd"}, {domain, "domain"}};
    for (const auto& [which, label] : values) {
        if (texts_[which].toUtf8().size() > serverSetupKeyLength) {
            showToast(molv::tr(QStringLiteral("serverSetupTooLong"),
                               {{QStringLiteral("name"), molv::tr(QLatin1String(label))},
                                {QStringLiteral("count"), serverSetupKeyLength}}));
            co_return;
        }
    }
    setBusy(true);
    OverlayHost::showLoading(molv::tr(QStringLiteral("writing")));
    const QMap<QString, QString> data{{QStringLiteral("username"), texts_[userName]},
                                      {QStringLiteral("password"), texts_[password]},
                                      {QStringLiteral("domain"), texts_[domain]}};
    co_await runOnPrinters(data, &singlePrinterWriteServerSetupTask);
}

QCoro::Task<void> CertificateDownloadState::runOnPrinters(QMap<QString, QString> data, Task task) {
    QPointer<CertificateDownloadState> self(this);
    QList<SinglePrinterTaskResult> results;
    bool ran = false;
    try {
        co_await reconnect::reconnect();
        if (self && !HttpApi::batchIdsList().isEmpty()) {
            QList<SinglePrinterTaskParams> params;
            for (const qint64 id : HttpApi::batchIdsList()) params.append(SinglePrinterTaskParams{id, data});
            LogUtils::d(QStringLiteral("certificate download -> printers: ") + QString::number(params.size()));
            results =
                co_await asyncTask::asyncTaskCompleter<SinglePrinterTaskParams, SinglePrinterTaskResult>(params, task);
            ran = true;
        }
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("certificate download -> ") + QString::fromUtf8(e.what()));
    }
    OverlayHost::dismissLoading();
    if (!self) co_return;
    setBusy(false);
    if (ran) showOutcome(results);
}

void CertificateDownloadState::showOutcome(const QList<SinglePrinterTaskResult>& results) {
    QList<InfoGroupItem> groups;
    for (const SinglePrinterTaskResult& r : results)
        if (!r.failures.isEmpty()) groups.append(InfoGroupItem{printerName(r.id), r.failures});
    if (groups.isEmpty())
        showToast(molv::tr(QStringLiteral("writeSuccess")));
    else
        showCustomDialog(context_, new InfoGroup(groups));
}

QCoro::Task<CertificateDownloadState::SinglePrinterTaskResult>
CertificateDownloadState::singlePrinterWriteCertificateTask(SinglePrinterTaskParams params) {
    SinglePrinterTaskResult result{params.id, {}};
    const QString handle = HttpApi::printerIdMap().value(params.id);
    // Sent in this order; none of the texts reaches a log.
    const QStringList commands{QStringLiteral("wifi_client_cert"), QStringLiteral("wifi_client_key"),
                               QStringLiteral("wifi_root_ca")};
    const QStringList parts{QStringLiteral("clientCert"), QStringLiteral("clientKey"), QStringLiteral("rootCA")};
    const QStringList listed{QStringLiteral("clientKey"), QStringLiteral("clientCert"), QStringLiteral("rootCA")};
    QMap<QString, Json> answers;
    for (int i = 0; i < 3; ++i)
        answers[parts[i]] =
            co_await answerOf(certificate::writeCertificateFileData(handle, commands[i], params.data.value(parts[i])));
    // Listed in this order.
    for (const QString& part : listed)
        if (const auto message = stepFailure(answers.value(part))) result.failures.append(InfoItem{part, *message});
    co_return result;
}

QCoro::Task<CertificateDownloadState::SinglePrinterTaskResult>
CertificateDownloadState::singlePrinterWriteServerSetupTask(SinglePrinterTaskParams params) {
    SinglePrinterTaskResult result{params.id, {}};
    const QString handle = HttpApi::printerIdMap().value(params.id);
    struct Step {
        int keyId;
        const char* data;
        const char* label;
    };
    const QList<Step> steps{{160, "username", "username"}, {125, "password", "pwd"}, {161, "domain", "domain"}};
    QList<Json> answers;
    co_await sendUnchecked(handle, QStringLiteral("unlock_para"));
    for (const Step& step : steps) {
        QString command;
        try {
            command = custom_instruction::setKey(step.keyId, serverSetupKeyLength, 1, 0, 0,
                                                 params.data.value(QLatin1String(step.data)));
        } catch (const std::exception&) {
            // The message may quote the value.
            LogUtils::d(QStringLiteral("server setup -> cannot encode ") + QLatin1String(step.label));
        }
        Json answer;
        if (!command.isEmpty()) answer = co_await answerOf(promise::getResponseDataOld(handle, command));
        answers.append(answer);
    }
    co_await sendUnchecked(handle, QStringLiteral("save_param_zone"));
    co_await sendUnchecked(handle, QStringLiteral("reset_printer"));
    for (int i = 0; i < 3; ++i)
        if (const auto message = stepFailure(answers[i]))
            result.failures.append(InfoItem{molv::tr(QLatin1String(steps[i].label)), *message});
    co_return result;
}

} // namespace molv
