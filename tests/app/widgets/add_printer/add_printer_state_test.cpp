// The add-printer roads without the dialog's widgets, against the device-service simulator, the
// update-service stand-in and a migrated SQLite store: what they store, what they report, and that
// every printer opened is closed again.
#include "app/widgets/add_printer/add_printer_state.h"

#include "platform/core/translator.h"
#include "tests/app/widgets/add_printer_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include <map>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using namespace test;
using namespace test::add_printer_world;

// The fixture works on one state at a time: openState() builds it and puts it in place of the
// previous one, confirm() runs an add to its end, and a test then reads the log, the two counters,
// the callbacks and the store. The callbacks, the store and the simulator are not reset by
// openState(), so what they hold adds up over the states of a test.
class AddPrinterStateTest : public AddPrinterFixture {
protected:
    // The log goes first because it was built on the state's reports(). Both go here, while the
    // base fixture with the rest of the test's world still stands.
    ~AddPrinterStateTest() override {
        log.reset();
        state.reset();
    }

    // A state as the dialog makes it, its group and model choices loaded. What the states of a
    // test reported is in notices(), in the order they reported it.
    AddPrinterState& openState() {
        // Taken before the old log is replaced below. With several states in one test, notices()
        // thus holds what the earlier ones reported too, until the test clears it.
        const QStringList earlier = log ? log->notices : QStringList();
        state = std::make_unique<AddPrinterState>([this](const QString& text) { callbacks << text; });
        log = std::make_unique<ReportLog>(state->reports());
        log->notices = earlier;
        // The counters restart with the new state, so isClosed() speaks of the newest one. The
        // callbacks are not cleared: two rounds that each add a printer leave two of them.
        reports = 0;
        finishes = 0;
        // Both connections have the state as sender, so they end when it is destroyed and a
        // replaced state can no longer move the counters.
        QObject::connect(state.get(), &AddPrinterState::failuresReported, [this] { ++reports; });
        QObject::connect(state.get(), &AddPrinterState::finished, [this] { ++finishes; });
        await(state->getGroupList());
        state->getJsonData();
        return *state;
    }
    // Waits for the whole task, so requests, rows and notices are final on return. A test that has
    // to act in the middle of an add keeps the task of submitAdd() itself and awaits it later.
    void confirm() { await(state->submitAdd()); }
    // The dialog closes on the state's first finish.
    bool isClosed() const { return finishes > 0; }

    // Returned by reference so that a test can clear the list or take an entry out between two
    // confirms. Needs an earlier openState(), as there is no log before it.
    QStringList& notices() { return log->notices; }
    // Whether the state is in a busy phase (the loading overlay, when a view shows it).
    bool busy() const { return log->busy; }

    // Null until openState(). Resetting it in a test stands for the dialog going away.
    std::unique_ptr<AddPrinterState> state;
    // Lives apart from the state, so notices() and busy() can still be read after the state has
    // been reset.
    std::unique_ptr<ReportLog> log;
    int reports = 0;
    int finishes = 0;
};

// No printer is set up and no group is added: what shows is what a fresh state has on its own plus
// the ports and models the fixture provides.
TEST_F(AddPrinterStateTest, NewStateStartsOnUsbAndGroupOne) {
    AddPrinterState& s = openState();
    // Compared with a default-constructed form, so loading the choices must not alter the form.
    EXPECT_EQ(s.form(), AddPrinterInfo{});
    EXPECT_FALSE(s.showModel());
    // An assertion rather than an expectation, because the next line indexes the list.
    ASSERT_EQ(s.groupChoices().size(), 1);
    EXPECT_EQ(s.groupChoices()[0].label, molv::tr(QStringLiteral("defaultGroupName")));
    EXPECT_EQ(s.serialPorts().size(), 2);
    EXPECT_EQ(s.modelChoices().size(), 3);
}

// Finding no printer is not a failure: the dialog closes, but with neither a report nor a
// callback. The broadcast road differs, as it calls back once even without a match.
TEST_F(AddPrinterStateTest, UsbWithNoPrinterClosesWithoutCallback) {
    startSim({});
    openState();
    confirm();
    EXPECT_TRUE(isClosed());
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(store.devices().empty());
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_FALSE(busy());
}

// Three confirms on one state. The first finds no model and turns the picker on, the second is
// refused because nothing was picked, the third stores the printer with the picked model.
TEST_F(AddPrinterStateTest, UsbUnreadableModelAsksForTheModelAndNextConfirmUsesTheChosenOne) {
    // The second argument is the model the printer answers with; empty makes the reading fail.
    startSim({usbPrinter("u1", "")});
    AddPrinterState& s = openState();
    confirm();
    ASSERT_EQ(s.failures().size(), 1);
    EXPECT_EQ(s.failures()[0], (InfoItem{QStringLiteral("SN-u1"), molv::tr(QStringLiteral("读取打印机机型失败"))}));
    EXPECT_FALSE(isClosed());
    EXPECT_TRUE(s.showModel());
    EXPECT_EQ(reports, 1) << "the failure is reported for the result dialog";
    // The failed road has opened the printer too, so it has to close it on this way out as well.
    expectAllClosed();
    EXPECT_TRUE(callbacks.isEmpty());

    // Empties the list as closing the result dialog does. The picker stays on, which is why the
    // next confirm asks for a model.
    s.clearFailures();
    EXPECT_TRUE(s.failures().isEmpty());
    notices().clear();
    confirm();
    EXPECT_EQ(notices(), QStringList{molv::tr(QStringLiteral("errorModelText"))});

    s.form().model = QStringLiteral("KL-420");
    // The request count runs on from the first confirm, which did read the model, so only the
    // difference tells what the next confirm does.
    const int readsBefore = modelReads();
    confirm();
    EXPECT_EQ(modelReads(), readsBefore) << "the chosen model is used, none is read";
    const auto rows = store.devices();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].model, QStringLiteral("KL-420"));
    EXPECT_EQ(rows[0].sn, QStringLiteral("SN-u1"));
    EXPECT_EQ(rows[0].version, QStringLiteral("FW-u1"));
    // One callback for one stored row. QString equality takes null and empty as the same, so an
    // empty text passes as well.
    EXPECT_EQ(callbacks, QStringList{QString()});
    EXPECT_TRUE(isClosed());
    expectAllClosed();
}

// The picked model counts for a single printer only. u1 is alone at first and brings up the
// picker; then u2 and u3 are attached, and the second run reads all three, stores two and reports
// u1 again.
TEST_F(AddPrinterStateTest, UsbSeveralPrintersReadTheirModelsAndUseTheServiceNames) {
    sim::Printer first = usbPrinter("u1", "");
    sim::Printer second = usbPrinter("u2", "KP-80", "Kitchen");
    // Detached for now, so the first confirm sees u1 alone and takes the way of the single
    // printer.
    second.attached = false;
    sim::Printer third = usbPrinter("u3", "KL-420");
    third.attached = false;
    startSim({first, second, third});
    AddPrinterState& s = openState();
    confirm(); // one printer, model unreadable: the picker comes
    ASSERT_TRUE(s.showModel());
    // Without this the count of failures at the end could not tell the second run's failure from
    // the first one's.
    s.clearFailures();
    s.form().model = QStringLiteral("KP-80"); // to be ignored
    sim.updatePrinter("u2", [](sim::Printer& p) { p.attached = true; });
    sim.updatePrinter("u3", [](sim::Printer& p) { p.attached = true; });
    const int readsBefore = modelReads();

    confirm();
    EXPECT_EQ(modelReads() - readsBefore, 3) << "with several printers every model is read";
    std::map<QString, TbDevice> bySn;
    // Keyed by serial number so that the checks don't depend on the order in which the rows were
    // stored. The dereference needs each row to have one.
    for (const TbDevice& row : store.devices()) bySn[*row.sn] = row;
    ASSERT_EQ(bySn.size(), 2u);
    EXPECT_EQ(bySn[QStringLiteral("SN-u2")].name, QStringLiteral("Kitchen"));
    EXPECT_EQ(bySn[QStringLiteral("SN-u2")].model, QStringLiteral("KP-80"));
    EXPECT_EQ(bySn[QStringLiteral("SN-u3")].name, QString()) << "no service name gives an empty name";
    EXPECT_EQ(bySn[QStringLiteral("SN-u3")].model, QStringLiteral("KL-420"));
    EXPECT_EQ(callbacks.size(), 2);
    const QStringList logged = operationLog(2);
    ASSERT_EQ(logged.size(), 2);
    // Joined into one text because the order of the two entries is not part of what is checked.
    EXPECT_TRUE(logged.join(u'|').contains(QStringLiteral("KP-80"))) << "each entry names its own model";
    EXPECT_TRUE(logged.join(u'|').contains(QStringLiteral("KL-420")));
    ASSERT_EQ(s.failures().size(), 1) << "the unreadable printer still fails";
    EXPECT_FALSE(s.showModel()) << "several printers always clear the picker flag";
    expectAllClosed();
}

// The printer's side works and the store fails. The USB road turns this into a row of the failure
// list, as it does with an unreadable model, and not into a notice with the printer's name as the
// Ethernet road does.
TEST_F(AddPrinterStateTest, UsbRowThatCannotBeStoredBecomesAFailureRow) {
    startSim({usbPrinter("u1", "KL-420")});
    AddPrinterState& s = openState();
    // Only the device table goes, after the state has loaded its choices; groups can still be
    // read, so the add gets as far as storing.
    await(store.client().executeRaw(QStringLiteral(R"(DROP TABLE "tb_device")")));
    confirm();
    ASSERT_EQ(s.failures().size(), 1);
    EXPECT_EQ(s.failures()[0].sn, QStringLiteral("SN-u1"));
    EXPECT_FALSE(isClosed()) << "a failed add does not close as if it had worked";
    EXPECT_EQ(reports, 1);
    // The USB road calls back even when the row was not stored. On the Ethernet road a failing
    // store brings no callback, see AStoreThatFailsIsShownAndTheFormStays.
    EXPECT_EQ(callbacks.size(), 1);
    EXPECT_TRUE(operationLog().isEmpty()) << "nothing stored, nothing logged";
    EXPECT_FALSE(busy());
    expectAllClosed();
}

// Adding the same port again is not treated as a duplicate: two rounds with COM3 give two rows,
// two callbacks and two log entries.
TEST_F(AddPrinterStateTest, SerialTwiceStoresTwoRowsWithoutFlowControl) {
    sim::Printer com = usbPrinter("c1", "KL-420");
    com.kind = sim::PrinterKind::Com;
    com.serialPort = "COM3";
    startSim({com});
    const TbGroup group = store.addGroup(QStringLiteral("serial"), add_printer::kCom);
    for (int round = 0; round < 2; ++round) {
        AddPrinterState& s = openState();
        s.chooseGroup(group.id);
        // Choosing a group sets the connection kind of the form to the group's kind; the test does
        // not set it itself.
        EXPECT_EQ(s.form().interface, add_printer::kCom);
        confirm();
        // No port is chosen yet, so this confirm is refused. takeLast() also removes the notice,
        // which leaves the list clean for the next check.
        EXPECT_EQ(notices().takeLast(), molv::tr(QStringLiteral("setPortError")));
        // The choice's value goes into the form, not its label. The index relies on COM3 being
        // second in the fixture's port list.
        s.form().serialNumber = s.serialPorts()[1].value.toString(); // COM3
        s.form().control = s.flowControls()[2].value.toString(); // XON/XOFF
        s.form().name = QStringLiteral("Till %1").arg(round);
        confirm();
        EXPECT_TRUE(isClosed());
    }
    const auto rows = store.devices();
    ASSERT_EQ(rows.size(), 2u);
    // The index relies on devices() giving the rows in the order they were added: round 0 made
    // "Till 0", round 1 "Till 1".
    EXPECT_EQ(rows[1].name, QStringLiteral("Till 1"));
    EXPECT_EQ(rows[1].serialNumber, QStringLiteral("COM3"));
    // The test sets neither baud rate, parity nor stop bits. A new form has baud rate 0, so these
    // values are filled in on the way from choosing the group to storing the row.
    EXPECT_EQ(rows[1].baudRate, 115200);
    EXPECT_EQ(rows[1].parityCheck, QStringLiteral("n"));
    EXPECT_EQ(rows[1].stopBit, QStringLiteral("1"));
    EXPECT_EQ(rows[1].version, QStringLiteral("FW-c1"));
    // The latest open request, that is round 1. The printer is opened with the value "x" of the
    // choice shown as XON/XOFF.
    EXPECT_EQ(sim.requests("PrinterOpen").back().params["control"], "x");
    EXPECT_EQ(callbacks.size(), 2);
    EXPECT_EQ(operationLog(2).filter(QStringLiteral("KL-420")).size(), 2);
    expectAllClosed();
}

// The address has three states: absent, empty and filled. Absent is stopped by the check before
// any request; empty passes it and reaches the service, where the open fails and the dialog stays.
TEST_F(AddPrinterStateTest, EthernetAddressTypedAndEmptiedIsHandedOnEmpty) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("lan"), add_printer::kEthernet);
    AddPrinterState& s = openState();
    s.chooseGroup(group.id);
    // Choosing an Ethernet group fills in the port, so the address alone is missing for the
    // confirm below.
    EXPECT_EQ(s.form().port, QStringLiteral("9100"));
    confirm();
    EXPECT_EQ(notices().takeLast(), molv::tr(QStringLiteral("errorIpPort"))) << "an untouched address is absent";

    // Assigning a null QString still gives the optional a value. That is what the view does when
    // the operator types something and deletes it again.
    s.form().ip = QString();
    confirm();
    // One open in the whole test, so the refused confirm before it sent none.
    ASSERT_EQ(count("PrinterOpen"), 1);
    EXPECT_EQ(sim.requests("PrinterOpen")[0].params["ip"], "");
    EXPECT_FALSE(isClosed());
    EXPECT_FALSE(notices().isEmpty());
    EXPECT_FALSE(busy());
}

// Two ways for a model to be missing locally. KL-999 is known to the update service and gets the
// notice about updating, KL-998 is known nowhere and gets the other one. Both bring up the picker
// and store nothing.
TEST_F(AddPrinterStateTest, ModelOfferedOnlyByTheUpdateServiceStoresNothing) {
    updates.addDocument("KL-999", sim::UpdateService::toDocument({{"ModelList", Json::array({modelEntry("KL-999")})}}));
    startSim({netPrinter("n1", "KL-999", "10.0.0.5", 9100), netPrinter("n2", "KL-998", "10.0.0.6", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("lan"), add_printer::kEthernet);
    // Each address gets a state of its own. The notices are carried over from one to the next, so
    // the check after the loop sees both, in the order of the addresses.
    for (const char* ip : {"10.0.0.5", "10.0.0.6"}) {
        AddPrinterState& s = openState();
        s.chooseGroup(group.id);
        s.form().ip = QString::fromLatin1(ip);
        confirm();
        EXPECT_FALSE(isClosed());
        EXPECT_TRUE(s.showModel()) << "a model missing locally asks for the model";
    }
    EXPECT_EQ(notices(), (QStringList{molv::tr(QStringLiteral("UpdateConfigFile")),
                                      molv::tr(QStringLiteral("errorConfigModelText"))}));
    EXPECT_TRUE(store.devices().empty());
    expectAllClosed();
}

// The old row has the chosen model and the address of n1, so the broadcast updates it instead of
// adding a second one. n2 has another model and leaves no row.
TEST_F(AddPrinterStateTest, BroadcastUpdatesTheMatchingRowAndOpensNothing) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100), netPrinter("n2", "KL-420", "10.0.0.6", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    TbDeviceCreateInput old;
    old.groupId = 1;
    old.name = QStringLiteral("old");
    old.model = QStringLiteral("KL-610");
    // The old row starts as an Ethernet printer in group 1; the update has to move both the kind
    // and the group.
    old.interface = 2;
    old.ip = QStringLiteral("10.0.0.5");
    old.port = QStringLiteral("9100");
    // A field the update has no value for. It shows that the other columns are left alone and the
    // row is not written anew.
    old.lpt = QStringLiteral("kept");
    await(store.client().tbDevice().create(old));

    AddPrinterState& s = openState();
    s.chooseGroup(group.id);
    EXPECT_TRUE(s.showModel());
    s.form().model = QStringLiteral("KL-610");
    confirm();

    const auto rows = store.devices();
    ASSERT_EQ(rows.size(), 1u);
    // The form offers no name for broadcast, so the model takes its place and overwrites "old".
    EXPECT_EQ(rows[0].name, QStringLiteral("KL-610"));
    EXPECT_EQ(rows[0].interface, add_printer::kBroadcast);
    EXPECT_EQ(rows[0].groupId, group.id);
    EXPECT_EQ(rows[0].sn, QStringLiteral("SN-n1"));
    EXPECT_EQ(rows[0].lpt, QStringLiteral("kept"));
    // The serial number therefore comes from the printer list, without a connection to the
    // printer.
    EXPECT_EQ(count("PrinterOpen"), 0);
    EXPECT_EQ(callbacks.size(), 1);
    EXPECT_TRUE(isClosed());
}

TEST_F(AddPrinterStateTest, BroadcastWithoutMatchCallsBackOnceAndCloses) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    AddPrinterState& s = openState();
    s.chooseGroup(group.id);
    confirm(); // no model chosen: only empty names would match
    EXPECT_TRUE(store.devices().empty());
    // The callback says that the road has run, not that a row was stored: it comes here with an
    // empty store.
    EXPECT_EQ(callbacks.size(), 1);
    EXPECT_TRUE(isClosed());
}

// A user without the right to add is stopped before the service hears anything. The request list
// is empty for the whole test, so loading the choices sends no request either.
TEST_F(AddPrinterStateTest, ConfirmChecksTheAddRightFirst) {
    startSim({usbPrinter("u1", "KL-420")});
    CurrentUser::set(User{2, QStringLiteral("clerk"), QString(), QString(), 1, 0, 1, QStringLiteral("1")});
    openState();
    confirm();
    EXPECT_EQ(notices(), QStringList{molv::tr(QStringLiteral("noPermission"))});
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_FALSE(isClosed());
}

// The dialog goes while its confirm waits for the service: a second confirm meanwhile is refused,
// nothing of the road is applied or stored, no callback comes, and the printer it opened is closed.
TEST_F(AddPrinterStateTest, AStateGoneWhileItsConfirmRunsAddsNothingAndClosesItsPrinters) {
    struct Case {
        const char* name;
        int kind;
        const char* delayed; // the request the road waits for when the state goes
        // Whether the road opens a printer. Broadcast gets by with the printer list, so it must
        // show no open at all.
        bool opens;
    };
    // Each road is held at a different depth: USB and Ethernet while they talk to a printer
    // already open, which then has to be closed, broadcast while it waits for the list.
    const Case cases[] = {
        {"USB", add_printer::kUsb, "WriteAndReadData_Value_Key", true},
        {"Ethernet", add_printer::kEthernet, "WriteAndReadData_Value_Key", true},
        {"broadcast", add_printer::kBroadcast, "GetPrinterList", false},
    };
    startSim({usbPrinter("u1", "KL-420"), netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddPrinterState& s = openState();
        // A new form already stands on USB and group 1, so just the other two kinds need a group.
        if (c.kind != add_printer::kUsb) s.chooseGroup(store.addGroup(QString::fromLatin1(c.name), c.kind).id);
        s.form().ip = QStringLiteral("10.0.0.5");
        s.form().model = QStringLiteral("KL-610");
        // USB and Ethernet wait for the same request. Without clearing, the count would already be
        // 1 from the USB case, and the wait below would pass before the Ethernet road got there.
        sim.clearRequests();
        sim.addFault(sim::Fault{sim::Fault::Kind::Delay, c.delayed, "", 1, 800});
        // A QCoro task starts at once and runs to its first wait, so the add is under way before
        // anything awaits it.
        QCoro::Task<void> adding = s.submitAdd();
        // The state may go only once the request has reached the simulator; earlier, the road
        // would not be where the case wants it.
        MOLV_WAIT_EQ(count(c.delayed), 1);
        ASSERT_TRUE(s.isConfirming());
        ASSERT_TRUE(busy());
        await(s.submitAdd());
        EXPECT_EQ(count("PrinterOpen"), c.opens ? 1 : 0) << "a second confirm meanwhile does nothing";
        // Emptied here so that the check at the end covers what is reported from the destruction
        // on.
        notices().clear();
        // The task is still suspended at this point. When the answer comes it resumes without a
        // state and has to leave by closing its printer only.
        state.reset();
        EXPECT_FALSE(busy()) << "the overlay goes with the dialog";
        // The road has to end before the checks, or an empty store would prove nothing. A task can
        // only be moved, not copied.
        await(std::move(adding));
        EXPECT_TRUE(store.devices().empty());
        EXPECT_TRUE(callbacks.isEmpty());
        EXPECT_TRUE(notices().isEmpty()) << notices().join(u'|').toStdString();
        EXPECT_EQ(finishes, 0);
        expectAllClosed();
        // A fault left over would also act on the next case.
        sim.clearFaults();
    }
}

// The same dialog on SQLite and on the test MariaDB, where two consoles share the store.
class AddPrinterSharedStoreTest : public AddPrinterStateTest, public testing::WithParamInterface<PrismaProvider> {
protected:
    // MariaDB is opened for the mysql parameter alone. A skip in SetUp() keeps the test body from
    // running, so a machine without the server still passes the SQLite half.
    void SetUp() override {
        if (GetParam() == PrismaProvider::mysql && !mariaDb.open(dir.path(), PrismaProvider::mysql))
            GTEST_SKIP() << "no test MariaDB";
    }
    // The store the dialog works on.
    DialogStore& shared() { return GetParam() == PrismaProvider::mysql ? mariaDb : store; }
    // Printer and address match what typedEthernetForm() types. The group goes into shared(),
    // since the MariaDB runs would not find it in the SQLite store.
    TbGroup ethernetGroupWithAPrinter() {
        startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
        return shared().addGroup(QStringLiteral("lan"), add_printer::kEthernet);
    }
    // The dialog with the group chosen and the printer's address and a name typed.
    AddPrinterState& typedEthernetForm(const TbGroup& group) {
        AddPrinterState& s = openState();
        s.chooseGroup(group.id);
        s.form().ip = QStringLiteral("10.0.0.5");
        s.form().name = QStringLiteral("Dock");
        return s;
    }
    // What the other console does: the group goes, its printers' rows stay as they are.
    void deleteGroupElsewhere(std::int64_t id) {
        // Straight through the store's client, past the state under test, which therefore has to
        // find out by itself.
        await(shared().client().tbGroup().deleteMany(TbGroupWhereInput{IntFilter{{id}}, std::nullopt}));
    }

    // Opened in SetUp() for the mysql parameter; the SQLite runs leave it unopened and use the
    // fixture's store.
    DialogStore mariaDb;
};

// Checking the group at the start of a confirm is not enough. The delayed open makes room for the
// delete after that check, so the group has to be looked at again when the row is stored.
TEST_P(AddPrinterSharedStoreTest, AGroupDeletedWhileTheAddRunsReceivesNoPrinter) {
    const TbGroup group = ethernetGroupWithAPrinter();
    AddPrinterState& s = typedEthernetForm(group);
    // Holds the add at its first step with the printer, which leaves time for the delete below.
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "PrinterOpen", "", 1, 1500});
    QCoro::Task<void> adding = s.submitAdd();
    MOLV_WAIT_EQ(count("PrinterOpen"), 1);
    deleteGroupElsewhere(group.id);
    ASSERT_EQ(count("PrinterClose"), 0) << "the delete must land while the add still talks to the printer";
    await(std::move(adding));
    EXPECT_TRUE(shared().devices().empty()) << "no row with the id of no group";
    EXPECT_EQ(notices(), QStringList{molv::tr(QStringLiteral("groupGone"))});
    EXPECT_FALSE(isClosed());
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_EQ(s.form().name, QStringLiteral("Dock")) << "what was typed stays";
    EXPECT_EQ(s.form().ip, QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(busy());
    expectAllClosed();

    // Deleted before the confirm: the check says that the group is gone, not that none was chosen.
    notices().clear();
    confirm();
    EXPECT_EQ(notices(), QStringList{molv::tr(QStringLiteral("groupGone"))});
    EXPECT_EQ(count("PrinterOpen"), 1) << "nothing is opened for a group that is gone";
}

// Two rounds first put the printer into "wide", then a run for "other" loses its group while it
// waits for the list. The row must keep its old group, not get the id of the deleted one.
TEST_P(AddPrinterSharedStoreTest, ABroadcastUpdateMovesNoRowIntoAGroupDeletedMeanwhile) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    const TbGroup wide = shared().addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    // The same printer found twice: the second run writes the values the row already has, which
    // is still a stored row and a closed dialog.
    for (int round = 0; round < 2; ++round) {
        AddPrinterState& s = openState();
        s.chooseGroup(wide.id);
        s.form().model = QStringLiteral("KL-610");
        confirm();
        // By default MySQL reports zero affected rows for an UPDATE that changes no value. Code
        // that took zero for a lost row or group would fail in the second round, on MariaDB only.
        EXPECT_TRUE(isClosed()) << round;
        EXPECT_TRUE(notices().isEmpty()) << round << notices().join(u'|').toStdString();
    }
    const std::vector<TbDevice> before = shared().devices();
    // One row after two rounds: the first run stored it, the second found it and updated it.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].groupId, wide.id);

    const TbGroup other = shared().addGroup(QStringLiteral("other"), add_printer::kBroadcast);
    AddPrinterState& s = openState();
    s.chooseGroup(other.id);
    s.form().model = QStringLiteral("KL-610");
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "GetPrinterList", "", 1, 1500});
    // The rounds above have asked for the list already, so the wait has to be for one more than
    // now.
    const int listsBefore = count("GetPrinterList");
    QCoro::Task<void> adding = s.submitAdd();
    MOLV_WAIT_EQ(count("GetPrinterList"), listsBefore + 1);
    // The group disappears after the confirm has begun and before the list arrives, so before the
    // row is written.
    deleteGroupElsewhere(other.id);
    await(std::move(adding));
    const std::vector<TbDevice> after = shared().devices();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].groupId, wide.id) << "the row stays in the group it had";
    EXPECT_EQ(notices(), QStringList{molv::tr(QStringLiteral("groupGone"))});
    EXPECT_FALSE(isClosed());
}

TEST_P(AddPrinterSharedStoreTest, AStoreThatFailsIsShownAndTheFormStays) {
    const TbGroup group = ethernetGroupWithAPrinter();
    AddPrinterState& s = typedEthernetForm(group);
    // Backticks are understood by both databases; MySQL by default reads a double-quoted name as a
    // string.
    await(shared().client().executeRaw(QStringLiteral("DROP TABLE `tb_device`")));
    confirm();
    // The notice starts with the name typed in the form, so the operator can tell which printer
    // was not added.
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Dock: ") + molv::tr(QStringLiteral("addPrinterFailed"))});
    EXPECT_FALSE(isClosed());
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_EQ(s.form().name, QStringLiteral("Dock"));
    expectAllClosed();

    // The group list cannot be read: the dialog says so instead of the error hook.
    await(shared().client().executeRaw(QStringLiteral("DROP TABLE `tb_group`")));
    notices().clear();
    // The confirm now fails on reading the group, before it comes to the missing device table,
    // hence the other notice.
    confirm();
    EXPECT_EQ(notices(), QStringList{molv::tr(QStringLiteral("storeReadFailed"))});
    notices().clear();
    await(s.getGroupList());
    EXPECT_EQ(notices(), QStringList{molv::tr(QStringLiteral("storeReadFailed"))});
    // The default group and "lan", both loaded before the table went. A failed reload must not
    // empty the list.
    EXPECT_EQ(s.groupChoices().size(), 2) << "the choices shown stay";
}

// Runs the TEST_P cases once for each database. The TEST_F cases of the base class belong to their
// own suite and are not repeated.
INSTANTIATE_TEST_SUITE_P(Store, AddPrinterSharedStoreTest,
                         testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         [](const testing::TestParamInfo<PrismaProvider>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so they are spelled out here.
                             return info.param == PrismaProvider::mysql ? "MariaDb" : "Sqlite";
                         });

} // namespace
} // namespace molv
