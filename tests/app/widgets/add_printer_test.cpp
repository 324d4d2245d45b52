// The add-printer dialog against the device-service simulator, the update-service stand-in and a
// migrated SQLite store: its roads, what they store, and that every printer opened is closed again.
#include "app/widgets/add_printer/add_printer.h"

#include "app/authentication/current_user.h"
#include "app/const/constant.h"
#include "app/databases/global_db.h"
#include "app/request/http_client.h"
#include "app/request/http_get_config.h"
#include "app/tool/assets.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_config_lookup.h"
#include "app/tool/log_utils.h"
#include "app/tool/toast.h"
#include "app/widgets/controls/fuzzy_search_widget.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/screen_scale.h"
#include "platform/ui/translator.h"
#include "platform/update_service/update_service.h"
#include "tests/app/app_test_env.h"
#include "tests/app/widgets/dialog_store_fixture.h"
#include "tests/app/widgets/row_geometry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// Must equal the data parameter of a model read exactly, because modelReads() counts by comparing
// the whole text.
const char* const kModelQuery = "1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a 00 04 00 20";

// Only the name differs between entries, so a test that tells models apart does so by name alone.
Json modelEntry(const std::string& name) {
    return Json{{"ModelName", name},
                {"PrinterInfoConfig",
                 {{"PrinterVersion",
                   {{"KeyID", 0},
                    {"KeyType", 1},
                    {"KeyLength", 0},
                    {"ValID", "fw_version"},
                    {"IsEnable", true},
                    {"FunctionType", 2}}}}}};
}

// The local configuration knows these models; no model map entry.
class LocalModels : public ModelConfigLookup {
public:
    // The order counts: a picker without a search text lists KL-420, KP-80 and KL-610 as rows 0, 1
    // and 2, and tests choose by row number.
    Json config{{"ModelList", Json::array({modelEntry("KL-420"), modelEntry("KP-80"), modelEntry("KL-610")})}};
    // Hands out a copy, so a caller that changes its document leaves config as it is. The
    // parentheses matter, since braces around a Json value can wrap it in a one-element array.
    QCoro::Task<Json> mergedConfig() override { co_return Json(config); }
    QCoro::Task<QString> commonConfigName(QString) override { co_return QString(); }
};

class FakeSerialPorts : public SerialPortService {
public:
    // Tests pick a port by its place in this list, so index 1 has to stay COM3.
    QStringList portNames() const override { return {QStringLiteral("COM1"), QStringLiteral("COM3")}; }
};

// Derives the serial number and firmware from the id, so "c1" is expected in the store as SN-c1
// and FW-c1. An empty model stands for a printer whose model cannot be read.
sim::Printer usbPrinter(const std::string& id, const std::string& model, const std::string& name = {}) {
    sim::Printer p;
    p.id = id;
    p.kind = sim::PrinterKind::Usb;
    p.sn = "SN-" + id;
    p.name = name;
    p.model = model;
    p.firmware = "FW-" + id;
    return p;
}

// Passes the model as the name too, so a row named after the service's printer name reads the same
// as its model.
sim::Printer netPrinter(const std::string& id, const std::string& model, const std::string& ip, int port) {
    sim::Printer p = usbPrinter(id, model, model);
    p.kind = sim::PrinterKind::NetLabel;
    p.ip = ip;
    p.port = port;
    return p;
}

// A test adds its groups and printers first, then opens the dialog, drives its controls and calls
// confirm(). The outcome is read from four places: the rows in the store, the collected toasts and
// callbacks, the dialog's own state and the requests the simulator logged. The services and
// handlers are process-wide, so the constructor installs them and the destructor puts them back.
class AddPrinterTest : public ::testing::Test {
protected:
    // A failed EXPECT_TRUE here does not stop the set-up. The ASSERT macros cannot be used because
    // they return from the function, which a constructor forbids.
    AddPrinterTest() {
        test::setUpAppTest();
        auto& s = Settings::instance();
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        for (const char* name : {http_getConfig::kListSendTimeout, http_getConfig::kListReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        EXPECT_TRUE(updates.start());
        s.setUpdateServiceBase(QString::fromStdString(updates.baseUrl()));
        // The lookup is held by address, which is why the destructor sets it to nullptr while
        // models still exists.
        setModelConfigLookup(&models);
        DataConverter::instance().setCache(models.config);
        ServiceRegistry::set<SerialPortService>(std::make_shared<FakeSerialPorts>());
        setToastHandler([this](const QString& t) { toasts << t; });
        setErrorHandler([this](const QString& m) { errors << m; });
        Constant::globalNavKey().attach(&navigator);
        navigator.resize(1280, 720);
        EXPECT_TRUE(store.open(dir.path(), PrismaProvider::sqlite));
        CurrentUser::set(User{1, QStringLiteral("admin"), QString(), QString(), 0, 1, 1, QStringLiteral("1")});
    }
    ~AddPrinterTest() override {
        // The dialog goes first, while the navigator, handlers, database and services it may still
        // use are in place. Leaving it to member destruction would let it outlive all the resets
        // below.
        dialog.reset();
        test::operationLog();
        // Makes an unexpected error message fail every test here, including those that provoke a
        // failure on purpose: such a failure has to show in the dialog and not in the error hook.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        GlobalDB::instance().resetForTests();
        assets::setRootForTests({});
        sim.stop();
        updates.stop();
        OverlayHost::dismissLoading();
        setToastHandler({});
        setErrorHandler({});
        setModelConfigLookup(nullptr);
        DataConverter::instance().resetForTests();
        ServiceRegistry::set<SerialPortService>(nullptr);
        CurrentUser::clearForTests();
        // The simulator's port is gone by now, and the settings object is shared with the tests
        // that follow.
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), 19999);
        LogUtils::resetForTests();
    }

    // Call it before anything that talks to the device service, since the port is known only once
    // start() has returned. A test that never calls it leaves the simulator stopped.
    void startSim(std::vector<sim::Printer> printers) {
        for (auto& p : printers) sim.addPrinter(std::move(p));
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    }
    AddPrinter& openDialog() {
        // On a second call the new dialog is built before the old one is destroyed, and a
        // reference from the earlier call then dangles. Loops therefore take a fresh reference in
        // each round.
        dialog = std::make_unique<AddPrinter>([this](const QString& text) { callbacks << text; });
        dialog->show();
        // Waits until the group list is loaded. A group has to be in the store before this call to
        // be offered, so tests call addGroup() first.
        test::await(dialog->getGroupList());
        return *dialog;
    }
    // Runs the submit directly, without a button click, and returns when its task has ended. Close
    // requests may still be under way then, which expectAllClosed() allows for.
    void confirm() { test::await(dialog->submitAdd()); }
    void closeResultDialog() {
        auto* alert = qobject_cast<AlertToast*>(navigator.topDialog());
        // ASSERT_TRUE leaves only this helper, so the test body carries on after a failure here.
        ASSERT_TRUE(alert);
        alert->closeButton()->click();
    }
    int count(const std::string& funcname) const { return static_cast<int>(sim.requests(funcname).size()); }
    int modelReads() const {
        int n = 0;
        // Other commands can go through the same service function, so the data text decides
        // whether a request counts as a model read.
        for (const auto& r : sim.requests("WriteAndReadData_Value_Key")) n += r.params.value("data", "") == kModelQuery;
        return n;
    }
    // Every printer the dialog opened is closed again (nobody waits for the close requests, so they
    // are given the event loop until they have arrived).
    void expectAllClosed() {
        // An empty handle means the printer is not open. The wait ends as soon as all handles are
        // empty and gives up after 10000 ms.
        auto allClosed = [this] {
            for (const std::string& id : sim.printerIds())
                if (!sim.handleOf(id).empty()) return false;
            return true;
        };
        (void)QTest::qWaitFor(allClosed, 10000);
        for (const std::string& id : sim.printerIds()) EXPECT_EQ(sim.handleOf(id), "") << id << " is still open";
    }

    // The dialog is declared after the navigator, store and simulator, and dir comes before store,
    // so reverse destruction removes users before what they use.
    test::ProgramDir dir;
    test::DialogStore store;
    LocalModels models;
    sim::DeviceSimulator sim;
    sim::UpdateService updates;
    Navigator navigator;
    std::unique_ptr<AddPrinter> dialog;
    QStringList toasts, errors, callbacks;
};

// Runs without the simulator: the choices come from the store, the fake ports and the local
// models, which explains the counts 1, 2 and 3.
TEST_F(AddPrinterTest, NewDialogStartsOnUsbAndGroupOne) {
    AddPrinter& d = openDialog();
    EXPECT_EQ(d.form(), AddPrinterInfo{});
    EXPECT_FALSE(d.showModel());
    EXPECT_FALSE(d.modelPicker()->isVisibleTo(&d));
    EXPECT_TRUE(d.usbPanel()->isVisibleTo(&d));
    EXPECT_EQ(d.kindSelect()->shownText(), QStringLiteral("USB"));
    EXPECT_EQ(d.comSelects()[1]->shownText(), QString()) << "baud rate 0 is none of the choices";
    ASSERT_EQ(d.groupChoices().size(), 1);
    EXPECT_EQ(d.groupChoices()[0].label, molv::tr(QStringLiteral("defaultGroupName")));
    EXPECT_EQ(d.serialPorts().size(), 2);
    EXPECT_EQ(d.modelChoices().size(), 3);
}

// An empty printer list is no failure on the USB road: the dialog closes, but without the callback
// that a broadcast without a match does make.
TEST_F(AddPrinterTest, UsbWithNoPrinterClosesWithoutCallback) {
    startSim({});
    openDialog();
    confirm();
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_TRUE(store.devices().empty());
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_FALSE(OverlayHost::isLoadingShown());
}

// Walks through both answers to an unreadable model: first the failure row and the picker, then a
// retry with the model chosen by hand.
TEST_F(AddPrinterTest, UsbUnreadableModelShowsPickerAndNextConfirmUsesTheChosenModel) {
    startSim({usbPrinter("u1", "")});
    AddPrinter& d = openDialog();
    confirm();
    ASSERT_EQ(d.failures().size(), 1);
    EXPECT_EQ(d.failures()[0], (InfoItem{QStringLiteral("SN-u1"), molv::tr(QStringLiteral("读取打印机机型失败"))}));
    EXPECT_FALSE(d.isClosed());
    EXPECT_TRUE(d.showModel());
    EXPECT_TRUE(d.modelPicker()->isVisibleTo(&d));
    // The count covers the result dialog alone, because the add-printer dialog was opened with
    // show() and is not on the navigator.
    EXPECT_EQ(navigator.dialogCount(), 1) << "the result dialog lists the failure";
    expectAllClosed();
    EXPECT_TRUE(callbacks.isEmpty());

    closeResultDialog();
    EXPECT_TRUE(d.failures().isEmpty());
    // Empties the list so that the exact comparison below sees only the toast of the next confirm,
    // which is refused because the picker is shown and no model is chosen.
    toasts.clear();
    confirm();
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("errorModelText"))});

    d.modelPicker()->toggleDropdown();
    // The search ignores case, and "kl-4" fits KL-420 but neither KP-80 nor KL-610, so row 0 is
    // certain.
    d.modelPicker()->setSearchText(QStringLiteral("kl-4"));
    d.modelPicker()->chooseRow(0);
    ASSERT_EQ(d.form().model, QStringLiteral("KL-420"));
    // The first confirm has already sent model reads, so only the difference from here on says
    // anything about the second.
    const int readsBefore = modelReads();
    confirm();
    EXPECT_EQ(modelReads(), readsBefore) << "the chosen model is used, none is read";
    const auto rows = store.devices();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].model, QStringLiteral("KL-420"));
    EXPECT_EQ(rows[0].sn, QStringLiteral("SN-u1"));
    EXPECT_EQ(rows[0].version, QStringLiteral("FW-u1"));
    // A stored printer calls back with an empty text, so the expected list has one element and is
    // not empty.
    EXPECT_EQ(callbacks, QStringList{QString()});
    EXPECT_TRUE(d.isClosed());
    expectAllClosed();
}

// Starts with one printer in order to get a chosen model into the form, then attaches two more and
// shows that the choice no longer counts.
TEST_F(AddPrinterTest, UsbSeveralPrintersReadTheirModelsAndUseTheServiceNames) {
    sim::Printer first = usbPrinter("u1", "");
    sim::Printer second = usbPrinter("u2", "KP-80", "Kitchen");
    // Detached printers are known to the simulator but not listed, so the first confirm meets u1
    // alone and takes the single-printer path.
    second.attached = false;
    sim::Printer third = usbPrinter("u3", "KL-420");
    third.attached = false;
    startSim({first, second, third});
    AddPrinter& d = openDialog();
    confirm(); // one printer, model unreadable: the picker comes
    ASSERT_TRUE(d.showModel());
    closeResultDialog();
    d.modelPicker()->toggleDropdown();
    d.modelPicker()->chooseRow(1); // KP-80, to be ignored
    sim.updatePrinter("u2", [](sim::Printer& p) { p.attached = true; });
    sim.updatePrinter("u3", [](sim::Printer& p) { p.attached = true; });
    const int readsBefore = modelReads();

    confirm();
    EXPECT_EQ(modelReads() - readsBefore, 3) << "with several printers every model is read";
    std::map<QString, TbDevice> bySn;
    // Keyed by serial number, so the checks don't depend on the order in which the rows were
    // stored.
    for (const TbDevice& row : store.devices()) bySn[*row.sn] = row;
    ASSERT_EQ(bySn.size(), 2u);
    EXPECT_EQ(bySn[QStringLiteral("SN-u2")].name, QStringLiteral("Kitchen"));
    EXPECT_EQ(bySn[QStringLiteral("SN-u2")].model, QStringLiteral("KP-80"));
    EXPECT_EQ(bySn[QStringLiteral("SN-u3")].name, QString()) << "no service name gives an empty name";
    EXPECT_EQ(bySn[QStringLiteral("SN-u3")].model, QStringLiteral("KL-420"));
    // One callback for each of the two stored printers; u1, whose model cannot be read, adds none.
    EXPECT_EQ(callbacks.size(), 2);
    const QStringList logged = test::operationLog();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged.join(u'|').contains(QStringLiteral("KP-80"))) << "each entry names its own model";
    EXPECT_TRUE(logged.join(u'|').contains(QStringLiteral("KL-420")));
    ASSERT_EQ(d.failures().size(), 1) << "the unreadable printer still fails";
    EXPECT_FALSE(d.showModel()) << "several printers always clear the picker flag";
    expectAllClosed();
}

// Here the printer opens and its model is readable, so the only step that can fail is writing the
// row.
TEST_F(AddPrinterTest, UsbRowThatCannotBeStoredBecomesAFailureRow) {
    startSim({usbPrinter("u1", "KL-420")});
    AddPrinter& d = openDialog();
    // The table is dropped after the dialog has opened, so that loading the dialog is not affected
    // and the failure falls in the submit.
    test::await(store.client().executeRaw(QStringLiteral(R"(DROP TABLE "tb_device")")));
    confirm();
    ASSERT_EQ(d.failures().size(), 1);
    EXPECT_EQ(d.failures()[0].sn, QStringLiteral("SN-u1"));
    EXPECT_FALSE(d.isClosed()) << "a failed add does not close as if it had worked";
    // A failed write still calls back once, unlike an unreadable model, which does not call back
    // at all.
    EXPECT_EQ(callbacks.size(), 1);
    EXPECT_TRUE(test::operationLog().isEmpty()) << "nothing stored, nothing logged";
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    expectAllClosed();
}

// Adds the same printer on the same port twice and expects two rows, so a serial add does not look
// for an existing device.
TEST_F(AddPrinterTest, SerialTwiceStoresTwoRowsWithoutFlowControl) {
    sim::Printer com = usbPrinter("c1", "KL-420");
    com.kind = sim::PrinterKind::Com;
    com.serialPort = "COM3";
    startSim({com});
    const TbGroup group = store.addGroup(QStringLiteral("serial"), add_printer::kCom);
    for (int round = 0; round < 2; ++round) {
        AddPrinter& d = openDialog();
        d.chooseGroup(group.id);
        EXPECT_TRUE(d.comPanel()->isVisibleTo(&d));
        // Without a port the confirm stops at a toast. takeLast() removes that toast, so the next
        // round checks its own.
        confirm();
        EXPECT_EQ(toasts.takeLast(), molv::tr(QStringLiteral("setPortError")));
        d.comSelects()[0]->choose(1); // COM3
        d.comSelects()[4]->choose(2); // XON/XOFF
        // The boxes show what was chosen.
        EXPECT_EQ(d.comSelects()[0]->shownText(), QStringLiteral("COM3"));
        EXPECT_EQ(d.comSelects()[4]->shownText(), QStringLiteral("XON/XOFF"));
        QTest::keyClicks(d.nameInput()->field(), QStringLiteral("Till %1").arg(round));
        confirm();
        EXPECT_TRUE(d.isClosed());
    }
    const auto rows = store.devices();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, QStringLiteral("Till 1"));
    EXPECT_EQ(rows[1].serialNumber, QStringLiteral("COM3"));
    // The test sets only the port and the flow control, so baud rate, parity and stop bit must be
    // filled in without a choice by the user.
    EXPECT_EQ(rows[1].baudRate, 115200);
    EXPECT_EQ(rows[1].parityCheck, QStringLiteral("n"));
    EXPECT_EQ(rows[1].stopBit, QStringLiteral("1"));
    EXPECT_EQ(rows[1].version, QStringLiteral("FW-c1"));
    // XON/XOFF from the fifth box reaches the service as "x" in the open request.
    EXPECT_EQ(sim.requests("PrinterOpen").back().params["control"], "x");
    EXPECT_EQ(callbacks.size(), 2);
    EXPECT_EQ(test::operationLog().filter(QStringLiteral("KL-420")).size(), 2);
    expectAllClosed();
}

// Tells an address never touched from one typed and deleted again: the first is refused before any
// request, the second goes to the service as an empty text.
TEST_F(AddPrinterTest, EthernetAddressTypedAndEmptiedIsHandedOnEmpty) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("lan"), add_printer::kEthernet);
    AddPrinter& d = openDialog();
    d.chooseGroup(group.id);
    EXPECT_EQ(d.portInput()->text(), QStringLiteral("9100"));
    confirm();
    EXPECT_EQ(toasts.takeLast(), molv::tr(QStringLiteral("errorIpPort"))) << "an untouched address is absent";

    // One character typed and removed leaves the field looking as before, but the form now holds
    // an empty address instead of none.
    QTest::keyClicks(d.ipInput()->field(), QStringLiteral("1"));
    QTest::keyClick(d.ipInput()->field(), Qt::Key_Backspace);
    confirm();
    // Exactly one open request proves that the earlier confirm, with the absent address, sent
    // nothing.
    ASSERT_EQ(count("PrinterOpen"), 1);
    EXPECT_EQ(sim.requests("PrinterOpen")[0].params["ip"], "");
    EXPECT_FALSE(d.isClosed());
    EXPECT_FALSE(toasts.isEmpty());
    EXPECT_FALSE(OverlayHost::isLoadingShown());
}

// Neither model is known locally. KL-999 is offered by the update service and KL-998 by nobody,
// which leads to two different toasts but the same end: picker shown, nothing stored.
TEST_F(AddPrinterTest, ModelOfferedOnlyByTheUpdateServiceStoresNothing) {
    updates.addDocument("KL-999", sim::UpdateService::toDocument({{"ModelList", Json::array({modelEntry("KL-999")})}}));
    startSim({netPrinter("n1", "KL-999", "10.0.0.5", 9100), netPrinter("n2", "KL-998", "10.0.0.6", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("lan"), add_printer::kEthernet);
    for (const char* ip : {"10.0.0.5", "10.0.0.6"}) {
        AddPrinter& d = openDialog();
        d.chooseGroup(group.id);
        QTest::keyClicks(d.ipInput()->field(), QString::fromLatin1(ip));
        confirm();
        EXPECT_FALSE(d.isClosed());
        EXPECT_TRUE(d.showModel()) << "a model missing locally shows the picker";
    }
    EXPECT_EQ(toasts, (QStringList{molv::tr(QStringLiteral("UpdateConfigFile")),
                                   molv::tr(QStringLiteral("errorConfigModelText"))}));
    EXPECT_TRUE(store.devices().empty());
    expectAllClosed();
}

// The stored row shares model, address and port with n1. It must be updated in place, while n2, of
// another model, must not get a row.
TEST_F(AddPrinterTest, BroadcastUpdatesTheMatchingRowAndOpensNothing) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100), netPrinter("n2", "KL-420", "10.0.0.6", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    TbDeviceCreateInput old;
    old.groupId = 1;
    old.name = QStringLiteral("old");
    old.model = QStringLiteral("KL-610");
    old.interface = 2;
    old.ip = QStringLiteral("10.0.0.5");
    old.port = QStringLiteral("9100");
    // A value the broadcast does not supply. Finding it again afterwards shows that the old row
    // was changed and not replaced by a new one.
    old.lpt = QStringLiteral("kept");
    test::await(store.client().tbDevice().create(old));

    AddPrinter& d = openDialog();
    d.chooseGroup(group.id);
    // Choosing a broadcast group shows the picker at once, without a failed model read before it.
    EXPECT_TRUE(d.showModel());
    EXPECT_FALSE(d.nameInput()->isVisibleTo(&d));
    d.modelPicker()->toggleDropdown();
    d.modelPicker()->setSearchText(QStringLiteral("610"));
    d.modelPicker()->chooseRow(0);
    confirm();

    const auto rows = store.devices();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QStringLiteral("KL-610"));
    EXPECT_EQ(rows[0].interface, add_printer::kBroadcast);
    EXPECT_EQ(rows[0].groupId, group.id);
    EXPECT_EQ(rows[0].sn, QStringLiteral("SN-n1"));
    EXPECT_EQ(rows[0].lpt, QStringLiteral("kept"));
    // The serial number reaches the row without any printer being opened, so it has to come from
    // the printer list.
    EXPECT_EQ(count("PrinterOpen"), 0);
    EXPECT_EQ(callbacks.size(), 1);
    EXPECT_TRUE(d.isClosed());
}

// n1 has a name, so an empty choice cannot match it. The dialog still counts the run as finished:
// one callback, then it closes.
TEST_F(AddPrinterTest, BroadcastWithoutMatchCallsBackOnceAndCloses) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    AddPrinter& d = openDialog();
    d.chooseGroup(group.id);
    confirm(); // no model chosen: only empty names would match
    EXPECT_TRUE(store.devices().empty());
    EXPECT_EQ(callbacks.size(), 1);
    EXPECT_TRUE(d.isClosed());
}

TEST_F(AddPrinterTest, BusyDialogRefusesASecondConfirmAndCancel) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    AddPrinter& d = openDialog();
    d.chooseGroup(group.id);
    d.modelPicker()->toggleDropdown();
    d.modelPicker()->setSearchText(QStringLiteral("610"));
    d.modelPicker()->chooseRow(0);
    // A QCoro task starts running when it is called and returns at its first suspension, so the
    // dialog is already busy on the next line. The task is kept in a variable so it can be awaited
    // later.
    QCoro::Task<void> first = d.submitAdd();
    EXPECT_TRUE(d.isBusy());
    d.back();
    EXPECT_FALSE(d.isClosed());
    // Called while the first submit is still waiting for its answer, so it has to return without
    // work. The single GetPrinterList request and the single row below confirm that.
    test::await(d.submitAdd());
    test::await(std::move(first));
    EXPECT_EQ(store.devices().size(), 1u);
    EXPECT_EQ(count("GetPrinterList"), 1);
    EXPECT_TRUE(d.isClosed());
}

// Without the right, not one request may reach the simulator, so the check has to come before the
// printers are listed. The dialog stays open.
TEST_F(AddPrinterTest, ConfirmChecksTheAddRightFirst) {
    startSim({usbPrinter("u1", "KL-420")});
    // Replaces the admin set by the constructor. It has to happen before the confirm; the
    // destructor clears the user again.
    CurrentUser::set(User{2, QStringLiteral("clerk"), QString(), QString(), 1, 0, 1, QStringLiteral("1")});
    openDialog();
    confirm();
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("noPermission"))});
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_FALSE(dialog->isClosed());
}

TEST_F(AddPrinterTest, CancelClosesWithTheFormAsResult) {
    AddPrinter& d = openDialog();
    // An optional, so that a handler that was never called can be told from one that received a
    // default form.
    std::optional<AddPrinterInfo> result;
    d.setResultHandler([&result](const AddPrinterInfo& form) { result = form; });
    QTest::keyClicks(d.nameInput()->field(), QStringLiteral("x"));
    d.back();
    EXPECT_TRUE(d.isClosed());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, QStringLiteral("x"));
    EXPECT_TRUE(store.devices().empty());
}

// In the languages with the longest texts, every port kind: the panel keeps its height, all its
// rows show without scrolling, and every label and box of the dialog stands in one column.
TEST_F(AddPrinterTest, RowsStandInOneColumnAndThePortPanelShowsThemAll) {
    // The numbers are the port kinds: 1 serial, 2 Ethernet, 3 broadcast. USB needs no new group,
    // because the store already has group 1.
    const std::int64_t com = store.addGroup(QStringLiteral("COM"), 1).id;
    const std::int64_t net = store.addGroup(QStringLiteral("LAN"), 2).id;
    const std::int64_t broadcast = store.addGroup(QStringLiteral("Broadcast"), 3).id;
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        // The language is set before the dialog is built, so its texts are created and measured in
        // that language.
        Translator::instance().setLocale(locale);
        AddPrinter& d = openDialog();
        for (const auto& [group, kind] : {std::pair<std::int64_t, const char*>{1, "USB"},
                                          {com, "COM"},
                                          {net, "Ethernet"},
                                          {broadcast, "Broadcast"}}) {
            const std::string where = locale.toStdString() + " " + kind;
            d.chooseGroup(group);
            // Lets pending layout events run; without this the positions read below could still be
            // those of the previous port kind.
            QCoreApplication::processEvents();
            // The expected height goes through sh(), as the design value 400 is scaled to the
            // screen.
            EXPECT_EQ(d.portScroll()->height(), qRound(sh(400))) << where;

            // Collects only the rows visible for this port kind, since a hidden row need not have
            // a current position.
            QList<test::LabelledRow> rows{{d.groupSelect()->labelBox(), d.groupSelect()->box()}};
            if (d.nameInput()->isVisibleTo(&d)) rows.append({d.nameInput()->labelBox(), d.nameInput()->field()});
            if (d.modelPicker()->isVisibleTo(&d)) rows.append({d.modelPicker()->labelBox(), d.modelPicker()->box()});
            // portRows holds the rows inside the scroll area, which also have to fit its viewport.
            // The group, name and model rows are checked for the column only.
            QList<QWidget*> portRows{d.kindSelect()};
            rows.append({d.kindSelect()->labelBox(), d.kindSelect()->box()});
            if (d.comPanel()->isVisibleTo(&d))
                for (SelectWidget* s : d.comSelects()) {
                    rows.append({s->labelBox(), s->box()});
                    portRows.append(s);
                }
            if (d.tcpPanel()->isVisibleTo(&d))
                for (InputWidget* i : {d.ipInput(), d.portInput()}) {
                    rows.append({i->labelBox(), i->field()});
                    portRows.append(i);
                }
            test::expectRowsInOneColumn(&d, rows, where);

            QWidget* viewport = d.portScroll()->viewport();
            // A scroll bar with maximum 0 has nowhere to go, so the content is no taller than the
            // viewport.
            EXPECT_EQ(d.portScroll()->verticalScrollBar()->maximum(), 0) << where << ": the rows fit without scrolling";
            for (QWidget* row : portRows) {
                // The position is converted to viewport coordinates, so a row that sticks out on
                // any side, not just at the bottom, fails the check.
                const QRect inView(row->mapTo(viewport, QPoint()), row->size());
                EXPECT_TRUE(viewport->rect().contains(inView))
                    << where << ": a port row is cut at y " << inView.bottom();
            }
        }
        // Closes this language's dialog before the next setLocale(), so no open dialog lives
        // through a language change.
        dialog.reset();
    }
    // The translator is shared by the whole process and the fixture's destructor does not reset
    // it, so the test sets the language back itself.
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

} // namespace
} // namespace molv
