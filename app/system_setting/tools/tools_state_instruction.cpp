// The instruction test of the tools page's state: import, send (once, with an answer, repeating),
// read and stop.
#include "app/const/error_text.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/file.h"
#include "app/tool/log.h"
#include "app/tool/toast.h"
#include "platform/engine/detach.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/translator.h"

#include <QFile>
#include <QTimer>
#include <stdexcept>

namespace molv {

namespace {

QString dataOf(const nlohmann::ordered_json& reply) {
    const auto it = reply.find("data");
    return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString msgOf(const nlohmann::ordered_json& reply) {
    const auto it = reply.find("msg");
    return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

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
    emit changed();
}

void ToolsState::setSendFormat(int format) {
    sendFormat_ = format;
    emit changed();
}

void ToolsState::setIntervalText(const QString& text) {
    if (const auto n = wholeNumber(text)) interval_ = *n;
    emit changed();
}

void ToolsState::setDataLengthText(const QString& text) {
    if (const auto n = wholeNumber(text)) dataLength_ = *n;
    emit changed();
}

void ToolsState::setLoadingMode(const QString& mode) {
    loadingMode_ = mode;
    emit changed();
}

QCoro::Task<void> ToolsState::importFile() {
    if (busy_) co_return;
    busy_ = true;
    console::print(QStringLiteral("loadMethod ->") + loadingMode_);
    QPointer<ToolsState> self(this);
    try {
        const QString path = co_await file::importFile(importExtensions());
        if (!self) co_return;
        if (path.isEmpty()) {
            busy_ = false;
            emit changed();
            co_return;
        }
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
        if (in.size() > kMaxImportBytes) {
            showToast(molv::tr(QStringLiteral("importTooLarge")));
            busy_ = false;
            emit changed();
            co_return;
        }
        const std::optional<QString> text = tools_rules::importedText(in.readAll(), sendFormat_, loadingMode_);
        if (!text) throw std::runtime_error("the file is not text in the chosen character set");
        dataText() = *text;
        filePath_ = path;
        busy_ = false;
        emit changed();
    } catch (const std::exception& e) {
        if (!self) co_return;
        busy_ = false;
        log::debugLog(e);
        emit changed();
    }
}

std::optional<QString> ToolsState::payload(bool toast) const {
    if (sendFormat_ == 1) return promise::strToHexStr(dataText(), loadingMode_);
    const std::optional<QString> hex = tools_rules::normaliseHexInput(dataText());
    if (!hex && toast) showToast(molv::tr(QStringLiteral("hexInputError")));
    return hex;
}

QCoro::Task<void> ToolsState::sendCommand() {
    if (dataText().isEmpty()) {
        showToast(molv::tr(QStringLiteral("loadFileChar")));
        co_return;
    }
    if (busy_) co_return;
    if (loopSend_ && interval_ <= kMinLoopIntervalMs) {
        showToast(molv::tr(QStringLiteral("intervalTooShort")));
        co_return;
    }
    if (!payload(true)) co_return;
    busy_ = true;
    OverlayHost::showLoading(QStringLiteral("数据下发中..."));
    const int interval = interval_;
    QPointer<ToolsState> self(this);
    co_await reconnect::reconnect();
    if (!self) {
        OverlayHost::dismissLoading();
        co_return;
    }
    if (HttpApi::batchIdsList().isEmpty()) {
        OverlayHost::dismissLoading();
        busy_ = false;
        emit changed();
        co_return;
    }
    if (loopSend_) {
        if (timer_) timer_->deleteLater();
        timer_ = new QTimer(this);
        timer_->setInterval(interval);
        connect(timer_, &QTimer::timeout, this, &ToolsState::onFiring);
        timer_->start();
    } else {
        detach(getSendTask());
    }
    OverlayHost::dismissLoading();
}

void ToolsState::onFiring() {
    // A firing while the previous batch still runs is skipped, so batches never pile up.
    if (batchRunning_) return;
    detach(getSendTask());
}

QCoro::Task<void> ToolsState::getSendTask() {
    if (HttpApi::batchIdsList().isEmpty()) co_return;
    // One reading per batch: every printer of it gets the same payload and options.
    const std::optional<QString> hex = payload(false);
    if (!hex || hex->isEmpty()) {
        // Nothing to send (the data was cleared or is no longer hex): the repetition ends here.
        stopCommand();
        busy_ = false;
        emit changed();
        co_return;
    }
    const QString mode = loopSend_      ? QStringLiteral("loop")
                         : sendReceive_ ? QStringLiteral("receive")
                                        : QStringLiteral("plain");
    QList<SinglePrinterTaskParams> items;
    for (qint64 id : HttpApi::batchIdsList()) {
        SinglePrinterTaskParams p;
        p.id = id;
        p.data = {{QString::fromLatin1("state"), token_},
                  {QString::fromLatin1("payload"), *hex},
                  {QString::fromLatin1("mode"), mode},
                  {QString::fromLatin1("textFormat"), sendFormat_ == 1},
                  {QString::fromLatin1("loadingMode"), loadingMode_}};
        items << p;
    }
    const bool clearAfter = clearAfterSend_;
    batchRunning_ = true;
    QPointer<ToolsState> self(this);
    co_await asyncTask::asyncTaskCompleter<SinglePrinterTaskParams, SinglePrinterTaskResult>(
        items, &ToolsState::sendAsyncTask);
    if (!self) co_return;
    batchRunning_ = false;
    // Cleared after the whole batch, so that every printer got the data.
    if (clearAfter) {
        dataText().clear();
        filePath_.clear();
    }
    emit changed();
}

void ToolsState::writeDone() {
    busy_ = false;
}

QCoro::Task<SinglePrinterTaskResult> ToolsState::sendAsyncTask(SinglePrinterTaskParams params) {
    SinglePrinterTaskResult result;
    const quint64 token = params.data.value(QStringLiteral("state")).toULongLong();
    const QString handle = HttpApi::printerIdMap().value(params.id);
    if (handle.isEmpty()) {
        if (ToolsState* state = byToken(token)) state->writeDone();
        co_return result;
    }
    console::print(QStringLiteral("loadMethod ->") + params.data.value(QStringLiteral("loadingMode")).toString());
    const QString payload = params.data.value(QStringLiteral("payload")).toString();
    const QString mode = params.data.value(QStringLiteral("mode")).toString();
    try {
        if (mode == QLatin1String("loop")) {
            co_await promise::getWriteData(handle, payload);
            ToolsState* state = byToken(token);
            if (!state) co_return result;
            ++state->sentCount_;
            // A write that ends after "stop" is counted but does not start the loop again.
            if (state->timer_) state->looping_ = true;
            state->writeDone();
            result.codes << 0;
        } else if (mode == QLatin1String("receive")) {
            const nlohmann::ordered_json reply = co_await promise::getResponseDataOld(handle, payload);
            ToolsState* state = byToken(token);
            if (!state) co_return result;
            state->writeDone();
            if (reply.is_null()) throw std::runtime_error("no answer to the send-and-receive");
            if (promise::isCodeZero(reply)) {
                state->received_ = dataOf(reply);
                showToast(byteCountToast(state->received_));
                result.codes << 0;
            } else {
                showToast(error_text::errorCode(tools_rules::memberOf(reply, "code")));
            }
        } else {
            const nlohmann::ordered_json reply = co_await promise::getWriteData(handle, payload);
            ToolsState* state = byToken(token);
            if (!state) co_return result;
            state->writeDone();
            if (reply.is_null()) throw std::runtime_error("no answer to the send");
            if (promise::isCodeZero(reply)) {
                const bool text = params.data.value(QStringLiteral("textFormat")).toBool();
                showToast(QStringLiteral("发送") + (text ? QStringLiteral("文本") : QStringLiteral("十六进制")) +
                          QStringLiteral("格式数据成功！"));
                result.codes << 0;
            } else {
                showToast(msgOf(reply));
            }
        }
    } catch (const std::exception& e) {
        log::debugLog(e);
    }
    if (ToolsState* state = byToken(token)) emit state->changed();
    co_return result;
}

QCoro::Task<void> ToolsState::readData() {
    if (busy_) co_return;
    OverlayHost::showLoading(QStringLiteral("数据读取中..."));
    busy_ = true;
    QPointer<ToolsState> self(this);
    try {
        co_await reconnect::reconnect1();
        if (!self) {
            OverlayHost::dismissLoading();
            co_return;
        }
        const QList<qint64> ids = HttpApi::batchIdsList();
        for (qint64 id : ids) {
            const nlohmann::ordered_json reply = co_await promise::getReadData(HttpApi::printerIdMap().value(id), 10);
            if (!self) {
                OverlayHost::dismissLoading();
                co_return;
            }
            if (reply.is_null()) throw std::runtime_error("no answer to the read");
            if (promise::isCodeZero(reply)) {
                const QString data = dataOf(reply);
                received_ += data;
                showToast(byteCountToast(data));
            } else {
                showToast(molv::tr(QStringLiteral("sendReceive")) + QStringLiteral("：0"));
            }
        }
        busy_ = false;
        OverlayHost::dismissLoading();
        emit changed();
    } catch (const std::exception& e) {
        OverlayHost::dismissLoading();
        if (!self) co_return;
        busy_ = false;
        log::debugLog(e);
        emit changed();
    }
}

void ToolsState::stopCommand() {
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    looping_ = false;
    emit changed();
}

void ToolsState::clearData() {
    console::print(QStringLiteral("HttpApi.batchIdsList -- > ") + QString::number(HttpApi::batchIdsList().size()));
    received_.clear();
    dataText().clear();
    filePath_.clear();
    emit changed();
}

} // namespace molv
