#include "app/widgets/add_printer/add_printer.h"

#include "app/authentication/current_user.h"
#include "app/const/error_text.h"
#include "app/databases/logs_code.h"
#include "app/request/http_get_config.h"
#include "app/request/promise.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/console.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/tool/toast.h"
#include "app/widgets/controls/fuzzy_search_widget.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/engine/detach.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/screen_scale.h"
#include "platform/ui/translator.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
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
    const auto code = reply.find("code");
    if (code != reply.end() && code->is_number_integer() && code->get<int>() == 715)
        return error_text::errorCode715(text(reply, "msg"));
    return error_text::errorCode(code == reply.end() ? Json() : *code);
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

SelectWidget* select(const QString& labelKey, QList<SelItem> items, std::function<void(const QVariant&)> onChanged,
                     QWidget* parent) {
    SelectWidgetOptions o;
    o.items = std::move(items);
    o.label = molv::tr(labelKey);
    o.onChanged = std::move(onChanged);
    return new SelectWidget(o, parent);
}

InputWidget* input(const QString& labelKey, std::function<void(const QString&)> onChanged, QWidget* parent) {
    InputWidgetOptions o;
    o.label = molv::tr(labelKey);
    // As wide as the drop-downs above and below it.
    o.width = SelectWidgetOptions{}.width;
    o.onChanged = std::move(onChanged);
    return new InputWidget(o, parent);
}

QVariant optionalValue(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

} // namespace

AddPrinter::AddPrinter(Callback callback, QWidget* parent)
    : QWidget(parent), callback_(std::move(callback)), interfaceKinds_(add_printer::interfaceKinds()),
      baudRates_(add_printer::baudRates()), parities_(add_printer::parities()), stopBits_(add_printer::stopBits()),
      flowControls_(add_printer::flowControls()) {
    buildScreen();
    rebuild();
    detach(getGroupList());
    getJsonData();
}

AddPrinter::~AddPrinter() = default;

QPointer<AddPrinter> AddPrinter::open(QWidget* context, Callback callback, ResultHandler onResult) {
    auto* dialog = new AddPrinter(std::move(callback));
    dialog->setResultHandler(std::move(onResult));
    QPointer<AddPrinter> shown(dialog);
    if (!dialog_support::show(context, dialog)) return nullptr;
    // The navigator's barrier holds the dialog; its presses outside reach this filter first.
    if (QWidget* barrier = dialog->parentWidget()) barrier->installEventFilter(dialog);
    return shown;
}

bool AddPrinter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!geometry().contains(press->position().toPoint())) back();
    }
    return QWidget::eventFilter(watched, event);
}

void AddPrinter::buildScreen() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The rows above the port panel are indented as far as the panel's own rows, so that every
    // label and every box of the dialog stands in one column.
    auto* top = new QVBoxLayout;
    column->addLayout(top);

    groupSelect_ = select(
        QStringLiteral("grouping"), {}, [this](const QVariant& v) { chooseGroup(v.toLongLong()); }, body);
    top->addWidget(groupSelect_);
    nameInput_ = input(
        QStringLiteral("name"), [this](const QString& t) { form_.name = t; }, body);
    top->addWidget(nameInput_);
    modelPicker_ = new FuzzySearchWidget(
        {}, [this](const QString& m) { form_.model = m; }, 210, 130, 35, body);
    top->addWidget(modelPicker_);

    auto* port = new QWidget;
    auto* portColumn = new QVBoxLayout(port);
    portColumn->setContentsMargins(0, 0, 0, 0);
    kindSelect_ = select(QStringLiteral("portType"), interfaceKinds_, {}, port);
    kindSelect_->setDisabled(true);
    portColumn->addWidget(kindSelect_);

    usbPanel_ = new QLabel(molv::tr(QStringLiteral("autoIdentify")), port);
    portColumn->addWidget(usbPanel_);

    comPanel_ = new QWidget(port);
    auto* comColumn = new QVBoxLayout(comPanel_);
    comColumn->setContentsMargins(0, 0, 0, 0);
    // A drop-down shows the value it is given: each choice goes into the form and is drawn again.
    const auto onChoice = [this](std::function<void(const QVariant&)> store) {
        return [this, store = std::move(store)](const QVariant& v) {
            store(v);
            rebuild();
        };
    };
    comSelects_ = {
        select(QStringLiteral("portNumber"), {},
               onChoice([this](const QVariant& v) { form_.serialNumber = v.toString(); }), comPanel_),
        select(QStringLiteral("baudRate"), baudRates_,
               onChoice([this](const QVariant& v) { form_.baudRate = v.toInt(); }), comPanel_),
        select(QStringLiteral("parityCheck"), parities_,
               onChoice([this](const QVariant& v) { form_.parityCheck = v.toString(); }), comPanel_),
        select(QStringLiteral("stopBit"), stopBits_,
               onChoice([this](const QVariant& v) { form_.stopBit = v.toString(); }), comPanel_),
        select(QStringLiteral("flowControl"), flowControls_,
               onChoice([this](const QVariant& v) { form_.control = v.toString(); }), comPanel_),
    };
    for (SelectWidget* s : comSelects_) comColumn->addWidget(s);
    portColumn->addWidget(comPanel_);

    tcpPanel_ = new QWidget(port);
    auto* tcpColumn = new QVBoxLayout(tcpPanel_);
    tcpColumn->setContentsMargins(0, 0, 0, 0);
    ipInput_ = input(
        QStringLiteral("ipAddress"), [this](const QString& t) { form_.ip = t; }, tcpPanel_);
    portInput_ = input(
        QStringLiteral("port"), [this](const QString& t) { form_.port = t; }, tcpPanel_);
    tcpColumn->addWidget(ipInput_);
    tcpColumn->addWidget(portInput_);
    portColumn->addWidget(tcpPanel_);
    portColumn->addStretch(1);

    // A maximum alone lets the scroll area shrink to its own small hint.
    portScroll_ = new QScrollArea;
    portScroll_->setWidgetResizable(true);
    portScroll_->setFrameShape(QFrame::NoFrame);
    portScroll_->setWidget(port);
    // The rows stand on the panel's own ground (the scroll area would paint its grey).
    port->setAutoFillBackground(false);
    portScroll_->viewport()->setAutoFillBackground(false);
    portScroll_->setFixedHeight(qRound(sh(400)));
    auto* panel = new Panel(molv::tr(QStringLiteral("portInfo")), portScroll_, false, body);
    column->addWidget(panel);
    const QMargins inset = panel->layout()->contentsMargins();
    top->setContentsMargins(inset.left(), 0, inset.right(), 0);

    QList<QLabel*> labels{groupSelect_->labelBox(), nameInput_->labelBox(), modelPicker_->labelBox(),
                          kindSelect_->labelBox(),  ipInput_->labelBox(),   portInput_->labelBox()};
    for (SelectWidget* s : comSelects_) labels.append(s->labelBox());
    dialog_support::shareLabelWidth(labels);

    confirm_ = dialog_support::dialogButton(QStringLiteral("confirm"), [this] { detach(submitAdd()); });
    cancel_ = dialog_support::dialogButton(QStringLiteral("dialogCancel"), [this] { back(); });
    WidgetDialogOptions o;
    o.child = body;
    o.buttons = {confirm_, cancel_};
    o.hasButtons = true;
    o.width = 0.45;
    o.onBack = [this] { back(); };
    frame_ = new WidgetDialog(o, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
}

void AddPrinter::rebuild() {
    groupSelect_->setItems(groupChoices_);
    groupSelect_->setValue(QVariant::fromValue<qlonglong>(form_.groupId));
    nameInput_->setVisible(form_.interface != kBroadcast);
    nameInput_->setValue(form_.name);
    modelPicker_->setItems(modelChoices_);
    modelPicker_->setVisible(showModel_);
    kindSelect_->setValue(form_.interface);
    usbPanel_->setVisible(form_.interface == kUsb);
    comPanel_->setVisible(form_.interface == kCom);
    tcpPanel_->setVisible(form_.interface == kEthernet);
    comSelects_[0]->setItems(serialPorts_);
    comSelects_[0]->setValue(optionalValue(form_.serialNumber));
    comSelects_[1]->setValue(form_.baudRate);
    comSelects_[2]->setValue(optionalValue(form_.parityCheck));
    comSelects_[3]->setValue(optionalValue(form_.stopBit));
    comSelects_[4]->setValue(optionalValue(form_.control));
    ipInput_->setValue(form_.ip.value_or(QString()));
    portInput_->setValue(form_.port.value_or(QString()));
}

QCoro::Task<void> AddPrinter::getGroupList() {
    QPointer<AddPrinter> self(this);
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const TbGroupHandle groups = client->tbGroup();
    std::vector<TbGroup> rows = co_await groups.findMany();
    if (!self) co_return;
    groupItem_ = std::move(rows);
    groupChoices_.clear();
    for (const TbGroup& g : groupItem_) groupChoices_.append({molv::tr(g.name), QVariant::fromValue<qlonglong>(g.id)});
    rebuild();
}

void AddPrinter::getJsonData() {
    try {
        modelChoices_ = add_printer::modelChoices(DataConverter::instance().jsonData());
    } catch (const ConfigDocumentError& e) {
        LogUtils::d(QStringLiteral("AddPrinter: the model configuration cannot be read: ") +
                    QString::fromUtf8(e.what()));
        modelChoices_.clear();
    }
    serialPorts_.clear();
    if (const auto ports = ServiceRegistry::get<SerialPortService>())
        for (const QString& name : ports->portNames()) serialPorts_.append({name, name});
    rebuild();
}

void AddPrinter::chooseGroup(std::int64_t id) {
    const auto group =
        std::find_if(groupItem_.begin(), groupItem_.end(), [id](const TbGroup& g) { return g.id == id; });
    if (group == groupItem_.end()) return;
    showModel_ = applyGroup(form_, *group);
    LogUtils::d(QStringLiteral("addInfo.portType") + QString::number(form_.interface));
    LogUtils::d(showModel_ ? QStringLiteral("showModelType=true") : QStringLiteral("showModelType=false"));
    rebuild();
}

void AddPrinter::setBusy(bool busy) {
    busy_ = busy;
    confirm_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    frame_->closeIcon()->setEnabled(!busy);
}

QCoro::Task<void> AddPrinter::submitAdd() {
    if (busy_ || closed_) co_return;
    QPointer<AddPrinter> self(this);
    setBusy(true);
    std::exception_ptr error;
    try {
        co_await runSubmit();
    } catch (...) {
        error = std::current_exception();
    }
    // Whatever ended the road, the overlay must not stay over the window.
    OverlayHost::dismissLoading();
    if (self) self->setBusy(false);
    if (error) std::rethrow_exception(error);
}

QCoro::Task<void> AddPrinter::runSubmit() {
    QPointer<AddPrinter> self(this);
    // The button is drawn only for users with the right; the right is checked here all the same.
    const std::optional<User> user = CurrentUser::row();
    if (!user || user->addDelFlag == 0) {
        showToast(molv::tr(QStringLiteral("noPermission")));
        co_return;
    }
    QString failed = checkBeforeGroups(form_, showModel_);
    if (failed.isEmpty()) {
        const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
        const TbGroupHandle groups = client->tbGroup();
        const std::vector<TbGroup> rows = co_await groups.findMany();
        if (!self) co_return;
        failed = checkWithGroups(form_, rows);
    }
    if (!failed.isEmpty()) {
        showToast(molv::tr(failed));
        co_return;
    }
    OverlayHost::showLoading(molv::tr(QStringLiteral("toastAdding")));
    const int kind = form_.interface;
    if (kind == kBroadcast) {
        // Its errors reach the error hook through the caller.
        co_await getBroadcastList();
        co_return;
    }
    try {
        if (kind == kUsb)
            co_await addUsb();
        else
            co_await addSerialOrTcp();
    } catch (const std::exception& e) {
        reportRoadError(kind == kUsb ? QStringLiteral("USB") : QStringLiteral("Serial/Ethernet"), e);
    }
}

QCoro::Task<void> AddPrinter::addSerialOrTcp() {
    QPointer<AddPrinter> self(this);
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
        rebuild();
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
        rebuild();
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
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const TbDeviceHandle devices = client->tbDevice();
    co_await devices.create(row);
    if (!self) co_return;
    LogsCode::dataBaseLog(3, form_.model);
    if (callback_) callback_(QString());
    OverlayHost::dismissLoading();
    close();
}

QCoro::Task<std::vector<std::pair<QString, QString>>> AddPrinter::getDeviceSnList() {
    QPointer<AddPrinter> self(this);
    std::vector<std::pair<QString, QString>> entries;
    const QString usb = QStringLiteral("usb");
    const Json res = co_await promise::getPrinterList(usb);
    if (!self) co_return entries;
    if (res.is_null()) {
        failures_.append({QString(), molv::tr(QStringLiteral("errorServiceText"))});
        co_return entries;
    }
    const Json custom = res.value("custom", Json());
    const Json list = custom.is_object() ? custom.value("printerlist", Json()) : Json();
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

QCoro::Task<void> AddPrinter::addUsb() {
    QPointer<AddPrinter> self(this);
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

void AddPrinter::finishUsbRun() {
    if (failures_.isEmpty()) {
        close();
        return;
    }
    showAddCustomDialog();
}

void AddPrinter::showAddCustomDialog() {
    QPointer<AddPrinter> self(this);
    showCustomDialog(this, new InfoList(failures_), [self] {
        if (!self) return;
        self->failures_.clear();
        self->rebuild();
    });
}

QCoro::Task<void> AddPrinter::addPrinterBySn(QString sn, QString name, bool several) {
    QPointer<AddPrinter> self(this);
    try {
        co_await addPrinterBySnSteps(sn, name, several);
    } catch (const std::exception& e) {
        reportRoadError(QStringLiteral("USB ") + sn, e);
        if (self) self->failures_.append({sn, molv::tr(QStringLiteral("addPrinterFailed"))});
    }
}

QCoro::Task<void> AddPrinter::addPrinterBySnSteps(QString sn, QString name, bool several) {
    QPointer<AddPrinter> self(this);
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
        rebuild();
        failures_.append({sn, molv::tr(QStringLiteral("读取打印机机型失败"))});
        co_return;
    }
    const QString matched = co_await read_data::getShowVersionTag(model);
    if (!self) co_return;
    showModel_ = !several && matched.isEmpty();
    if (matched.isEmpty()) {
        LogUtils::d(QStringLiteral("***addPrinterBySn*** Model not found in configALl.printerid") + handle);
        opened.close();
        rebuild();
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

    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const TbDeviceHandle devices = client->tbDevice();
    bool stored = false;
    try {
        co_await devices.create(row);
        stored = true;
        LogUtils::d(QStringLiteral("********addPrinterBySn******** first Update DB suc,printid") + handle);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("********addPrinterBySn******** first Start Update DB err :") +
                    QString::fromUtf8(e.what()) + QStringLiteral(" printid") + handle);
    }
    if (!stored) {
        try {
            co_await devices.create(row);
            stored = true;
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
        failures_.append({sn, molv::tr(QStringLiteral("addPrinterFailed"))});
    if (callback_) callback_(QString());
}

QCoro::Task<void> AddPrinter::getBroadcastList() {
    QPointer<AddPrinter> self(this);
    const QString kinds = QStringLiteral("net(label);net(pos)");
    const Json res = co_await promise::getPrinterList(kinds);
    if (!self) co_return;
    LogUtils::d(QStringLiteral("广播查找打印机 -- > ") + redact::plainText(res));
    LogUtils::d(QStringLiteral("addInfo.model ") + form_.model);
    OverlayHost::dismissLoading();
    const Json custom = res.is_object() ? res.value("custom", Json()) : Json();
    const Json list = custom.is_object() ? custom.value("printerlist", Json()) : Json();
    if (!list.is_array() || list.empty()) {
        showToast(molv::tr(QStringLiteral("deviceNotFound")));
        co_return;
    }
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const TbDeviceHandle devices = client->tbDevice();
    for (const BroadcastPrinter& printer : matchingBroadcastPrinters(list, form_.model)) {
        const TbDeviceCreateInput row = broadcastRow(form_, printer);
        const TbDeviceWhereInput where = broadcastMatch(printer);
        const std::optional<TbDevice> found = co_await devices.findFirst(where);
        if (!self) co_return;
        if (found) {
            const TbDeviceUpdateInput change = broadcastUpdate(row);
            const TbDeviceWhereUniqueInput which{found->id};
            co_await devices.update(change, which);
        } else {
            co_await devices.create(row);
        }
        if (!self) co_return;
        LogsCode::dataBaseLog(3, form_.model);
    }
    if (callback_) callback_(QString());
    close();
}

void AddPrinter::back() {
    if (busy_) return;
    close();
}

void AddPrinter::close() {
    if (closed_) return;
    closed_ = true;
    const AddPrinterInfo result = form_;
    const ResultHandler onResult = onResult_;
    dialog_support::close(this);
    if (onResult) onResult(result);
}

} // namespace molv
