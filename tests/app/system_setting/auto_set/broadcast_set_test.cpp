// The broadcast settings sequence and the broadcast network settings dialog against the simulated
// service: the frames each case sends with their packet numbers, the printer's new addresses, the
// toasts, the search and what the dialog shows.
#include "tests/app/system_setting/auto_set/auto_set_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include "app/system_setting/auto_set/broadcast_set.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/segmented_input.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/engine/detach.h"
#include "tests/app/widgets/row_geometry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

namespace molv {
namespace {

using Echo = sim::DeviceSimulator::EchoScript;
using Strings = std::vector<std::string>;

// Lets a test start a sequence without waiting for it and learn later that it ended. The state and
// the flag are plain pointers, so both must live until the flag is set.
QCoro::Task<void> runAndMark(BroadcastSetState* state, bool* done) {
    co_await state->setIPByBroadcast(QStringLiteral("10.1.2.3"), QStringLiteral("SN-N1"), QString(), QString(), true,
                                     1);
    *done = true;
}

// The sequence of a state without its dialog; `notices` holds what it reported.
class BroadcastSequence : public test::AutoSetTest {
protected:
    // Runs one sequence to its end and checks that neither the state's report nor the shared busy
    // flag is left on, whichever way the sequence ended. Notices of an earlier run are dropped
    // first.
    void run(const QString& ip, const QString& sn, const QString& mask, const QString& gateway, bool dhcp, int type) {
        log.notices.clear();
        test::await(state.setIPByBroadcast(ip, sn, mask, gateway, dhcp, type));
        EXPECT_FALSE(log.busy);
        EXPECT_FALSE(broadcast_set::isBusy());
    }
    static QString ok() { return molv::tr(QStringLiteral("设置成功")); }

    // The order of these three matters, as members are built in the order they are declared: the
    // log is made from the state's reports, and the reference points into the log.
    BroadcastSetState state;
    test::ReportLog log{state.reports()};
    QStringList& notices = log.notices;
};

// Covers the order of a sequence: unlock, address, mask, gateway, DHCP, save, reset. With DHCP on
// the three addresses are left out. A frame whose echo fails is tried up to three times, each try
// with the next packet number, and a third failure ends the sequence with the message of that
// step.
TEST_F(BroadcastSequence, FramesByCase) {
    struct Case {
        const char* name;
        QString ip, sn, mask, gateway;
        bool dhcp;
        // Maps a packet number to what the simulator does with the echo of that frame. Numbers not
        // listed get a normal echo.
        std::vector<std::pair<int, Echo>> scripts;
        std::vector<int> packets;
        Strings commands;
        QString toast;
    };
    const QString a = QStringLiteral("10.1.2.3"), m = QStringLiteral("255.255.0.0"), g = QStringLiteral("10.1.0.1");
    // The full wired sequence with DHCP off. The address keys 101 to 103 come before key 100,
    // which sets DHCP to 0.
    const Strings full{"unlock_para",   "setkey 101=0a 01 02 03", "setkey 102=ff ff 00 00", "setkey 103=0a 01 00 01",
                       "setkey 100=00", "save_param_zone",        "reset_printer"};
    // In the white-space case two lost echoes each for unlock, address and mask push the numbers
    // up: unlock ends at 3, the address at 6 and the mask at 9. The gateway is then 10, DHCP 11,
    // the save 12 and the reset 13. The echoes of 9, 10 and 11 begin with a white-space byte and
    // must still be confirmed on the first try.
    const std::vector<Case> cases = {
        {"dhcp on",
         a,
         "SN-N1",
         m,
         g,
         true,
         {},
         {1, 2, 3, 4},
         {"unlock_para", "setkey 100=01", "save_param_zone", "reset_printer"},
         ok()},
        {"dhcp off", a, "SN-N1", m, g, false, {}, {1, 2, 3, 4, 5, 6, 7}, full, ok()},
        {"empty mask",
         a,
         "SN-N1",
         "",
         g,
         false,
         {},
         {1, 2, 3, 4, 5, 6},
         {"unlock_para", "setkey 101=0a 01 02 03", "setkey 103=0a 01 00 01", "setkey 100=00", "save_param_zone",
          "reset_printer"},
         ok()},
        {"emptied boxes",
         a,
         "SN-N1",
         "...",
         "...",
         false,
         {},
         {1, 2, 3, 4, 5},
         {"unlock_para", "setkey 101=0a 01 02 03", "setkey 100=00", "save_param_zone", "reset_printer"},
         ok()},
        {"unlock never confirmed",
         a,
         "SN-N1",
         m,
         g,
         false,
         {{1, Echo::None}, {2, Echo::None}, {3, Echo::None}},
         {1, 2, 3},
         {"unlock_para", "unlock_para", "unlock_para"},
         molv::tr("UnlockSettingErr")},
        {"stale echo fails its try",
         a,
         "SN-N1",
         m,
         g,
         true,
         {{1, Echo::Stale}},
         {1, 2, 3, 4, 5},
         {"unlock_para", "unlock_para", "setkey 100=01", "save_param_zone", "reset_printer"},
         ok()},
        {"white-space packet numbers confirmed",
         a,
         "SN-N1",
         m,
         g,
         false,
         {{1, Echo::None}, {2, Echo::None}, {4, Echo::None}, {5, Echo::None}, {7, Echo::None}, {8, Echo::None}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         {"unlock_para", "unlock_para", "unlock_para", "setkey 101=0a 01 02 03", "setkey 101=0a 01 02 03",
          "setkey 101=0a 01 02 03", "setkey 102=ff ff 00 00", "setkey 102=ff ff 00 00", "setkey 102=ff ff 00 00",
          "setkey 103=0a 01 00 01", "setkey 100=00", "save_param_zone", "reset_printer"},
         ok()},
        {"mask not confirmed",
         a,
         "SN-N1",
         m,
         g,
         false,
         {{3, Echo::None}, {4, Echo::None}, {5, Echo::None}},
         {1, 2, 3, 4, 5},
         {"unlock_para", "setkey 101=0a 01 02 03", "setkey 102=ff ff 00 00", "setkey 102=ff ff 00 00",
          "setkey 102=ff ff 00 00"},
         molv::tr("MaskSettingErr")},
        {"dhcp not confirmed",
         a,
         "SN-N1",
         m,
         g,
         true,
         {{2, Echo::None}, {3, Echo::None}, {4, Echo::None}},
         {1, 2, 3, 4},
         {"unlock_para", "setkey 100=01", "setkey 100=01", "setkey 100=01"},
         molv::tr("DHCPSettingErr")},
        // An address that is not four numbers from 0 to 255 is refused before anything is sent.
        {"bad address", "192.168..1", "SN-N1", m, g, false, {}, {}, {}, molv::tr("IpAddressInvalid")},
        {"short address", "10.0.0", "SN-N1", m, g, false, {}, {}, {}, molv::tr("IpAddressInvalid")},
        {"long address", "1.2.3.4.5", "SN-N1", m, g, false, {}, {}, {}, molv::tr("IpAddressInvalid")},
        {"IPv6 address", "::1", "SN-N1", m, g, false, {}, {}, {}, molv::tr("IpAddressInvalid")},
        {"address past 255", "256.1.1.1", "SN-N1", m, g, false, {}, {}, {}, molv::tr("IpAddressInvalid")},
        {"no address without DHCP", "", "SN-N1", m, g, false, {}, {}, {}, molv::tr("IpAddressInvalid")},
        {"emptied address boxes", "...", "SN-N1", m, g, false, {}, {}, {}, molv::tr("IpAddressInvalid")},
        {"bad mask", a, "SN-N1", "255.255.256.0", g, false, {}, {}, {}, molv::tr("MaskInvalid")},
        {"short mask", a, "SN-N1", "255.255.255", g, false, {}, {}, {}, molv::tr("MaskInvalid")},
        {"bad gateway", a, "SN-N1", m, "10.1.0", false, {}, {}, {}, molv::tr("GatewayInvalid")},
        {"bad address with dhcp on is not sent",
         "192.168..1",
         "SN-N1",
         m,
         g,
         true,
         {},
         {1, 2, 3, 4},
         {"unlock_para", "setkey 100=01", "save_param_zone", "reset_printer"},
         ok()},
        {"no serial number", a, "", m, g, false, {}, {}, {}, QStringLiteral("sn号不允许为空")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRequests();
        // A case that fails after the unlock stops before the save and the reset, so its printer
        // stays unlocked. The next case has to start from a locked one.
        sim.updatePrinter("wired", [](sim::Printer& p) { p.unlocked = false; });
        // Remembers how many frames the simulator held before this case, so that those of earlier
        // cases can be cut off below.
        const size_t before = sim.broadcastFrames().size();
        // Packet numbers restart at 1 with each sequence, which is why the scripts can name them
        // in advance.
        for (const auto& [packet, script] : c.scripts) sim.scriptEcho(packet, script);
        run(c.ip, c.sn, c.mask, c.gateway, c.dhcp, 1);
        std::vector<int> sent = packets();
        Strings what = commands();
        sent.erase(sent.begin(), sent.begin() + std::ptrdiff_t(before));
        what.erase(what.begin(), what.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(sent, c.packets);
        EXPECT_EQ(what, c.commands);
        // A failure names the printer by its serial number.
        const QString told = c.toast == ok() || c.sn.isEmpty() ? c.toast : c.sn + QStringLiteral(": ") + c.toast;
        // Compares the whole list, so a second message, or success reported after a failure, would
        // fail the case.
        EXPECT_EQ(notices, QStringList{told});
        // Every frame is one send of its own, and waits its echo unless it is the save or the reset.
        for (const auto& r : sim.requests("BroadcastSend")) EXPECT_EQ(r.params["timeout"], 2000);
        // Waiting for an echo uses a shorter timeout than sending, and data type 0, where the
        // search asks for type 1.
        for (const auto& r : sim.requests("BroadcastRecv")) {
            EXPECT_EQ(r.params["timeout"], 1000);
            EXPECT_EQ(r.params["datatype"], 0);
        }
    }
}

// Checks the effect on the printer instead of the frames. The simulated printer ends up locked
// again with its settings saved once.
TEST_F(BroadcastSequence, AGoodSequenceLeavesThePrinterWithTheNewAddresses) {
    run("10.1.2.3", "SN-N1", "255.255.0.0", "10.1.0.1", false, 1);
    EXPECT_EQ(notices, QStringList{ok()});
    const sim::Printer p = sim.printer("wired");
    EXPECT_EQ(p.ip, "10.1.2.3");
    EXPECT_EQ(p.mask, "255.255.0.0");
    EXPECT_EQ(p.gateway, "10.1.0.1");
    EXPECT_FALSE(p.dhcp);
    EXPECT_EQ(p.paramZoneSaves, 1);
    EXPECT_FALSE(p.unlocked);
    // Seven frames took the numbers 1 to 7, so the counter stands at the next free one.
    EXPECT_EQ(broadcast_set::packetCounter(), 8);
}

// Type 2 selects the other set of keys. The mask and the gateway are empty, so only the address
// and DHCP are set between the unlock and the save, which makes five frames.
TEST_F(BroadcastSequence, AWifiPrinterGetsTheWifiKeys) {
    run("10.9.9.9", "SN-W1", "", "", false, 2);
    EXPECT_EQ(notices, QStringList{ok()});
    EXPECT_EQ(commands(),
              (Strings{"unlock_para", "setkey 129=0a 09 09 09", "setkey 130=00", "save_param_zone", "reset_printer"}));
    // The bytes as sent: key 129 is 81 00, key 130 is 82 00.
    const auto sends = sim.requests("BroadcastSend");
    // Stops here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(sends.size(), 5u);
    // The first frame is the unlock, so index 1 is the address; 04 is the length of its value.
    EXPECT_NE(sends[1].params["data"].get<std::string>().find("01 81 00 04"), std::string::npos);
    EXPECT_NE(sends[2].params["data"].get<std::string>().find("01 82 00 01 00"), std::string::npos);
    EXPECT_EQ(sim.printer("wifi").ip, "10.9.9.9");
    EXPECT_FALSE(sim.printer("wifi").dhcp);
}

// A frame whose reply came whole is never sent again, even when the reply is no JSON: the printer
// has taken it.
TEST_F(BroadcastSequence, AFrameWhoseReplyCameIsSentOnce) {
    sim.addFault({.kind = sim::Fault::Kind::Garbled, .funcname = "BroadcastSend"});
    run("10.1.2.3", "SN-N1", "255.255.0.0", "10.1.0.1", false, 1);
    // A repeat with a new number would show in this list. The same frame sent twice by the layer
    // below would show in the request count checked next.
    EXPECT_EQ(packets(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(sim.requests("BroadcastSend").size(), 7u);
    EXPECT_EQ(sim.printer("wired").paramZoneSaves, 1);
    EXPECT_EQ(notices, QStringList{ok()});
}

TEST_F(BroadcastSequence, OneSequenceAtATime) {
    // Holds back the first echo for 200 ms, which keeps the first sequence waiting while the
    // second call is made.
    sim.addFault({sim::Fault::Kind::Delay, "BroadcastRecv", "", 1, 200});
    bool firstDone = false;
    // A detached task runs at once up to its first wait, so the busy flag can be checked on the
    // next line.
    detach(runAndMark(&state, &firstDone));
    ASSERT_TRUE(broadcast_set::isBusy());
    // A second one while the first waits for its echo does nothing, so the counter is not restarted.
    test::await(state.setIPByBroadcast("10.1.2.4", "SN-N1", "", "", true, 1));
    // Also needed for lifetime: the running task writes to a local flag and uses the state, so the
    // test may not return before it has ended.
    MOLV_WAIT_UNTIL(firstDone);
    // Four frames are the DHCP sequence of the first call. The second call added none and reported
    // nothing.
    EXPECT_EQ(packets(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(notices, QStringList{ok()});
}

// Adds helpers that drive the dialog as a user does, by clicks and key presses, while searches are
// awaited through the state so that a test knows when they are over.
class BroadcastDialog : public test::AutoSetTest {
protected:
    BroadcastSet* openDialog() {
        nav.show();
        // The guarded pointer turns null if the dialog is destroyed while events are processed, so
        // callers would get null and not a dangling address.
        QPointer<BroadcastSet> d = BroadcastSet::open(&nav);
        EXPECT_NE(d, nullptr);
        QCoreApplication::processEvents();
        return d;
    }
    void search(BroadcastSet* d) {
        toasts.clear();
        // The state does the search itself, so the list and the toasts are final when this
        // returns. The loading overlay must be gone by then, after a failure too.
        test::await(d->state()->search());
        EXPECT_FALSE(OverlayHost::isLoadingShown());
    }
    // "save" pressed; the toasts it gave once it ended.
    QStringList save(BroadcastSet* d) {
        toasts.clear();
        d->saveButton()->click();
        // Waits on the shared busy flag, not on a toast. A refused save sends nothing and is over
        // at once, and the toasts are then returned without a wait for frames.
        EXPECT_TRUE(QTest::qWaitFor([] { return !broadcast_set::isBusy(); }, test::kWaitMs));
        return toasts;
    }
    // Sends real key presses instead of setting the text, so the box goes through the same editing
    // steps as with a user. The old text is removed first, because typing would otherwise add to
    // it.
    static void typeInto(InsInput* box, const QString& text) {
        QLineEdit* edit = box->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

// Follows one dialog from its empty state through a search, edits and row changes to a save.
TEST_F(BroadcastDialog, SearchFillsTheListAndTheRowsShowTheirPrinters) {
    BroadcastSet* d = openDialog();
    EXPECT_EQ(d->deviceList()->count(), 0);
    EXPECT_EQ(d->ipInput()->joined(), QStringLiteral("..."));
    EXPECT_FALSE(d->dhcpBox()->isChecked());
    EXPECT_EQ(d->typeGroup()->selectedIndex(), 0);
    // Edits with an empty list change nothing, and "save" sends nothing.
    d->state()->setIp(QStringLiteral("1.2.3.4"));
    // With no row selected there is no device to write to, so neither the setter nor the click may
    // leave anything that "save" could send.
    d->dhcpBox()->click();
    d->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sim.requests("BroadcastSend").empty());
    EXPECT_TRUE(toasts.isEmpty());

    search(d);
    EXPECT_TRUE(toasts.isEmpty());
    const auto sends = sim.requests("BroadcastSend");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].params["timeout"], 5000);
    // The search command has 24 bytes, and each is sent as a unit of its own.
    EXPECT_EQ(sends[0].units.size(), 24u);
    // Data type 1 asks for the list of printers, unlike the type 0 used for echoes.
    EXPECT_EQ(sim.requests("BroadcastRecv").at(0).params["datatype"], 1);
    // The USB printer of the fixture does not answer a broadcast, so only the two network printers
    // are listed, with the first one selected.
    ASSERT_EQ(d->deviceList()->count(), 2);
    EXPECT_EQ(d->deviceList()->item(0)->text(), QStringLiteral("SN-N1"));
    EXPECT_EQ(d->deviceList()->currentRow(), 0);
    EXPECT_EQ(d->ipInput()->joined(), QStringLiteral("192.168.10.21"));
    EXPECT_EQ(d->portInput()->text(), QStringLiteral("9100"));
    EXPECT_EQ(d->typeGroup()->selectedIndex(), 0);

    // Edits survive a row change; the Wi-Fi printer selects "Wifi", which a tap cannot change.
    typeInto(d->ipInput()->box(3), QStringLiteral("99"));
    // Typing reaches the device record at once: the last part 21 becomes 99 there, and selecting
    // the row again below brings the edited value back.
    EXPECT_EQ(d->state()->devices()[0].ip, QStringLiteral("192.168.10.99"));
    d->state()->selectRow(1);
    EXPECT_EQ(d->ipInput()->joined(), QStringLiteral("192.168.10.31"));
    EXPECT_TRUE(d->dhcpBox()->isChecked());
    EXPECT_EQ(d->typeGroup()->selectedIndex(), 1);
    // The interface comes from the printer's reply and decides the keys that are sent, so a tap
    // must change neither the shown choice nor the stored type.
    d->typeGroup()->button(0)->click();
    EXPECT_EQ(d->typeGroup()->selectedIndex(), 1);
    EXPECT_EQ(d->state()->devices()[1].type, 2);
    d->state()->selectRow(5); // no such row: nothing changes
    EXPECT_EQ(d->state()->selectedRow(), 1);
    d->state()->selectRow(0);
    EXPECT_EQ(d->ipInput()->joined(), QStringLiteral("192.168.10.99"));

    // Ticking DHCP and "save": unlock, DHCP 1, save, reset.
    d->dhcpBox()->click();
    EXPECT_TRUE(d->state()->devices()[0].dhcp);
    d->saveButton()->click();
    MOLV_WAIT_UNTIL(!broadcast_set::isBusy());
    // The edited address is not among the frames, because DHCP is on. The search before the save
    // adds no entry either.
    EXPECT_EQ(commands(), (Strings{"unlock_para", "setkey 100=01", "save_param_zone", "reset_printer"}));
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("设置成功"))});
    EXPECT_TRUE(sim.printer("wired").dhcp);
}

// A reply may name an address that is not four numbers from 0 to 255. Its boxes show empty, never
// the previously selected printer's, and "save" is refused with a message that names it.
TEST_F(BroadcastDialog, AnAddressTheBoxesCannotHoldShowsEmptyAndRefusesTheSave) {
    // The address itself is good, so the refusals below come from the mask. The gateway is a name,
    // which four number boxes cannot hold.
    sim::Printer odd = test::netPrinter("odd", "SN-X1", "192.168.20.5", false);
    odd.mask = "255.255.255";
    odd.gateway = "gw.local";
    sim.addPrinter(odd);
    BroadcastSet* d = openDialog();
    search(d);
    ASSERT_EQ(d->deviceList()->count(), 3);
    // Gives the first printer distinct values in both inputs, so that anything left over from its
    // row would be noticed after the change to the odd printer.
    typeInto(d->maskInput()->box(3), QStringLiteral("128"));
    typeInto(d->gatewayInput()->box(3), QStringLiteral("254"));
    EXPECT_EQ(d->state()->devices()[0].mask, QStringLiteral("255.255.255.128"));

    d->state()->selectRow(2);
    EXPECT_EQ(d->ipInput()->joined(), QStringLiteral("192.168.20.5"));
    // Checks both what the input holds and what each box displays, as the two could differ.
    for (InsIpInput* address : {d->maskInput(), d->gatewayInput()}) {
        EXPECT_EQ(address->parts(), QStringList(4, QString()));
        for (int i = 0; i < address->count(); ++i) EXPECT_EQ(address->box(i)->lineEdit()->text(), QString()) << i;
    }
    const size_t framesBefore = sim.broadcastFrames().size();
    // The mask and the gateway are both wrong here, but only the mask is named: checking stops at
    // the first bad address.
    EXPECT_EQ(save(d), QStringList{QStringLiteral("SN-X1: ") + molv::tr(QStringLiteral("MaskInvalid"))});
    EXPECT_EQ(sim.printer("odd").mask, "255.255.255");

    // One box edited: the address is that box alone, refused the same way.
    typeInto(d->maskInput()->box(3), QStringLiteral("0"));
    // Three empty boxes and a 0 join to "...0". That differs from the "..." of an emptied input,
    // so it is not skipped as empty but refused.
    EXPECT_EQ(d->state()->devices()[2].mask, QStringLiteral("...0"));
    EXPECT_EQ(save(d), QStringList{QStringLiteral("SN-X1: ") + molv::tr(QStringLiteral("MaskInvalid"))});

    // A box holds 0 to 255: an address past it shows empty boxes, not "256".
    d->state()->setMask(QStringLiteral("255.255.255.0"));
    // An empty gateway means it is not set at all, which leaves the address as the only wrong
    // value for the next save.
    d->state()->setGateway(QString());
    d->state()->setIp(QStringLiteral("256.20.5.1"));
    // The setters change the stored device; selecting the row again is what brings the values into
    // the boxes.
    d->state()->selectRow(2);
    EXPECT_EQ(d->ipInput()->parts(), QStringList(4, QString()));
    EXPECT_EQ(d->ipInput()->box(0)->lineEdit()->text(), QString());
    EXPECT_EQ(save(d), QStringList{QStringLiteral("SN-X1: ") + molv::tr(QStringLiteral("IpAddressInvalid"))});
    EXPECT_EQ(sim.broadcastFrames().size(), framesBefore) << "nothing was sent for a refused save";

    // Filled in, it is saved with every address it names.
    d->state()->setIp(QStringLiteral("192.168.20.6"));
    EXPECT_EQ(save(d), QStringList{molv::tr(QStringLiteral("设置成功"))});
    // Bytes c0 a8 14 06 are 192.168.20.6. Key 103 is missing because the gateway was left empty.
    // The list holds this one save only, so the three refused ones sent nothing.
    EXPECT_EQ(commands(), (Strings{"unlock_para", "setkey 101=c0 a8 14 06", "setkey 102=ff ff ff 00", "setkey 100=00",
                                   "save_param_zone", "reset_printer"}));
    EXPECT_EQ(sim.printer("odd").mask, "255.255.255.0");
}

// What a box shows is what it holds: "300" left for the next box shows 255, as the address has it.
TEST_F(BroadcastDialog, ACorrectedBoxShowsItsCorrection) {
    BroadcastSet* d = openDialog();
    search(d);
    typeInto(d->ipInput()->box(2), QStringLiteral("300"));
    // The third digit fills the box and moves the focus on, and the correction is complete once
    // the next box has it. Checking earlier could still see 300.
    MOLV_WAIT_UNTIL(d->ipInput()->box(3)->lineEdit()->hasFocus());
    EXPECT_EQ(d->ipInput()->box(2)->lineEdit()->text(), QStringLiteral("255"));
    // The stored address takes the corrected number, so the box and the frame that a save would
    // send agree.
    EXPECT_EQ(d->state()->devices()[0].ip, QStringLiteral("192.168.255.21"));
}

// The address boxes hold three of the widest digit whole, in every locale.
TEST_F(BroadcastDialog, EveryAddressBoxShowsItsWidestTextWhole) {
    for (const char* locale : {"en_US", "ru_RU", "ja_JP"}) {
        Translator::instance().setLocale(QLatin1String(locale));
        // Opened anew after each language change, so that the dialog is built and laid out with
        // the texts of that language.
        BroadcastSet* d = openDialog();
        search(d);
        for (const QString& value : test::widestAddresses(false)) {
            d->state()->setIp(value);
            d->state()->setMask(value);
            d->state()->setGateway(value);
            // Selecting the row again moves the stored values into the boxes; the setters above
            // only change the device.
            d->state()->selectRow(0);
            for (InsIpInput* address : {d->ipInput(), d->maskInput(), d->gatewayInput()}) {
                // Stops if the boxes do not hold the value, since the width check below would then
                // measure some other text.
                ASSERT_EQ(address->joined(), value);
                for (int i = 0; i < address->count(); ++i)
                    EXPECT_TRUE(test::showsWholeText(address->box(i)->lineEdit()))
                        << locale << ": \"" << value.toStdString() << "\" in " << address->box(i)->width() << " px";
            }
        }
        // Closes the dialog before the next language, so that only one is open at a time.
        d->frame()->closeIcon()->click();
        QCoreApplication::processEvents();
    }
}

// The list belongs to the state of one dialog. The second dialog is opened right after the first
// is closed, with no wait, and must still show nothing of the earlier search.
TEST_F(BroadcastDialog, EveryOpeningStartsEmpty) {
    BroadcastSet* d = openDialog();
    search(d);
    ASSERT_EQ(d->state()->devices().size(), 2);
    d->frame()->closeIcon()->click();
    BroadcastSet* again = openDialog();
    EXPECT_TRUE(again->state()->devices().isEmpty());
    EXPECT_EQ(again->deviceList()->count(), 0);
    EXPECT_EQ(again->ipInput()->joined(), QStringLiteral("..."));
}

// A failed search and an empty answer are treated differently: the first keeps what was found and
// shows a toast, the second clears the list without one.
TEST_F(BroadcastDialog, FailedOrEmptySearches) {
    BroadcastSet* d = openDialog();
    search(d);
    ASSERT_EQ(d->deviceList()->count(), 2);
    // The second row is chosen because a search that rebuilt the list would select the first one,
    // and that would be noticed.
    d->state()->selectRow(1);
    // A failure keeps the list and the selection.
    sim.addFault({sim::Fault::Kind::Code, "BroadcastRecv", "", 1, 0, 500, -40, "ERROR_TIMEOUT"});
    search(d);
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("BroadcastSearchErr"))});
    EXPECT_EQ(d->deviceList()->count(), 2);
    EXPECT_EQ(d->state()->selectedRow(), 1);
    sim.addFault({sim::Fault::Kind::NoReply, "BroadcastRecv", "", 3, 100});
    // With the fixture's 3000 ms the unanswered call would take long to fail. 50 ms shortens the
    // wait, and the old value is set again below for the search that needs its reply.
    Settings::instance().setTimeoutMs(QLatin1String(HttpClient::kReceiveTimeout), 50);
    search(d);
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("BroadcastSearchErr"))});
    EXPECT_EQ(d->deviceList()->count(), 2);
    Settings::instance().setTimeoutMs(QLatin1String(HttpClient::kReceiveTimeout), 3000);
    // Code 0 without a printer list empties it silently.
    sim.addFault({sim::Fault::Kind::Code, "BroadcastRecv", "", 1, 0, 500, 0, "success"});
    search(d);
    // The call itself succeeded, so there is no error to show. With no device left, the address
    // boxes go back to empty.
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(d->deviceList()->count(), 0);
    EXPECT_EQ(d->ipInput()->joined(), QStringLiteral("..."));
}

// The busy flag is shared by all dialogs and not tied to one, so a search that outlives its dialog
// still blocks the next one. Its late result belongs to the closed dialog and must not appear in
// the new one.
TEST_F(BroadcastDialog, ASearchEndingAfterItsDialogClosedLeavesTheNewerListAlone) {
    QPointer<BroadcastSet> d = openDialog();
    // A delay of 300 ms leaves time to close the first dialog and open the second while the search
    // still waits for its answer.
    sim.addFault({sim::Fault::Kind::Delay, "BroadcastRecv", "", 1, 300});
    detach(d->state()->search());
    ASSERT_TRUE(broadcast_set::isBusy());
    d->frame()->closeIcon()->click();
    // Waits until the dialog is really destroyed, not just hidden, so that the search resumes
    // without it.
    MOLV_WAIT_UNTIL(d == nullptr);
    BroadcastSet* newer = openDialog();
    // Pressed while the old search runs: nothing.
    newer->searchButton()->click();
    MOLV_WAIT_UNTIL(!broadcast_set::isBusy());
    // Lets a late result that was queued reach the new dialog, so that the checks below would see
    // it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(newer->state()->devices().isEmpty());
    EXPECT_EQ(newer->deviceList()->count(), 0);
    // The one request is the first dialog's search; the press in the new dialog sent none.
    EXPECT_EQ(sim.requests("BroadcastSend").size(), 1u);
    EXPECT_FALSE(OverlayHost::isLoadingShown());
}

// Closed while the sequence waits for an echo: the frames still go out to the end, so the printer
// is not left unlocked, but nothing is reported and the overlay goes with the dialog.
TEST_F(BroadcastDialog, ASequenceEndingAfterItsDialogClosedReportsNothing) {
    QPointer<BroadcastSet> d = openDialog();
    search(d);
    // Turns DHCP on, so the sequence is the short one of four frames, and the first of its echoes
    // is the one held back.
    d->dhcpBox()->click();
    sim.clearRequests();
    sim.addFault({sim::Fault::Kind::Delay, "BroadcastRecv", "", 1, 300});
    d->saveButton()->click();
    ASSERT_TRUE(broadcast_set::isBusy());
    ASSERT_TRUE(OverlayHost::isLoadingShown());
    d->frame()->closeIcon()->click();
    MOLV_WAIT_UNTIL(d == nullptr);
    // The overlay must already be gone while the sequence may still be running, as nothing would
    // remove it later for a dialog that no longer exists.
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    // The frames go on after the dialog is gone, so the test waits for the shared flag before it
    // looks at them.
    MOLV_WAIT_UNTIL(!broadcast_set::isBusy());
    QCoreApplication::processEvents();
    EXPECT_EQ(commands(), (Strings{"unlock_para", "setkey 100=01", "save_param_zone", "reset_printer"}));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
    // The simulated printer took the setting, which shows that the sequence did its work and only
    // the reporting stopped.
    EXPECT_TRUE(sim.printer("wired").dhcp);
}

} // namespace
} // namespace molv
