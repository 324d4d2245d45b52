#include "app/widgets/add_printer/add_printer_state.h"

#include "app/authentication/current_user.h"
#include "app/const/error_text.h"
#include "app/databases/logs_code.h"
#include "app/request/http_get_config.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/read_device_info.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/console.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace molv {

using Json = nlohmann::ordered_json;
using namespace add_printer;

namespace {

// The message of a failed open: code 715 comes with its own text.
QString openFailure(const Json& reply) {
    if (json_read::int32(reply, "code") == 715) return error_text::errorCode715(memberText(reply, "msg"));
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

// One confirm's road, on its own copy of the form. The printers of a USB run share it as they
// shared the dialog's form: the model flag and the matched model are the last printer's.
struct Road {
    AddPrinterInfo form;
    bool showModel = false;
    std::optional<QString> matchedModel; // set once a model was found in the configuration
    QList<InfoItem> failures;
    QString notice; // translated; shown when the road ends
    enum class End { stays, finished, failuresReported } end = End::stays;
};

// What a road tells its dialog while it runs; each does nothing once the dialog is gone.
struct RoadReports {
    std::function<void(bool)> busy; // the "adding" overlay goes up or comes down
    std::function<void()> stored; // a printer row was written (the dialog's callback)
    std::function<bool()> wanted; // whether the dialog still wants the road's rows
};

// A road whose dialog went writes no row: what the operator closed adds nothing.
bool stillWanted(const RoadReports& reports) {
    return reports.wanted();
}

QCoro::Task<void> addSerialOrTcp(std::shared_ptr<Road> road, RoadReports reports) {
    const Json record = openRecord(road->form);
    LogUtils::d(QStringLiteral("***old method*** add printer json->") + redact::plainText(record));
    const Json res = co_await promise::printerOpen(record);
    if (res.is_null()) {
        road->notice = molv::tr(QStringLiteral("errorServiceText"));
        co_return;
    }
    LogUtils::d(QStringLiteral("***old method*** 连接成功res != null"));
    if (!promise::isCodeZero(res)) {
        // 715: the printer was already open elsewhere; that connection is not this dialog's to close.
        road->notice = openFailure(res);
        co_return;
    }
    const QString handle = memberText(res, "printerid");
    OpenedPrinter opened(handle);

    QString model;
    if (road->showModel)
        model = road->form.model;
    else
        model = co_await read_data::getDeviceModelTypeInfo(handle);
    if (model.isEmpty()) {
        road->showModel = true;
        opened.close();
        road->notice = molv::tr(QStringLiteral("errorModelText"));
        co_return;
    }
    const QString matched = co_await read_data::getShowVersionTag(model);
    road->showModel = matched.isEmpty();
    if (matched.isEmpty()) {
        LogUtils::d(QStringLiteral("*** submitAdd *** Model not found in configALl"));
        opened.close();
        reports.busy(false);
        const bool offered = co_await http_getConfig::checkServerContainsSpecifiedMachine(model);
        road->notice = molv::tr(offered ? QStringLiteral("UpdateConfigFile") : QStringLiteral("errorConfigModelText"));
        co_return;
    }
    road->form.model = matched;
    road->matchedModel = matched;
    const SnVersion snVersion = co_await read_data::getSnVersion(matched, handle);
    const TbDeviceCreateInput row = serialRow(road->form, snVersion.serialNo, snVersion.version);
    LogUtils::d(QStringLiteral("*** submitAdd *** Start close printer"));
    opened.close();
    if (!stillWanted(reports)) co_return;
    // Named, not a temporary of the co_await: g++ 12 destroys those twice.
    const add_printer::GuardedWrite write = add_printer::insertIntoExistingGroup(row);
    const bool written = co_await writeInExistingGroup(write);
    if (!written) {
        road->notice = molv::tr(QStringLiteral("groupGone"));
        co_return;
    }
    LogsCode::dataBaseLog(3, road->form.model);
    reports.stored();
    road->end = Road::End::finished;
}

// The USB printers the service lists, as (serial number, name); a failure row when it gave no answer.
QCoro::Task<std::vector<std::pair<QString, QString>>> getDeviceSnList(std::shared_ptr<Road> road) {
    std::vector<std::pair<QString, QString>> entries;
    const QString usb = QStringLiteral("usb");
    const Json res = co_await promise::getPrinterList(usb);
    if (res.is_null()) {
        road->failures.append({QString(), molv::tr(QStringLiteral("errorServiceText"))});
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

QCoro::Task<void> addPrinterBySnSteps(std::shared_ptr<Road> road, RoadReports reports, QString sn, QString name,
                                      bool several) {
    LogUtils::d(QStringLiteral("***addPrinterBySn*** printerSn") + sn);
    const Json record = openRecord(road->form, sn);
    const Json res = co_await promise::printerOpen(record);
    if (res.is_null()) {
        LogUtils::d(QStringLiteral("***********addPrinterBySn*********** no res "));
        road->failures.append({sn, molv::tr(QStringLiteral("errorServiceText"))});
        co_return;
    }
    if (!promise::isCodeZero(res)) {
        LogUtils::d(QStringLiteral("***********addPrinterBySn*********** res code is >") + memberText(res, "code"));
        road->failures.append({sn, openFailure(res)});
        co_return;
    }
    const QString handle = memberText(res, "printerid");
    OpenedPrinter opened(handle);

    QString model;
    if (road->showModel && !several) {
        model = road->form.model;
        LogUtils::d(QStringLiteral("***addPrinterBySn*** ONE ShowList ") + model + QStringLiteral(" printerid") +
                    handle);
    } else {
        model = co_await read_data::getDeviceModelTypeInfo(handle);
        LogUtils::d(QStringLiteral("***addPrinterBySn*** read ModelType ") + model + QStringLiteral(" printerid") +
                    handle);
    }
    if (model.isEmpty()) {
        if (!several) road->showModel = true;
        LogUtils::d(QStringLiteral("***addPrinterBySn*** printerModelType is null,then exit. printerid") + handle);
        opened.close();
        road->failures.append({sn, molv::tr(QStringLiteral("读取打印机机型失败"))});
        co_return;
    }
    const QString matched = co_await read_data::getShowVersionTag(model);
    road->showModel = !several && matched.isEmpty();
    if (matched.isEmpty()) {
        LogUtils::d(QStringLiteral("***addPrinterBySn*** Model not found in configALl.printerid") + handle);
        opened.close();
        const bool offered = co_await http_getConfig::checkServerContainsSpecifiedMachine(model);
        if (offered)
            road->failures.append({QStringLiteral("SN:") + sn, molv::tr(QStringLiteral("UpdateConfigFile"))});
        else
            road->failures.append({sn, molv::tr(QStringLiteral("errorConfigModelText"))});
        co_return;
    }
    // Shared with the other printers of the run; this printer's row and log entry use its own name.
    road->form.model = matched;
    road->matchedModel = matched;
    const QString version = co_await read_data::readVersion(matched, handle);
    LogUtils::d(QStringLiteral("***addPrinterBySn*** sn") + sn + QStringLiteral(" Version") + version +
                QStringLiteral(" printerid") + handle);
    const TbDeviceCreateInput row = usbRow(road->form, sn, several ? name : road->form.name, matched, version);
    LogUtils::d(QStringLiteral("***addPrinterBySn*** Start close printer"));
    opened.close();
    if (!stillWanted(reports)) co_return;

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
    if (stored)
        LogsCode::dataBaseLog(3, matched);
    else
        road->failures.append(
            {sn, molv::tr(groupGone ? QStringLiteral("groupGone") : QStringLiteral("addPrinterFailed"))});
    reports.stored();
}

QCoro::Task<void> addPrinterBySn(std::shared_ptr<Road> road, RoadReports reports, QString sn, QString name,
                                 bool several) {
    try {
        co_await addPrinterBySnSteps(road, reports, sn, name, several);
    } catch (const std::exception& e) {
        reportRoadError(QStringLiteral("USB ") + sn, e);
        road->failures.append({sn, molv::tr(QStringLiteral("addPrinterFailed"))});
    }
}

QCoro::Task<void> addUsb(std::shared_ptr<Road> road, RoadReports reports) {
    const std::vector<std::pair<QString, QString>> entries = co_await getDeviceSnList(road);
    const bool several = entries.size() > 1;
    // QCoro tasks start at once: all printers are under way before the first is awaited.
    std::vector<QCoro::Task<void>> tasks;
    tasks.reserve(entries.size());
    for (const auto& [sn, name] : entries) tasks.push_back(addPrinterBySn(road, reports, sn, name, several));
    for (auto& task : tasks) co_await std::move(task);
    road->end = road->failures.isEmpty() ? Road::End::finished : Road::End::failuresReported;
}

QCoro::Task<void> getBroadcastList(std::shared_ptr<Road> road, RoadReports reports) {
    const QString kinds = QStringLiteral("net(label);net(pos)");
    const Json res = co_await promise::getPrinterList(kinds);
    LogUtils::d(QStringLiteral("广播查找打印机 -- > ") + redact::plainText(res));
    LogUtils::d(QStringLiteral("addInfo.model ") + road->form.model);
    reports.busy(false);
    const Json& custom = json_read::member(res, "custom");
    const Json& list = json_read::member(custom, "printerlist");
    if (!list.is_array() || list.empty()) {
        road->notice = molv::tr(QStringLiteral("deviceNotFound"));
        co_return;
    }
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const TbDeviceHandle devices = client->tbDevice();
    bool stored = false;
    for (const BroadcastPrinter& printer : matchingBroadcastPrinters(list, road->form.model)) {
        const TbDeviceCreateInput row = broadcastRow(road->form, printer);
        const TbDeviceWhereInput where = broadcastMatch(printer);
        const std::optional<TbDevice> found = co_await devices.findFirst(where);
        if (!stillWanted(reports)) co_return;
        const GuardedWrite write = found ? updateInExistingGroup(row, found->id) : insertIntoExistingGroup(row);
        const bool written = co_await writeInExistingGroup(write);
        if (!written) {
            // The group went while the run stored its printers: what was stored is shown, the
            // dialog stays open for another group.
            if (stored) reports.stored();
            road->notice = molv::tr(QStringLiteral("groupGone"));
            co_return;
        }
        stored = true;
        LogsCode::dataBaseLog(3, road->form.model);
    }
    reports.stored();
    road->end = Road::End::finished;
}

// The confirm after the checks that need no store: the group check, then the road of the form's
// connection kind.
QCoro::Task<Road> confirmRoad(Road start, RoadReports reports) {
    const auto road = std::make_shared<Road>(std::move(start));
    const std::optional<std::vector<TbGroup>> rows =
        co_await dialog_support::groupRowsOrNothing(QStringLiteral("AddPrinter"));
    if (!rows) {
        road->notice = molv::tr(QStringLiteral("storeReadFailed"));
        co_return *road;
    }
    const QString failed = checkWithGroups(road->form, *rows);
    if (!failed.isEmpty()) {
        road->notice = molv::tr(failed);
        co_return *road;
    }
    reports.busy(true);
    const int kind = road->form.interface;
    try {
        if (kind == kBroadcast)
            co_await getBroadcastList(road, reports);
        else if (kind == kUsb)
            co_await addUsb(road, reports);
        else
            co_await addSerialOrTcp(road, reports);
    } catch (const std::exception& e) {
        const QString name = kind == kBroadcast ? QStringLiteral("Broadcast")
                             : kind == kUsb     ? QStringLiteral("USB")
                                                : QStringLiteral("Serial/Ethernet");
        reportRoadError(name, e);
        // Nothing may look stored that was not: the dialog stays open with the form as it was, and
        // the notice names the printer of the form.
        const QString failed = molv::tr(QStringLiteral("addPrinterFailed"));
        road->notice = road->form.name.isEmpty() ? failed : namedNotice({road->form.name}, failed);
        road->end = Road::End::stays;
    }
    co_return *road;
}

} // namespace

AddPrinterState::AddPrinterState(Callback callback, QObject* parent)
    : QObject(parent), callback_(std::move(callback)), interfaceKinds_(add_printer::interfaceKinds()),
      baudRates_(add_printer::baudRates()), parities_(add_printer::parities()), stopBits_(add_printer::stopBits()),
      flowControls_(add_printer::flowControls()) {}

QCoro::Task<void> AddPrinterState::getGroupList() {
    return groupReads_.run(dialog_support::groupRowsOrNothing(QStringLiteral("AddPrinter")),
                           [this](std::optional<std::vector<TbGroup>> rows) {
                               if (!rows) {
                                   reports_.notice(molv::tr(QStringLiteral("storeReadFailed")), Reports::Kind::failure);
                                   return;
                               }
                               groupItem_ = std::move(*rows);
                               groupChoices_.clear();
                               for (const TbGroup& g : groupItem_)
                                   groupChoices_.append({molv::tr(g.name), QVariant::fromValue<qlonglong>(g.id)});
                               emit choicesChanged();
                           });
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
    emit choicesChanged();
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
    // One confirm at a time, whoever presses.
    if (confirms_.isRunning()) return nothingToDo();
    // Whatever ends the confirm ends the busy phase, so that no overlay stays over the window.
    // The button is drawn only for users with the right; the right is checked here all the same.
    const std::optional<User> user = CurrentUser::row();
    if (!user || user->addDelFlag == 0) {
        reports_.idle();
        reports_.notice(molv::tr(QStringLiteral("noPermission")), Reports::Kind::failure);
        return nothingToDo();
    }
    const QString failed = checkBeforeGroups(form_, showModel_);
    if (!failed.isEmpty()) {
        reports_.idle();
        reports_.notice(molv::tr(failed), Reports::Kind::failure);
        return nothingToDo();
    }
    RoadReports reports{
        confirms_.relay([this](bool on) {
            if (on)
                reports_.busy(molv::tr(QStringLiteral("toastAdding")));
            else
                reports_.idle();
        }),
        confirms_.relay([this] {
            if (callback_) callback_(QString());
        }),
        confirms_.stillCounts(),
    };
    Road start{form_, showModel_, std::nullopt, failures_, QString(), Road::End::stays};
    return confirms_.run(confirmRoad(std::move(start), std::move(reports)), [this](Road road) {
        reports_.idle();
        const bool redraw = road.showModel != showModel_ || (road.matchedModel && *road.matchedModel != form_.model) ||
                            road.failures != failures_;
        showModel_ = road.showModel;
        if (road.matchedModel) form_.model = *road.matchedModel;
        failures_ = std::move(road.failures);
        if (redraw) emit changed();
        if (!road.notice.isEmpty()) reports_.notice(road.notice, Reports::Kind::failure);
        if (road.end == Road::End::finished)
            emit finished();
        else if (road.end == Road::End::failuresReported)
            emit failuresReported();
    });
}

void AddPrinterState::clearFailures() {
    failures_.clear();
    emit changed();
}

} // namespace molv
