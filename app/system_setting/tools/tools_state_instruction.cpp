// The instruction test of the tools page's state: import, send (once, with an answer, repeating),
// read and stop.
#include "app/const/error_text.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/file.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QCoroFuture>
#include <QFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

namespace molv {

namespace {

QString byteCountToast(const QString& dataHex) {
    return molv::tr(QStringLiteral("sendReceive")) + QStringLiteral("：") +
           QString::number(promise::byteCount(dataHex));
}

std::optional<int> wholeNumber(const QString& text) {
    const std::optional<std::int64_t> n = hex_transfer::parseDecimal(text);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
}

QStringList importExtensions() {
    return {QStringLiteral("txt"), QStringLiteral("bin"), QStringLiteral("prn")};
}

// A chosen file as the instruction test's text.
struct Imported {
    enum class Outcome { none, tooLarge, failed, read };
    Outcome outcome = Outcome::none;
    QString path;
    QString text;
    QString failure;
};

Imported readImport(QString path, int sendFormat, QString loadingMode) {
    Imported file{Imported::Outcome::failed, path, {}, {}};
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.failure = QStringLiteral("cannot read ") + path;
    } else if (in.size() > ToolsState::kMaxImportBytes) {
        file.outcome = Imported::Outcome::tooLarge;
    } else if (std::optional<QString> text = tools_rules::importedText(in.readAll(), sendFormat, loadingMode)) {
        file.outcome = Imported::Outcome::read;
        file.text = std::move(*text);
    } else {
        file.failure = QStringLiteral("the file is not text in the chosen character set");
    }
    return file;
}

// The file is read and turned into text on a worker: a megabyte's hex is work the window would feel.
QCoro::Task<Imported> chooseAndRead(QStringList extensions, int sendFormat, QString loadingMode) {
    const QString path = co_await file::importFile(extensions);
    if (path.isEmpty()) co_return Imported{};
    co_return co_await QtConcurrent::run(readImport, path, sendFormat, loadingMode);
}

QCoro::Task<void> reopen() {
    co_await reconnect::reconnect();
}

QCoro::Task<void> sendBatch(QList<ToolsState::PrinterSend> items) {
    co_await asyncTask::asyncTaskCompleter<ToolsState::PrinterSend, SinglePrinterTaskResult>(
        std::move(items), &ToolsState::sendAsyncTask);
}

// One printer's answer to the read.
struct ReadAnswer {
    qint64 id = 0;
    bool answered = false; // a reply came
    bool ok = false; // its code was 0
    nlohmann::ordered_json code; // the reply's code as it came
    QString data;
};

// The answers of the selected printers, one by one after their re-open; a printer that gives none
// is told as such and the read goes on with the next.
QCoro::Task<void> readAnswers(std::function<void(ReadAnswer)> each) {
    co_await reconnect::reconnect1();
    const QList<qint64> ids = HttpApi::batchIdsList();
    for (qint64 id : ids) {
        const nlohmann::ordered_json reply = co_await promise::getReadData(HttpApi::printerIdMap().value(id), 10);
        if (reply.is_null()) log::debugLog(QStringLiteral("ToolsState: no answer to the read"));
        each(ReadAnswer{id, !reply.is_null(), promise::isCodeZero(reply), json_read::member(reply, "code"),
                        json_read::textOrEmpty(reply, "data")});
    }
}

} // namespace

QString& ToolsState::dataText() {
    static QString text;
    return text;
}

void ToolsState::setLoopSend(bool on) {
    loopSend_ = on;
    emit changed();
}

void ToolsState::setSendReceive(bool on) {
    sendReceive_ = on;
    emit changed();
}

void ToolsState::setClearAfterSend(bool on) {
    clearAfterSend_ = on;
    emit valuesChanged();
}

void ToolsState::setSendFormat(int format) {
    sendFormat_ = format;
    emit valuesChanged();
}

void ToolsState::setIntervalText(const QString& text) {
    if (const auto n = wholeNumber(text)) interval_ = *n;
    emit valuesChanged();
}

void ToolsState::setDataLengthText(const QString& text) {
    if (const auto n = wholeNumber(text)) dataLength_ = *n;
    emit valuesChanged();
}

void ToolsState::setLoadingMode(const QString& mode) {
    loadingMode_ = mode;
    emit valuesChanged();
}

QCoro::Task<void> ToolsState::importFile() {
    if (busy_) return nothingToDo();
    busy_ = true;
    console::print(QStringLiteral("loadMethod ->") + loadingMode_);
    return choice_.run(chooseAndRead(importExtensions(), sendFormat_, loadingMode_), [this](Imported file) {
        busy_ = false;
        if (file.outcome == Imported::Outcome::tooLarge)
            reports_.notice(molv::tr(QStringLiteral("importTooLarge")), Reports::Kind::failure);
        if (file.outcome == Imported::Outcome::failed) log::debugLog(std::runtime_error(file.failure.toStdString()));
        if (file.outcome == Imported::Outcome::read) {
            dataText() = std::move(file.text);
            filePath_ = file.path;
        }
        emit valuesChanged();
    });
}

std::optional<QString> ToolsState::payload(bool notice) {
    if (sendFormat_ == 1) return promise::strToHexStr(dataText(), loadingMode_);
    const std::optional<QString> hex = tools_rules::normaliseHexInput(dataText());
    if (!hex && notice) reports_.notice(molv::tr(QStringLiteral("hexInputError")), Reports::Kind::failure);
    return hex;
}

QCoro::Task<void> ToolsState::sendCommand() {
    if (dataText().isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("loadFileChar")), Reports::Kind::failure);
        return nothingToDo();
    }
    if (busy_) return nothingToDo();
    if (loopSend_ && interval_ <= kMinLoopIntervalMs) {
        reports_.notice(molv::tr(QStringLiteral("intervalTooShort")), Reports::Kind::failure);
        return nothingToDo();
    }
    if (!payload(true)) return nothingToDo();
    busy_ = true;
    busyOn(QStringLiteral("数据下发中..."));
    const int interval = interval_;
    return sendStart_.run(reopen(), [this, interval] {
        if (HttpApi::batchIdsList().isEmpty()) {
            busyOff();
            busy_ = false;
            emit changed();
            return;
        }
        if (loopSend_) {
            if (timer_) timer_->deleteLater();
            timer_ = new QTimer(this);
            timer_->setInterval(interval);
            connect(timer_, &QTimer::timeout, this, &ToolsState::onFiring);
            timer_->start();
            emit changed();
        } else {
            detach(getSendTask());
        }
        busyOff();
    });
}

void ToolsState::onFiring() {
    // A firing while the previous batch still runs is skipped, so batches never pile up.
    if (sends_.isRunning()) return;
    detach(getSendTask());
}

QCoro::Task<void> ToolsState::getSendTask() {
    if (HttpApi::batchIdsList().isEmpty()) return nothingToDo();
    // One reading per batch: every printer of it gets the same payload and options.
    const std::optional<QString> hex = payload(false);
    if (!hex || hex->isEmpty()) {
        // Nothing to send (the data was cleared or is no longer hex): the repetition ends here.
        stopCommand();
        busy_ = false;
        emit changed();
        return nothingToDo();
    }
    const SendMode mode = loopSend_ ? SendMode::loop : sendReceive_ ? SendMode::receive : SendMode::plain;
    QList<PrinterSend> items;
    for (qint64 id : HttpApi::batchIdsList())
        items << PrinterSend{
            id,           *hex,
            mode,         sendFormat_ == 1,
            loadingMode_, sends_.relay([this, mode](const SendOutcome& outcome) { applySent(mode, outcome); })};
    const bool clearAfter = clearAfterSend_;
    return sends_.run(sendBatch(std::move(items)), [this, clearAfter] {
        // Cleared after the whole batch, so that every printer got the data.
        if (clearAfter) {
            dataText().clear();
            filePath_.clear();
        }
        emit valuesChanged();
    });
}

// A printer's send that did not go through, under the printer's name; no reply at all is the
// service's silence.
void ToolsState::failed(const SendOutcome& outcome, const QString& reason) {
    reports_.notice(namedNotice(outcome.id, outcome.answered ? reason : molv::tr(QStringLiteral("openService"))),
                    Reports::Kind::failure);
}

void ToolsState::applySent(SendMode mode, const SendOutcome& outcome) {
    // The first write that ends lets the next press through.
    busy_ = false;
    if (!outcome.hasHandle) return;
    switch (mode) {
    case SendMode::loop:
        ++sentCount_;
        // A write that ends after "stop" is counted but does not start the loop again.
        if (timer_) looping_ = true;
        break;
    case SendMode::receive:
        if (outcome.ok) {
            received_ = outcome.data;
            reports_.notice(byteCountToast(received_), Reports::Kind::success);
        } else {
            failed(outcome, error_text::errorCode(outcome.code));
        }
        break;
    case SendMode::plain:
        if (outcome.ok)
            reports_.notice(QStringLiteral("发送") +
                                (outcome.textFormat ? QStringLiteral("文本") : QStringLiteral("十六进制")) +
                                QStringLiteral("格式数据成功！"),
                            Reports::Kind::success);
        else
            failed(outcome, outcome.msg.isEmpty() ? error_text::errorCode(outcome.code) : outcome.msg);
        break;
    }
    emit valuesChanged();
}

QCoro::Task<SinglePrinterTaskResult> ToolsState::sendAsyncTask(PrinterSend item) {
    SinglePrinterTaskResult result{item.id, {}};
    SendOutcome outcome;
    outcome.id = item.id;
    outcome.textFormat = item.textFormat;
    const QString handle = HttpApi::printerIdMap().value(item.id);
    if (!handle.isEmpty()) {
        outcome.hasHandle = true;
        console::print(QStringLiteral("loadMethod ->") + item.loadingMode);
        try {
            if (item.mode == SendMode::loop) {
                co_await promise::getWriteData(handle, item.payload);
                outcome.answered = outcome.ok = true;
            } else {
                nlohmann::ordered_json reply;
                if (item.mode == SendMode::receive)
                    reply = co_await promise::getResponseDataOld(handle, item.payload);
                else
                    reply = co_await promise::getWriteData(handle, item.payload);
                if (reply.is_null())
                    throw std::runtime_error(item.mode == SendMode::receive ? "no answer to the send-and-receive"
                                                                            : "no answer to the send");
                outcome.answered = true;
                outcome.ok = promise::isCodeZero(reply);
                outcome.data = json_read::textOrEmpty(reply, "data");
                outcome.code = tools_rules::memberOf(reply, "code");
                outcome.msg = json_read::textOrEmpty(reply, "msg");
            }
            if (outcome.ok) result.codes << 0;
        } catch (const std::exception& e) {
            log::debugLog(e);
        }
    }
    if (item.arrived) item.arrived(outcome);
    co_return result;
}

QCoro::Task<void> ToolsState::readData() {
    if (busy_) return nothingToDo();
    busyOn(QStringLiteral("数据读取中..."));
    busy_ = true;
    auto each = receive_.relay([this](const ReadAnswer& answer) {
        if (answer.ok) {
            received_ += answer.data;
            // The read goes to every selected printer: each count says whose it is.
            reports_.notice(namedNotice(answer.id, byteCountToast(answer.data)), Reports::Kind::success);
        } else {
            // A refused read is no empty one: its code says why nothing came.
            reports_.notice(namedNotice(answer.id, answer.answered ? error_text::errorCode(answer.code)
                                                                   : molv::tr(QStringLiteral("openService"))),
                            Reports::Kind::failure);
        }
        emit valuesChanged();
    });
    return receive_.run(readAnswers(std::move(each)), [this] {
        busy_ = false;
        busyOff();
        emit valuesChanged();
    });
}

void ToolsState::stopCommand() {
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
        // A stop before the loop's first write has ended: no write will let the next press through.
        busy_ = false;
    }
    looping_ = false;
    emit changed();
}

void ToolsState::clearData() {
    console::print(QStringLiteral("HttpApi.batchIdsList -- > ") + QString::number(HttpApi::batchIdsList().size()));
    received_.clear();
    dataText().clear();
    filePath_.clear();
    emit valuesChanged();
}

} // namespace molv
