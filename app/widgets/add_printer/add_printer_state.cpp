#include "app/widgets/add_printer/add_printer_state.h"

#include "app/authentication/current_user.h"
#include "app/const/error_text.h"
#include "app/databases/logs_code.h"
#include "app/request/http_get_config.h"
#include "app/request/promise.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/console.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/tool/toast.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/engine/detach.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/translator.h"

#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace molv {

using Json = nlohmann::ordered_json;
using namespace add_printer;

namespace {

QString text(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it == object.end() ? QString() : textForm(*it);
}

// The message of a failed open: code 715 comes with its own text.
QString openFailure(const Json& reply) {
    if (json_read::int32(reply, "code") == 715) return error_text::errorCode715(text(reply, "msg"));
    return error_text::errorCode(json_read::member(reply, "code"));
}

// A printer this dialog opened: closed once, at the latest when the road that opened it ends, by
// whatever path. Nobody waits for the close.
class OpenedPrinter {
public:
    explicit OpenedPrinter(QString handle) : handle_(std::move(handle)) {}
    ~OpenedPrinter() { close(); }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    void close() {
        if (!open_) return;
        open_ = false;
        detach(promise::printerClose(handle_));
    }

private:
    QString handle_;
    bool open_ = true;
};

// An unexpected error of the serial, Ethernet or USB road: printed and kept in the debug log.
void reportRoadError(const QString& road, const std::exception& error) {
    const QString line = road + QStringLiteral(" add failed: ") + QString::fromUtf8(error.what());
    console::print(line);
    log::debugLog(line);
}

// Writes the row only while its group exists; false when no row was written because the group is
// gone (another workstation deleted it while the add ran).
QCoro::Task<bool> writeInExistingGroup(add_printer::GuardedWrite write) {
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const Json written = co_await client->executeRaw(write.sql, write.parameters);
    if (!written.is_number_integer())
        throw std::runtime_error("the store did not say whether the printer row was written");
    co_return written.get<std::int64_t>() > 0;
}

// Every group row; nothing when the store failed, which the operator is told.
QCoro::Task<std::optional<std::vector<TbGroup>>> groupRowsOrReport() {
    std::optional<std::vector<TbGroup>> rows;
    try {
        rows = co_await dialog_support::groupRows();
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("AddPrinter: the groups could not be read"), e));
        showToast(molv::tr(QStringLiteral("storeReadFailed")));
    }
    co_return rows;
}

// Takes the loading overlay down when the road that showed it ends.
struct DismissLoading {
    DismissLoading() = default;
    DismissLoading(const DismissLoading&) = delete;
    DismissLoading& operator=(const DismissLoading&) = delete;
    ~DismissLoading() { OverlayHost::dismissLoading(); }
};

} // namespace

AddPrinterState::AddPrinterState(Callback callback, QObject* parent)
    : QObject(parent), callback_(std::move(callback)), interfaceKinds_(add_printer::interfaceKinds()),
      baudRates_(add_printer::baudRates()), parities_(add_printer::parities()), stopBits_(add_printer::stopBits()),
      flowControls_(add_printer::flowControls()) {}

QCoro::Task<void> AddPrinterState::getGroupList() {
    QPointer<AddPrinterState> self(this);
    std::optional<std::vector<TbGroup>> rows = co_await groupRowsOrReport();
    if (!self || !rows) co_return;
    groupItem_ = std::move(*rows);
    groupChoices_.clear();
    for (const TbGroup& g : groupItem_) groupChoices_.append({molv::tr(g.name), QVariant::fromValue<qlonglong>(g.id)});
    emit changed();
}

void AddPrinterState::getJsonData() {
    try {
        modelChoices_ = add_printer::modelChoicesFrom(*DataConverter::instance().models());
    } catch (const ConfigDocumentError& e) {
        LogUtils::d(QStringLiteral("AddPrinter: the model configuration cannot be read: ") +
                    QString::fromUtf8(e.what()));
        modelChoices_.clear();
    }
    serialPorts_.clear();
    if (const auto ports = ServiceRegistry::get<SerialPortService>())
        for (const QString& name : ports->portNames()) serialPorts_.append({name, name});
    emit changed();
}

void AddPrinterState::chooseGroup(std::int64_t id) {
    const auto group =
        std::find_if(groupItem_.begin(), groupItem_.end(), [id](const TbGroup& g) { return g.id == id; });
    if (group == groupItem_.end()) return;
    showModel_ = applyGroup(form_, *group);
    LogUtils::d(QStringLiteral("addInfo.portType") + QString::number(form_.interface));
    LogUtils::d(showModel_ ? QStringLiteral("showModelType=true") : QStringLiteral("showModelType=false"));
    emit changed();
}

QCoro::Task<void> AddPrinterState::submitAdd() {
    // Whatever ended the road, the overlay must not stay over the window.
    const DismissLoading dismiss;
    QPointer<AddPrinterState> self(this);
    // The button is drawn only for users with the right; the right is checked here all the same.
    const std::optional<User> user = CurrentUser::row();
    if (!user || user->addDelFlag == 0) {
        showToast(molv::tr(QStringLiteral("noPermission")));
        co_return;
    }
    QString failed = checkBeforeGroups(form_, showModel_);
    if (failed.isEmpty()) {
        const std::optional<std::vector<TbGroup>> rows = co_await groupRowsOrReport();
        if (!self || !rows) co_return;
        failed = checkWithGroups(form_, *rows);
    }
    if (!failed.isEmpty()) {
        showToast(molv::tr(failed));
        co_return;
    }
    OverlayHost::showLoading(molv::tr(QStringLiteral("toastAdding")));
    const int kind = form_.interface;
    try {
        if (kind == kBroadcast)
            co_await getBroadcastList();
        else if (kind == kUsb)
            co_await addUsb();
        else
            co_await addSerialOrTcp();
    } catch (const std::exception& e) {
        const QString road = kind == kBroadcast ? QStringLiteral("Broadcast")
                             : kind == kUsb     ? QStringLiteral("USB")
                                                : QStringLiteral("Serial/Ethernet");
        reportRoadError(road, e);
        // Nothing may look stored that was not: the dialog stays open with the form as it was.
        OverlayHost::dismissLoading();
        if (self) showToast(molv::tr(QStringLiteral("addPrinterFailed")));
    }
}

QCoro::Task<void> AddPrinterState::addSerialOrTcp() {
    QPointer<AddPrinterState> self(this);
    const Json record = openRecord(form_);
    LogUtils::d(QStringLiteral("***old method*** add printer json->") + redact::plainText(record));
    const Json res = co_await promise::printerOpen(record);
    if (res.is_null()) {
        OverlayHost::dismissLoading();
        showToast(molv::tr(QStringLiteral("errorServiceText")));
        co_return;
    }
    LogUtils::d(QStringLiteral("***old method*** 连接成功res != null"));
    if (!promise::isCodeZero(res)) {
        // 715: the printer was already open elsewhere; that connection is not this dialog's to close.
        OverlayHost::dismissLoading();
        showToast(openFailure(res));
        co_return;
    }
    const QString handle = text(res, "printerid");
    OpenedPrinter opened(handle);
    if (!self) co_return;

    QString model;
    if (showModel_) {
        model = form_.model;
    } else {
        model = co_await read_data::getDeviceModelTypeInfo(handle);
        if (!self) co_return;
    }
    if (model.isEmpty()) {
        showModel_ = true;
        opened.close();
        emit changed();
        OverlayHost::dismissLoading();
        showToast(molv::tr(QStringLiteral("errorModelText")));
        co_return;
    }
    const QString matched = co_await read_data::getShowVersionTag(model);
    if (!self) co_return;
    showModel_ = matched.isEmpty();
    if (matched.isEmpty()) {
        LogUtils::d(QStringLiteral("*** submitAdd *** Model not found in configALl"));
        opened.close();
        emit changed();
        OverlayHost::dismissLoading();
        const bool offered = co_await http_getConfig::checkServerContainsSpecifiedMachine(model);
        if (!self) co_return;
        showToast(molv::tr(offered ? QStringLiteral("UpdateConfigFile") : QStringLiteral("errorConfigModelText")));
        co_return;
    }
    form_.model = matched;
    const SnVersion snVersion = co_await read_data::getSnVersion(matched, handle);
    if (!self) co_return;
    const TbDeviceCreateInput row = serialRow(form_, snVersion.serialNo, snVersion.version);
    LogUtils::d(QStringLiteral("*** submitAdd *** Start close printer"));
    opened.close();
    // Named, not a temporary of the co_await: g++ 12 destroys those twice.
    const add_printer::GuardedWrite write = add_printer::insertIntoExistingGroup(row);
    const bool written = co_await writeInExistingGroup(write);
    if (!self) co_return;
    if (!written) {
        OverlayHost::dismissLoading();
        showToast(molv::tr(QStringLiteral("groupGone")));
        co_return;
    }
    LogsCode::dataBaseLog(3, form_.model);
    if (callback_) callback_(QString());
    OverlayHost::dismissLoading();
    emit finished();
}

QCoro::Task<std::vector<std::pair<QString, QString>>> AddPrinterState::getDeviceSnList() {
    QPointer<AddPrinterState> self(this);
    std::vector<std::pair<QString, QString>> entries;
    const QString usb = QStringLiteral("usb");
    const Json res = co_await promise::getPrinterList(usb);
    if (!self) co_return entries;
    if (res.is_null()) {
        failures_.append({QString(), molv::tr(QStringLiteral("errorServiceText"))});
        co_return entries;
    }
    const Json& custom = json_read::member(res, "custom");
    const Json& list = json_read::member(custom, "printerlist");
    QStringList shown;
    if (list.is_array())
        for (const Json& element : list) {
            if (!element.is_object()) continue;
            const auto sn = element.find("sn");
            if (sn == element.end() || !sn->is_string() || sn->get_ref<const std::string&>().empty()) continue;
            const auto name = element.find("name");
            entries.emplace_back(textForm(*sn),
                                 name != element.end() && name->is_string() ? textForm(*name) : QString());
            shown << entries.back().first + u'/' + entries.back().second;
        }
    LogUtils::d(QStringLiteral("**********getDeviceSnList********** get sn  list >") + shown.join(u','));
    co_return entries;
}

QCoro::Task<void> AddPrinterState::addUsb() {
    QPointer<AddPrinterState> self(this);
    const std::vector<std::pair<QString, QString>> entries = co_await getDeviceSnList();
    if (!self) co_return;
    const bool several = entries.size() > 1;
    // QCoro tasks start at once: all printers are under way before the first is awaited.
    std::vector<QCoro::Task<void>> tasks;
    tasks.reserve(entries.size());
    for (const auto& [sn, name] : entries) tasks.push_back(addPrinterBySn(sn, name, several));
    for (auto& task : tasks) co_await std::move(task);
    if (!self) co_return;
    OverlayHost::dismissLoading();
    finishUsbRun();
}

void AddPrinterState::finishUsbRun() {
    if (failures_.isEmpty()) {
        emit finished();
        return;
    }
    emit failuresReported();
}

void AddPrinterState::clearFailures() {
    failures_.clear();
    emit changed();
}

QCoro::Task<void> AddPrinterState::addPrinterBySn(QString sn, QString name, bool several) {
    QPointer<AddPrinterState> self(this);
    try {
        co_await addPrinterBySnSteps(sn, name, several);
    } catch (const std::exception& e) {
        reportRoadError(QStringLiteral("USB ") + sn, e);
        if (self) self->failures_.append({sn, molv::tr(QStringLiteral("addPrinterFailed"))});
    }
}

QCoro::Task<void> AddPrinterState::addPrinterBySnSteps(QString sn, QString name, bool several) {
    QPointer<AddPrinterState> self(this);
    LogUtils::d(QStringLiteral("***addPrinterBySn*** printerSn") + sn);
    const Json record = openRecord(form_, sn);
    const Json res = co_await promise::printerOpen(record);
    if (res.is_null()) {
        LogUtils::d(QStringLiteral("***********addPrinterBySn*********** no res "));
        if (self) failures_.append({sn, molv::tr(QStringLiteral("errorServiceText"))});
        co_return;
    }
    if (!promise::isCodeZero(res)) {
        LogUtils::d(QStringLiteral("***********addPrinterBySn*********** res code is >") + text(res, "code"));
        if (self) failures_.append({sn, openFailure(res)});
        co_return;
    }
    const QString handle = text(res, "printerid");
    OpenedPrinter opened(handle);
    if (!self) co_return;

    QString model;
    if (showModel_ && !several) {
        model = form_.model;
        LogUtils::d(QStringLiteral("***addPrinterBySn*** ONE ShowList ") + model + QStringLiteral(" printerid") +
                    handle);
    } else {
        model = co_await read_data::getDeviceModelTypeInfo(handle);
        if (!self) co_return;
        LogUtils::d(QStringLiteral("***addPrinterBySn*** read ModelType ") + model + QStringLiteral(" printerid") +
                    handle);
    }
    if (model.isEmpty()) {
        if (!several) showModel_ = true;
        LogUtils::d(QStringLiteral("***addPrinterBySn*** printerModelType is null,then exit. printerid") + handle);
        opened.close();
        emit changed();
        failures_.append({sn, molv::tr(QStringLiteral("读取打印机机型失败"))});
        co_return;
    }
    const QString matched = co_await read_data::getShowVersionTag(model);
    if (!self) co_return;
    showModel_ = !several && matched.isEmpty();
    if (matched.isEmpty()) {
        LogUtils::d(QStringLiteral("***addPrinterBySn*** Model not found in configALl.printerid") + handle);
        opened.close();
        emit changed();
        const bool offered = co_await http_getConfig::checkServerContainsSpecifiedMachine(model);
        if (!self) co_return;
        if (offered)
            failures_.append({QStringLiteral("SN:") + sn, molv::tr(QStringLiteral("UpdateConfigFile"))});
        else
            failures_.append({sn, molv::tr(QStringLiteral("errorConfigModelText"))});
        co_return;
    }
    // Shared with the other printers of the run; this printer's row and log entry use its own name.
    form_.model = matched;
    const QString version = co_await read_data::readVersion(matched, handle);
    if (!self) co_return;
    LogUtils::d(QStringLiteral("***addPrinterBySn*** sn") + sn + QStringLiteral(" Version") + version +
                QStringLiteral(" printerid") + handle);
    const TbDeviceCreateInput row = usbRow(form_, sn, several ? name : form_.name, matched, version);
    LogUtils::d(QStringLiteral("***addPrinterBySn*** Start close printer"));
    opened.close();

    const add_printer::GuardedWrite write = add_printer::insertIntoExistingGroup(row);
    bool stored = false;
    bool groupGone = false;
    try {
        groupGone = !(co_await writeInExistingGroup(write));
        stored = !groupGone;
        if (stored) LogUtils::d(QStringLiteral("********addPrinterBySn******** first Update DB suc,printid") + handle);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("********addPrinterBySn******** first Start Update DB err :") +
                    QString::fromUtf8(e.what()) + QStringLiteral(" printid") + handle);
    }
    if (!stored && !groupGone) {
        try {
            groupGone = !(co_await writeInExistingGroup(write));
            stored = !groupGone;
            if (stored)
                LogUtils::d(QStringLiteral("********addPrinterBySn******** second Update DB suc printid") + handle);
        } catch (const std::exception& e) {
            LogUtils::d(QStringLiteral("********addPrinterBySn******** second Start Update DB err :") +
                        QString::fromUtf8(e.what()) + QStringLiteral(" printid") + handle);
        }
    }
    if (!self) co_return;
    if (stored)
        LogsCode::dataBaseLog(3, matched);
    else
        failures_.append({sn, molv::tr(groupGone ? QStringLiteral("groupGone") : QStringLiteral("addPrinterFailed"))});
    if (callback_) callback_(QString());
}

QCoro::Task<void> AddPrinterState::getBroadcastList() {
    QPointer<AddPrinterState> self(this);
    const QString kinds = QStringLiteral("net(label);net(pos)");
    const Json res = co_await promise::getPrinterList(kinds);
    if (!self) co_return;
    LogUtils::d(QStringLiteral("广播查找打印机 -- > ") + redact::plainText(res));
    LogUtils::d(QStringLiteral("addInfo.model ") + form_.model);
    OverlayHost::dismissLoading();
    const Json& custom = json_read::member(res, "custom");
    const Json& list = json_read::member(custom, "printerlist");
    if (!list.is_array() || list.empty()) {
        showToast(molv::tr(QStringLiteral("deviceNotFound")));
        co_return;
    }
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const TbDeviceHandle devices = client->tbDevice();
    bool stored = false;
    for (const BroadcastPrinter& printer : matchingBroadcastPrinters(list, form_.model)) {
        const TbDeviceCreateInput row = broadcastRow(form_, printer);
        const TbDeviceWhereInput where = broadcastMatch(printer);
        const std::optional<TbDevice> found = co_await devices.findFirst(where);
        if (!self) co_return;
        const GuardedWrite write = found ? updateInExistingGroup(row, found->id) : insertIntoExistingGroup(row);
        const bool written = co_await writeInExistingGroup(write);
        if (!self) co_return;
        if (!written) {
            // The group went while the run stored its printers: what was stored is shown, the
            // dialog stays open for another group.
            if (stored && callback_) callback_(QString());
            showToast(molv::tr(QStringLiteral("groupGone")));
            co_return;
        }
        stored = true;
        LogsCode::dataBaseLog(3, form_.model);
    }
    if (callback_) callback_(QString());
    emit finished();
}

} // namespace molv
