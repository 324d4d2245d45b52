// The device list's connect and disconnect of the ticked printers: each printer opened (its version
// stored, its status read) or closed side by side, its result row told as it ends, and the device
// state changed through its writers.
#include "app/system_setting/device_list/device_list_state.h"

#include "app/channel/ai_channel.h"
#include "app/const/error_text.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/read_device_info.h"
#include "app/request/reconnect.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/printer_status.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QCoroTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// A code that is missing, not a whole number or wider than an int is no success.
int replyCode(const Json& reply) {
    return json_read::int32(reply, "code").value_or(-1);
}

QString replyText(const Json& reply, const char* key) {
    return json_read::textOrEmpty(reply, key);
}

// The rows of the ticked ids in tick order; an id whose printer has no row (deleted meanwhile) is
// skipped and logged.
QList<Item> tickedItems(const QList<qint64>& ids) {
    QList<Item> items;
    for (const qint64 id : ids) {
        try {
            items.append(getPrinterInfoById(id, HttpApi::printerAllList()));
        } catch (const PrinterLookupError& e) {
            LogUtils::d(QStringLiteral("e:") + QString::fromUtf8(e.what()));
            log::debugLog(e);
        }
    }
    return items;
}

// What a connect tells its owner while it runs; each step reaches the owner only while the connect
// still counts.
struct OpenSteps {
    // The printer is open with this handle and status; taken says whether the device state holds it.
    std::function<void(qint64 id, QString handle, QString status, bool& taken)> opened;
    // A printer's status read ended, with an answer or not.
    std::function<void(qint64 id, bool read)> statusRead;
    // The printer's result row, in the order the printers end.
    std::function<void(InfoItem row)> row;
};

// The status of an opened printer: its decoded status up to the first ",", "connected" for a normal
// one or when it cannot be read.
QCoro::Task<QString> readPrinterStatus(qint64 id, QString handle,
                                       std::function<void(qint64 id, bool read)> statusRead) {
    if (handle.isEmpty()) co_return QString();
    const Json reply = co_await promise::getResponseData(
        handle, custom_instruction::getVal(QStringLiteral("printer_status")), true, 1);
    const bool read = reply.is_object() && replyCode(reply) == 0;
    statusRead(id, read);
    if (!read) co_return QStringLiteral("connected");
    const QString status = printer_info::shortStatus(
        printer_info::analysisPrinterStatusValue(replyText(reply, "data"), printer_info::keyTranslate()));
    LogUtils::d(QStringLiteral("***readPrinterStatus*** printStatus->") + status);
    const bool normal = status.isEmpty() || status == QLatin1String("normal") || status == QLatin1String("connected");
    // Stored as the key, so that the table shows it in the language of the moment.
    co_return normal ? QStringLiteral("connected") : status;
}

QCoro::Task<void> openPrinter(Item item, OpenSteps steps) {
    const qint64 id = item.deviceRecord.id;
    const QString name = item.deviceRecord.name;
    QString handle;
    InfoItem row;
    try {
        LogUtils::d(QStringLiteral("********openAsyncTask******** check service ") + name);
        if (!(co_await AiChannel::instance().getServiceStatus())) co_await AiChannel::instance().InstallService();
        LogUtils::d(QStringLiteral("********openAsyncTask******** open ") + name);
        const Json reply = co_await promise::printerOpen(reconnect::deviceRecordJson(item.deviceRecord));
        const int code = reply.is_object() ? replyCode(reply) : -1;
        const std::optional<QString> opened = promise::openedHandle(reply);
        if (!reply.is_object()) {
            row = InfoItem{name, molv::tr(QStringLiteral("openService"))};
        } else if (code != 0 && code != 715) {
            row = InfoItem{name, error_text::errorCode(json_read::member(reply, "code"))};
        } else if (!opened) {
            // Whatever its code says, an open without a handle opened nothing this connect can use.
            LogUtils::d(QStringLiteral("********openAsyncTask******** open gave no handle ") + name);
            row = InfoItem{name, molv::tr(QStringLiteral("openNoHandle"))};
        } else {
            handle = *opened;
            co_await promise::setDelayTime(handle);
            LogUtils::d(QStringLiteral("********openAsyncTask******** read version ") + name);
            const SnVersion version = co_await read_data::getSnVersion(item.deviceRecord.model, handle);
            if (version.version.isEmpty()) {
                LogUtils::d(QStringLiteral("********openAsyncTask******** get Version fail,then close printer"));
                detach(promise::printerClose(handle));
                handle.clear();
                row = InfoItem{name, molv::tr(QStringLiteral("获取版本号失败"))};
            } else {
                const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
                TbDeviceUpdateInput data;
                data.version = NullableStringFieldUpdateOperationsInput{version.version};
                for (int attempt = 0; attempt < 3; ++attempt) {
                    QString failure;
                    try {
                        co_await client->tbDevice().update(data, TbDeviceWhereUniqueInput{id});
                    } catch (const std::exception& e) {
                        failure = redact::errorText(QString::fromUtf8(e.what()));
                    }
                    if (failure.isEmpty()) break;
                    LogUtils::d(QStringLiteral("********openAsyncTask******** Start Update DB err :") + failure);
                }
                const QString status = co_await readPrinterStatus(id, handle, steps.statusRead);
                bool taken = false;
                steps.opened(id, handle, status, taken);
                if (!taken) {
                    // Opened for a connect that no longer counts (its session ended): it belongs to
                    // nobody now.
                    detach(promise::printerClose(handle));
                    co_return;
                }
                handle.clear();
                row = InfoItem{name, molv::tr(QStringLiteral("connectSuccess"))};
                log::debugLog(name + row.msg);
            }
        }
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("********openAsyncTask******** catch err------------- ") +
                    redact::errorText(QString::fromUtf8(e.what())));
        // A printer this task opened is not left open behind a failed connect.
        if (!handle.isEmpty()) detach(promise::printerClose(handle));
        // The error's own text is the developer's: the log above has it.
        row = InfoItem{name, molv::tr(QStringLiteral("connectFailed"))};
    }
    steps.row(row);
}

// The printers open side by side, all of them. Their starts are spread over turns of the event
// loop: the first steps of a thousand opens in one turn would hold the window for a moment.
constexpr int kOpenStartsPerTurn = 16;

QCoro::Task<void> openPrinters(QList<Item> items, OpenSteps steps) {
    std::vector<QCoro::Task<void>> tasks;
    for (const Item& item : items) {
        if (!tasks.empty() && tasks.size() % kOpenStartsPerTurn == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        tasks.push_back(openPrinter(item, steps));
    }
    for (auto& task : tasks) co_await std::move(task);
}

struct ToClose {
    qint64 id = 0;
    QString name;
    QString handle;
};

struct CloseSteps {
    // The service answered the close: the printer leaves the device state.
    std::function<void(qint64 id)> closed;
    std::function<void(InfoItem row)> row;
};

QCoro::Task<void> closePrinter(ToClose printer, CloseSteps steps) {
    if (printer.handle.isEmpty()) co_return;
    LogUtils::d(QStringLiteral("********closeAsyncTask******** close ") + printer.name);
    const Json reply = co_await promise::printerClose(printer.handle);
    if (!reply.is_object()) {
        steps.row(InfoItem{printer.name, molv::tr(QStringLiteral("openService"))});
        co_return;
    }
    steps.closed(printer.id);
    const int code = replyCode(reply);
    steps.row(InfoItem{printer.name, code == 0 ? molv::tr(QStringLiteral("closeSuccess"))
                                               : error_text::errorCode(json_read::member(reply, "code"))});
}

QCoro::Task<void> closePrinters(QList<ToClose> printers, CloseSteps steps) {
    std::vector<QCoro::Task<void>> tasks;
    for (const ToClose& printer : printers) tasks.push_back(closePrinter(printer, steps));
    for (auto& task : tasks) co_await std::move(task);
}

} // namespace

QCoro::Task<void> DeviceListState::connectDevice() {
    if (isBusy()) return nothingToDo();
    const QString selectDevice = molv::tr(QStringLiteral("selectDevice"));
    if (selectedIds().isEmpty()) {
        reports_.notice(selectDevice);
        return nothingToDo();
    }
    const QList<Item> ticked = tickedItems(selectedIds());
    if (ticked.isEmpty()) {
        reports_.notice(selectDevice);
        return nothingToDo();
    }
    const QString model = ticked.first().deviceRecord.model;
    for (const Item& item : ticked)
        if (item.deviceRecord.model != model) {
            reports_.notice(molv::tr(QStringLiteral("selectSameModel")));
            return nothingToDo();
        }
    if (!HttpApi::connectIdsList().isEmpty()) {
        const qint64 first = HttpApi::connectIdsList().first();
        for (const Item& item : HttpApi::printerAllList())
            if (item.deviceRecord.id == first && item.deviceRecord.model != model) {
                reports_.notice(molv::tr(QStringLiteral("connectSame")));
                return nothingToDo();
            }
    }
    reports_.busy(molv::tr(QStringLiteral("connecting")));
    QList<Item> toOpen;
    for (const Item& item : ticked)
        if (item.status == 0 && !HttpApi::connectIdsList().contains(item.deviceRecord.id)) toOpen.append(item);
    if (toOpen.isEmpty()) {
        reports_.idle();
        reports_.notice(molv::tr(QStringLiteral("allConnected")));
        return nothingToDo();
    }
    // The printers whose status could not be read: told together, by name, when the connect ends.
    const auto unread = std::make_shared<QList<qint64>>();
    OpenSteps steps{
        devices_.relay([this](qint64 id, const QString& handle, const QString& status, bool& taken) {
            takeOpened(id, handle, status);
            taken = true;
        }),
        devices_.relay([this, unread](qint64 id, bool read) {
            statusRead();
            if (!read) unread->append(id);
        }),
        devices_.relay([this](InfoItem row) { results_.append(std::move(row)); }),
    };
    return devices_.run(openPrinters(std::move(toOpen), std::move(steps)), [this, unread] {
        reports_.idle();
        emit resultsReady();
        if (!unread->isEmpty())
            reports_.notice(namedNotice(printerNames(*unread), molv::tr(QStringLiteral("readStatus")) +
                                                                   molv::tr(QStringLiteral("readFileFail"))),
                            Reports::Kind::failure);
        device_state::emitCount();
        emit changed();
    });
}

QCoro::Task<void> DeviceListState::closeDevice() {
    if (isBusy()) return nothingToDo();
    if (selectedIds().isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("selectDevice")));
        return nothingToDo();
    }
    QList<ToClose> toClose;
    for (const Item& item : tickedItems(selectedIds()))
        if (item.status == 1)
            toClose.append(ToClose{item.deviceRecord.id, item.deviceRecord.name,
                                   HttpApi::printerIdMap().value(item.deviceRecord.id)});
    if (toClose.isEmpty()) return nothingToDo();
    CloseSteps steps{
        devices_.relay([this](qint64 id) { forgetClosed(id); }),
        devices_.relay([this](InfoItem row) { results_.append(std::move(row)); }),
    };
    return devices_.run(closePrinters(std::move(toClose), std::move(steps)), [this] {
        emit resultsReady();
        device_state::emitCount();
        emit changed();
    });
}

void DeviceListState::takeOpened(qint64 id, const QString& handle, const QString& status) {
    device_state::opened(id, handle, status);
    emit rowChanged(id);
}

void DeviceListState::forgetClosed(qint64 id) {
    device_state::drop(id);
    emit rowChanged(id);
}

void DeviceListState::statusRead() {
    // The connect's overlay covers the wait up to a printer's status read; what follows comes
    // without it.
    reports_.idle();
}

} // namespace molv
