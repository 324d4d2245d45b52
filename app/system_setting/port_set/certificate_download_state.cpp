#include "app/system_setting/port_set/certificate_download_state.h"

#include "app/const/error_text.h"
#include "app/request/async_task.h"
#include "app/request/certificate_write.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/request/unchecked_write.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/device/certificate.h"
#include "app/tool/file.h"
#include "app/tool/log_utils.h"
#include "app/tool/operator_notices.h"
#include "platform/core/translator.h"
#include "platform/engine/nothing_to_do.h"

#include <QMap>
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

// A command whose answer nobody reads.
QCoro::Task<void> sendCommandUnchecked(QString handle, QString name) {
    return unchecked_write::send(std::move(handle), custom_instruction::doCommand(name),
                                 QStringLiteral("certificate download -> request failed: "));
}

using CertificateOutcome = CertificateDownloadState::SinglePrinterTaskResult;

// The path the file dialog gave; empty when it was cancelled.
QCoro::Task<QString> pickFile(QStringList extensions) {
    co_return co_await file::importFile(extensions);
}

// The archive's three PEM files (key, certificate, root CA); empty paths for the parts it lacks.
QCoro::Task<QStringList> splitArchive(QString archive, QString password) {
    QStringList paths;
    try {
        paths = co_await certificate::convertCertificateFileToCertificateSubFile(archive, password);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("uncompress -> ") + QString::fromUtf8(e.what()));
        // The split's own notice names the parts it could not make; here none was made.
        const QString parts =
            QStringList{QStringLiteral("clientKey"), QStringLiteral("clientCert"), QStringLiteral("rootCA")}.join(
                QChar(0x3001));
        operator_notices::notice(molv::tr(QStringLiteral("uncompressFail"), {{QStringLiteral("name"), parts}}));
    }
    paths.resize(3);
    co_return paths;
}

// Re-opens the selected printers and runs the task for each with its own copy of `params` (the id
// set per printer); none when no printer is left. A batch that broke off gives every selected
// printer the row of a failed write, so that none is taken for written.
template <typename Params>
QCoro::Task<std::optional<QList<CertificateOutcome>>> writeToPrinters(Params params,
                                                                      QCoro::Task<CertificateOutcome> (*task)(Params)) {
    try {
        QCoro::Task<reconnect::BatchRun<CertificateOutcome>> writing =
            reconnect::reopenAndRun<Params, CertificateOutcome>(std::move(params), task);
        reconnect::BatchRun<CertificateOutcome> run = co_await std::move(writing);
        if (run.ids.isEmpty()) co_return std::nullopt;
        LogUtils::d(QStringLiteral("certificate download -> printers: ") + QString::number(run.ids.size()));
        co_return std::move(run.results);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("certificate download -> ") + QString::fromUtf8(e.what()));
    }
    if (HttpApi::batchIdsList().isEmpty()) co_return std::nullopt;
    QList<CertificateOutcome> broken;
    for (const qint64 id : HttpApi::batchIdsList())
        broken.append(CertificateOutcome{
            id, {InfoItem{molv::tr(QStringLiteral("write")), molv::tr(QStringLiteral("writeFailed"))}}});
    co_return broken;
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

template <typename T, typename Apply>
QCoro::Task<void> CertificateDownloadState::act(QCoro::Task<T> work, Apply apply) {
    QCoro::Task<void> job = actions_.run(std::move(work), std::move(apply));
    // The panel shows the busy state; a job that already ended has drawn its result.
    if (actions_.isRunning()) emit changed();
    return job;
}

QCoro::Task<void> CertificateDownloadState::chooseArchive() {
    if (isBusy()) return nothingToDo();
    return act(pickFile({QStringLiteral("pfx")}), [this](QString path) {
        if (!path.isEmpty()) texts_[archivePath] = path;
        emit changed();
    });
}

QCoro::Task<void> CertificateDownloadState::choosePem(Text which) {
    if (isBusy() || (which != clientKeyPath && which != clientCertPath && which != rootCAPath)) return nothingToDo();
    return act(pickFile({QStringLiteral("pem")}), [this, which](QString path) {
        // A cancelled dialog empties the path.
        texts_[which] = path;
        emit changed();
    });
}

QCoro::Task<void> CertificateDownloadState::uncompress() {
    if (isBusy()) return nothingToDo();
    if (texts_[archivePath].isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("chooseCertificateTip")), Reports::Kind::failure);
        return nothingToDo();
    }
    if (texts_[archivePassword].isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("passwordEmptyTip")), Reports::Kind::failure);
        return nothingToDo();
    }
    return act(splitArchive(texts_[archivePath], texts_[archivePassword]), [this](QStringList paths) {
        texts_[clientKeyPath] = paths[0];
        texts_[clientCertPath] = paths[1];
        texts_[rootCAPath] = paths[2];
        emit changed();
    });
}

QCoro::Task<void> CertificateDownloadState::writeCertificate() {
    if (isBusy()) return nothingToDo();
    const QList<std::pair<Text, const char*>> required{{clientKeyPath, "chooseClientKeyTip"},
                                                       {clientCertPath, "chooseClientCertTip"},
                                                       {rootCAPath, "chooseRootCATip"}};
    for (const auto& [which, tip] : required) {
        if (texts_[which].isEmpty()) {
            reports_.notice(molv::tr(QLatin1String(tip)), Reports::Kind::failure);
            return nothingToDo();
        }
    }
    reports_.busy(molv::tr(QStringLiteral("writing")));
    // A file without its block gives the empty text: the printer's answer decides that step.
    CertificateWrite params;
    params.clientKey = certificate::readClientKeyCertificateFileData(texts_[clientKeyPath]);
    params.clientCert = certificate::readClientCertCertificateFileData(texts_[clientCertPath]);
    params.rootCA = certificate::readClientCertCertificateFileData(texts_[rootCAPath]);
    return act(writeToPrinters(std::move(params), &singlePrinterWriteCertificateTask),
               [this](Outcome outcome) { showOutcome(outcome); });
}

QCoro::Task<void> CertificateDownloadState::writeServerSetup() {
    if (isBusy()) return nothingToDo();
    const QString type = controller_ ? controller_->text() : QString();
    const auto refuse = [this](const QString& text) { reports_.notice(text, Reports::Kind::failure); };
    if (type == QLatin1String("EAP-TLS")) {
        if (texts_[userName].isEmpty()) {
            refuse(molv::tr(QStringLiteral("errorUserText")));
            return nothingToDo();
        }
        if (texts_[password].isEmpty()) {
            refuse(molv::tr(QStringLiteral("errorPwd")));
            return nothingToDo();
        }
    } else if (type == QLatin1String("EAP-PEAP") && texts_[domain].isEmpty()) {
        refuse(molv::tr(QStringLiteral("domainEmptyTip")));
        return nothingToDo();
    }
    // The setkey command does not shorten a value: its length byte would not match its bytes.
    const QList<std::pair<Text, const char*>> values{{userName, "username"}, {password, "pwd"}, {domain, "domain"}};
    for (const auto& [which, label] : values) {
        if (texts_[which].toUtf8().size() > serverSetupKeyLength) {
            refuse(molv::tr(QStringLiteral("serverSetupTooLong"),
                            {{QStringLiteral("name"), molv::tr(QLatin1String(label))},
                             {QStringLiteral("count"), serverSetupKeyLength}}));
            return nothingToDo();
        }
    }
    reports_.busy(molv::tr(QStringLiteral("writing")));
    ServerSetupWrite params;
    params.userName = texts_[userName];
    params.password = texts_[password];
    params.domain = texts_[domain];
    return act(writeToPrinters(std::move(params), &singlePrinterWriteServerSetupTask),
               [this](Outcome outcome) { showOutcome(outcome); });
}

void CertificateDownloadState::showOutcome(const Outcome& outcome) {
    reports_.idle();
    emit changed();
    if (!outcome) {
        // Nothing was written: no printer was selected, or the re-open dropped them all.
        reports_.notice(molv::tr(QStringLiteral("ConnectPrint")), Reports::Kind::failure);
        return;
    }
    QList<InfoGroupItem> groups;
    for (const SinglePrinterTaskResult& r : *outcome)
        if (!r.failures.isEmpty()) groups.append(InfoGroupItem{printerName(r.id), r.failures});
    if (groups.isEmpty())
        reports_.notice(molv::tr(QStringLiteral("writeSuccess")), Reports::Kind::success);
    else
        emit failuresReported(groups);
}

QCoro::Task<CertificateDownloadState::SinglePrinterTaskResult>
CertificateDownloadState::singlePrinterWriteCertificateTask(CertificateWrite params) {
    SinglePrinterTaskResult result{params.id, {}};
    const QString handle = HttpApi::printerIdMap().value(params.id);
    // Sent in this order; none of the texts reaches a log.
    const QStringList commands{QStringLiteral("wifi_client_cert"), QStringLiteral("wifi_client_key"),
                               QStringLiteral("wifi_root_ca")};
    const QStringList parts{QStringLiteral("clientCert"), QStringLiteral("clientKey"), QStringLiteral("rootCA")};
    const QStringList blocks{params.clientCert, params.clientKey, params.rootCA};
    const QStringList listed{QStringLiteral("clientKey"), QStringLiteral("clientCert"), QStringLiteral("rootCA")};
    QMap<QString, Json> answers;
    for (int i = 0; i < 3; ++i)
        answers[parts[i]] = co_await answerOf(certificate::writeCertificateFileData(handle, commands[i], blocks[i]));
    // Listed in this order.
    for (const QString& part : listed)
        if (const auto message = stepFailure(answers.value(part))) result.failures.append(InfoItem{part, *message});
    co_return result;
}

QCoro::Task<CertificateDownloadState::SinglePrinterTaskResult>
CertificateDownloadState::singlePrinterWriteServerSetupTask(ServerSetupWrite params) {
    SinglePrinterTaskResult result{params.id, {}};
    const QString handle = HttpApi::printerIdMap().value(params.id);
    struct Step {
        int keyId;
        QString value;
        const char* label;
    };
    const QList<Step> steps{
        {160, params.userName, "username"}, {125, params.password, "pwd"}, {161, params.domain, "domain"}};
    QList<Json> answers;
    co_await sendCommandUnchecked(handle, QStringLiteral("unlock_para"));
    for (const Step& step : steps) {
        QString command;
        try {
            command = custom_instruction::setKey(step.keyId, serverSetupKeyLength, 1, 0, 0, step.value);
        } catch (const std::exception&) {
            // The message may quote the value.
            LogUtils::d(QStringLiteral("server setup -> cannot encode ") + QLatin1String(step.label));
        }
        Json answer;
        if (!command.isEmpty()) answer = co_await answerOf(promise::getResponseDataOld(handle, command));
        answers.append(answer);
    }
    co_await sendCommandUnchecked(handle, QStringLiteral("save_param_zone"));
    co_await sendCommandUnchecked(handle, QStringLiteral("reset_printer"));
    for (int i = 0; i < 3; ++i)
        if (const auto message = stepFailure(answers[i]))
            result.failures.append(InfoItem{molv::tr(QLatin1String(steps[i].label)), *message});
    co_return result;
}

} // namespace molv
