/*
 * Takes a settings form from edited values to the commands that simulated printers receive. A
 * typical test calls readForm, edits the shared FormData, lets submit pick the changed fields,
 * hands those items to writeData, and then looks at the simulator's requests, the notices and the
 * failure groups. A successful submit also moves the old values, so a later submit sees only newer
 * changes and the fields a printer refused. Printer selection and resolution live in device_state
 * and steer the outcome, which is why some tests change them between two calls.
 */
#include "tests/app/widgets/dynamic_form/form_fixture.h"
#include "tests/support/wait.h"

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

struct FormWriteTest : test::FormTest {
    // Connects the printers, reads the form from the first one and forgets what was asked.
    void readForm(const std::vector<int>& dpis, const Json& records = test::sampleBasicList()) {
        // The order matters: the resolution must be set before makeForm, because parsing uses it
        // to turn the dot bounds of length fields into millimetres, and readData needs connected
        // printers. Notices and requests are cleared last, so that a test counts only what follows
        // the read.
        connectPrinters(dpis);
        device_state::setResolution(QString::number(dpis.front()));
        makeForm(records);
        test::await(state->readData());
        reports->notices.clear();
        sim.clearRequests();
    }
    // No items and an empty list both give an empty result, so tests that need the difference
    // check the optional itself.
    QStringList itemKeys(const std::optional<QList<Json>>& items) const {
        QStringList out;
        if (items)
            for (const Json& i : *items) out << QString::fromStdString(i["key"].get<std::string>());
        return out;
    }
    void write(const QList<Json>& items) { test::await(state->writeData(items)); }
    // Takes only as many bytes as the command's length states, so a comparison covers the size of
    // the value as well.
    static std::vector<uint8_t> bytes(const sim::V1Command& c) { return {c.value.begin(), c.value.begin() + c.length}; }
};

} // namespace

// One submitted value becomes different dots for each printer: 50 * 203 / 25.4 = 399.6 rounds to
// 400 = 0x0190, and 50 * 300 / 25.4 = 590.6 rounds to 591 = 0x024f. Both go out low byte first.
TEST_F(FormWriteTest, MillimetresBecomeEachPrintersOwnDots) {
    readForm({203, 300});
    data->insert(QStringLiteral("b-width"), "50");
    const auto items = state->submit();
    ASSERT_EQ(itemKeys(items), QStringList{QStringLiteral("b-width")});
    write(*items);
    ASSERT_EQ(setKeys("p1", 102).size(), 1u);
    ASSERT_EQ(setKeys("p2", 102).size(), 1u);
    EXPECT_EQ(bytes(setKeys("p1", 102)[0]), (std::vector<uint8_t>{0x90, 0x01})); // 400
    EXPECT_EQ(bytes(setKeys("p2", 102)[0]), (std::vector<uint8_t>{0x4f, 0x02})); // 591
    EXPECT_EQ((*items)[0]["value"], "50"); // the shared items are left as they were
    EXPECT_EQ(notices(), QStringList{tr(QStringLiteral("writeSuccess"))});
    EXPECT_FALSE(state->isWriting());
}

// The steps share one form, and each successful submit sets the base for the next. That is why
// b-name, returned once after the second printer is deselected, is missing from the later result
// although its text is still "renamed".
TEST_F(FormWriteTest, WhatCountsAsAChange) {
    readForm({203, 203});
    // Nothing changed.
    EXPECT_FALSE(state->submit());
    EXPECT_EQ(notices(), QStringList{tr(QStringLiteral("tbNotChangeTip"))});

    // A field that must not go to several printers is no candidate while two are selected.
    data->insert(QStringLiteral("b-name"), "renamed");
    EXPECT_FALSE(state->submit());
    device_state::select(HttpApi::batchIdsList().last(), false);
    EXPECT_EQ(itemKeys(state->submit()), QStringList{QStringLiteral("b-name")});

    // A required field left empty beside another change: only the toast, no old value moves.
    reports->notices.clear();
    // A failed required check must leave the old values alone. Had b-dark moved to 9 here, it
    // would no longer be found as a change once b-speed is back at its old value of 4.
    data->insert(QStringLiteral("b-speed"), "");
    data->insert(QStringLiteral("b-dark"), "9");
    EXPECT_FALSE(state->submit());
    EXPECT_EQ(notices(), QStringList{tr(QStringLiteral("unNoneTip"))});
    EXPECT_EQ(state->oldValues().value(QStringLiteral("b-dark")), "8");
    data->insert(QStringLiteral("b-speed"), "4");
    EXPECT_EQ(itemKeys(state->submit()), QStringList{QStringLiteral("b-dark")});

    // After a reset every candidate with a value counts as changed.
    state->reset();
    data->insert(QStringLiteral("b-speed"), "4");
    EXPECT_FALSE(state->submit()); // the other required fields are empty now
}

// No printer is connected, so the fields alone decide. With every record read-only there is
// nothing to compare, and submit returns nothing without the toast about unchanged values.
TEST_F(FormWriteTest, AFormWithoutCandidatesSaysNothing) {
    Json list = test::sampleBasicList();
    for (Json& r : list) r["IsReadOnly"] = true;
    makeForm(list);
    EXPECT_FALSE(state->submit());
    EXPECT_TRUE(notices().isEmpty());
    // An unknown key is passed over silently, while an existing field with an empty value gives a
    // notice. The single notice expected at the end proves both.
    EXPECT_FALSE(state->submitSpecifiedItem(QStringLiteral("no-such-key")));
    data->insert(QStringLiteral("b-name"), "");
    EXPECT_FALSE(state->submitSpecifiedItem(QStringLiteral("b-name")));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("item Printer name is null")});
}

// The buzzer's parts share one key value, low byte first: 1 + 2 * 256 + 3 * 65536 + 4 * 16777216 =
// 67305985. Two changed children therefore add their master once, behind them, and the bytes of
// the untouched parts keep what was read, 01 and 02.
TEST_F(FormWriteTest, AChangedBuzzerChildWritesThePackedMasterOnce) {
    readForm({203, 203});
    // The printers answer 01 02 01 01: on, medium volume, both beeps.
    ASSERT_EQ(data->value(QStringLiteral("b-volume")), "2");
    data->insert(QStringLiteral("b-beepErr"), "3");
    data->insert(QStringLiteral("b-beepEnd"), "4");
    const auto items = state->submit();
    EXPECT_EQ(itemKeys(items), (QStringList{"b-beepErr", "b-beepEnd", "b-buzzer"}));
    // An edit while the batch runs does not reach the printers: they all get what was submitted.
    data->insert(QStringLiteral("b-beepEnd"), "9");
    write(*items);
    for (const char* p : {"p1", "p2"}) {
        const auto master = setKeys(p, 219);
        ASSERT_EQ(master.size(), 1u) << p;
        EXPECT_EQ(bytes(master[0]), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04})) << p; // 67305985
        EXPECT_TRUE(setKeys(p, 0).empty()) << p; // children are never written themselves
    }
}

// A part has one byte, 255 at most, so 300 cannot be packed and no buzzer command goes out. The
// failure is reported under the master's label, not the volume's, and the darkness of the same
// batch is still written.
TEST_F(FormWriteTest, ABuzzerPartBeyondAByteFailsTheMasterOnly) {
    readForm({203});
    data->insert(QStringLiteral("b-volume"), "300");
    data->insert(QStringLiteral("b-dark"), "9");
    write(*state->submit());
    EXPECT_TRUE(setKeys("p1", 219).empty());
    EXPECT_EQ(setKeys("p1", 101).size(), 1u);
    ASSERT_EQ(writeFailures.size(), 1);
    ASSERT_EQ(writeFailures[0].size(), 1);
    EXPECT_EQ(writeFailures[0][0].items,
              (QList<InfoItem>{{QStringLiteral("Buzzer"), tr(QStringLiteral("formInvalidValue"))}}));
}

// The items are built by hand so that a source can carry its own follow-ups. The darkness lists
// reset_printer first, yet it must come out last, behind the save and the test print, and each
// follow-up is sent once for the batch.
TEST_F(FormWriteTest, UnlockOnlyWithAKeyItemAndFollowUpsOnceWithResetLast) {
    readForm({203});
    Json emul = state->field(QStringLiteral("b-emul"))->source;
    Json dark = state->field(QStringLiteral("b-dark"))->source;
    dark["FollowUp"] = "reset_printer;save_param_zone;print_test";
    const QList<Json> items{{{"value", "1"}, {"key", "b-emul"}, {"source", emul}},
                            {{"value", "9"}, {"key", "b-dark"}, {"source", dark}}};
    write(items);
    EXPECT_EQ(doNames("p1"),
              (std::vector<std::string>{"unlock_para", "save_param_zone", "print_test", "reset_printer"}));
    // The first written item carries the clear-buffer flag.
    const auto writes = sim.requests("WriteAndReadData_Value_Key");
    ASSERT_GE(writes.size(), 3u); // resolution, then the two items
    EXPECT_EQ(writes[1].params["clearbuffer"], 1);
    EXPECT_EQ(writes[2].params["clearbuffer"], 0);

    sim.clearRequests();
    // This item names its target by ValID instead of a key id. With the follow-ups emptied,
    // unlock_para would be the only "do" command left, so an empty list shows that no unlock was
    // sent.
    Json byValue = emul;
    byValue["FunctionType"] = 2;
    byValue["ValID"] = "language";
    byValue["FollowUp"] = "";
    write({{{"value", "zpl"}, {"key", "b-emul"}, {"source", byValue}}});
    EXPECT_TRUE(doNames("p1").empty());
    EXPECT_EQ(sim.printer("p1").values.at("language"), "zpl");
}

// Failures are gathered by printer: two refused items make one group with two rows, and p1 and p3
// are written all the same. The rows do not follow the order of the edits, since darkness was
// changed first and is listed second.
TEST_F(FormWriteTest, OnePrinterFailingTwoItemsGivesOneGroupWithTwoRows) {
    readForm({203, 203, 203});
    data->insert(QStringLiteral("b-dark"), "9");
    data->insert(QStringLiteral("b-speed"), "2");
    const auto items = state->submit();
    ASSERT_EQ(items->size(), 2);
    // p2 reads its resolution, then refuses both writes.
    sim.addFault({.kind = sim::Fault::Kind::Code,
                  .funcname = "WriteAndReadData_Value_Key",
                  .printer = "p2",
                  .count = 3,
                  .code = 601});
    write(*items);
    ASSERT_EQ(writeFailures.size(), 1);
    const QList<InfoGroupItem>& groups = writeFailures[0];
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].name, QStringLiteral("Printer 2"));
    ASSERT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].items[0].sn, QStringLiteral("Print speed"));
    EXPECT_EQ(groups[0].items[1].sn, QStringLiteral("Print darkness"));
    EXPECT_EQ(setKeys("p1", 101).size(), 1u);
    EXPECT_EQ(setKeys("p3", 101).size(), 1u);
    EXPECT_FALSE(reports->busy);
}

// An address with empty parts fails before it is sent, but it must not cost the other items their
// follow-ups. The gateway and the DHCP flag arrive, and the unlock, save and reset each go out
// once.
TEST_F(FormWriteTest, AnAddressThatCannotBeEncodedFailsThatItemOnly) {
    const Json net = test::samplePortList("NetSettingList");
    readForm({203}, net);
    data->insert(QStringLiteral("n-ip"), "192...");
    data->insert(QStringLiteral("n-gw"), "10.0.0.1");
    data->insert(QStringLiteral("n-dhcp"), "1");
    write(*state->submit());
    EXPECT_EQ(sim.printer("p1").gateway, "10.0.0.1");
    EXPECT_EQ(sim.printer("p1").dhcp, true);
    EXPECT_EQ(doNames("p1"), (std::vector<std::string>{"unlock_para", "save_param_zone", "reset_printer"}));
    ASSERT_EQ(writeFailures.size(), 1);
    EXPECT_EQ(writeFailures[0].at(0).items,
              (QList<InfoItem>{{QStringLiteral("IP address"), tr(QStringLiteral("formInvalidValue"))}}));
}

// The fault is used up by p2's resolution query, which comes before the items. Sent as dots, 50
// would print about 6 mm wide at 203 dpi, so the field fails for p2 while p1 gets its command.
TEST_F(FormWriteTest, LengthsAreNotWrittenAsDotsWhenAPrintersResolutionIsUnknown) {
    readForm({203, 203});
    data->insert(QStringLiteral("b-width"), "50");
    // p2 cannot tell its resolution: the millimetres the form shows must not reach it as dots.
    sim.addFault({.kind = sim::Fault::Kind::Code,
                  .funcname = "WriteAndReadData_Value_Key",
                  .printer = "p2",
                  .count = 1,
                  .code = 601});
    write(*state->submit());
    EXPECT_EQ(setKeys("p1", 102).size(), 1u);
    EXPECT_TRUE(setKeys("p2", 102).empty());
    ASSERT_EQ(writeFailures.size(), 1);
    EXPECT_EQ(writeFailures[0].at(0).items,
              (QList<InfoItem>{{QStringLiteral("Label width (mm)"), tr(QStringLiteral("formDpiUnknown"))}}));

    // A form that shows dots (no connected resolution) writes the value as it stands.
    writeFailures.clear();
    sim.clearRequests();
    // The form is not built again, so the write follows the resolution held now, not the one it
    // was parsed with. With none set, 60 goes out as the bytes 60 and 0; taken as millimetres at
    // 203 dpi it would have become 480.
    device_state::setResolution(QString());
    sim.addFault({.kind = sim::Fault::Kind::Code,
                  .funcname = "WriteAndReadData_Value_Key",
                  .printer = "p2",
                  .count = 1,
                  .code = 0});
    data->insert(QStringLiteral("b-width"), "60");
    write(*state->submit());
    ASSERT_EQ(setKeys("p2", 102).size(), 1u);
    EXPECT_EQ(bytes(setKeys("p2", 102)[0]), (std::vector<uint8_t>{60, 0}));
}

// The form is destroyed while its write task is still held here, so the coroutine has to finish
// without it. Both items still reach p1, and the busy state is taken back.
TEST_F(FormWriteTest, TheBatchEndsWhenTheFormGoesAndValuesStayOutOfTheLog) {
    readForm({203, 203});
    data->insert(QStringLiteral("b-width"), "50");
    data->insert(QStringLiteral("b-menuPwd"), "Pw-7731x");
    device_state::select(HttpApi::batchIdsList().last(), false); // the password field goes to one printer only
    const auto items = state->submit();
    ASSERT_EQ(items->size(), 2);
    QCoro::Task<void> running = state->writeData(*items);
    state.reset();
    test::await(std::move(running));
    EXPECT_EQ(setKeys("p1", 180).size(), 1u);
    EXPECT_EQ(setKeys("p1", 102).size(), 1u);
    EXPECT_FALSE(reports->busy);
    // Written values are masked in the log. The width is looked for as 400, the dots of 50 mm at
    // 203 dpi, because the converted number must stay out as well.
    const QString written = log();
    EXPECT_FALSE(written.contains(QStringLiteral("Pw-7731x")));
    EXPECT_FALSE(written.contains(QStringLiteral("new value is400")));
    EXPECT_TRUE(written.contains(QStringLiteral("new value is") + QLatin1String(redact::kMask)));
}

// The item goes straight to writeData, past submit, so writeData itself has to cope with an empty
// selection. It shows no success notice and does not log the line that announces a reconnect after
// 0.5 seconds.
TEST_F(FormWriteTest, NoPrinterSelectedWritesNothing) {
    makeForm(test::sampleBasicList());
    write({{{"value", "1"}, {"key", "b-dark"}, {"source", state->field(QStringLiteral("b-dark"))->source}}});
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("0.5秒后执行重连")));
}

// A field a printer refused is still a change: the next Set sends it again, by the whole form or
// by the row's button; what every printer took is not sent again.
TEST_F(FormWriteTest, AFieldAPrinterRefusedIsSentAgainByTheNextSet) {
    readForm({203, 203});
    // What the printer holds; none before anything was written to it.
    const auto darkness = [this](const char* printer) {
        // A named copy, so that the iterator stays valid until the return.
        const auto keys = sim.printer(printer).keys;
        const auto it = keys.find(sim::KeyAddress{1, 101});
        return it == keys.end() ? std::optional<sim::Bytes>() : it->second;
    };
    struct Case {
        const char* name;
        sim::Fault::Kind refusal;
        const char* dark;
        const char* speed; // none: the row's button writes the darkness alone
    };
    // The cases run on one form, one after the other, so each needs new values: darkness 9, 10 and
    // 11, speed 2 and 3. A value used before would be no change.
    const Case cases[] = {
        {"refused code, whole form", sim::Fault::Kind::Code, "9", "2"},
        // A reply that came whole but is no JSON tells nothing of what the printer did.
        {"undecodable reply, whole form", sim::Fault::Kind::NonJson, "10", "3"},
        {"refused code, row button", sim::Fault::Kind::Code, "11", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data->insert(QStringLiteral("b-dark"), c.dark);
        if (c.speed) data->insert(QStringLiteral("b-speed"), c.speed);
        sim::Fault refusal{c.refusal, "WriteAndReadData_Value_Key", "p2", 1, 0, 500, 601, "ERROR"};
        // Limits the fault to the darkness command. Without this the resolution query, which uses
        // the same function name, could use up its single count.
        refusal.command = "setkey 101";
        sim.addFault(refusal);
        writeFailures.clear();
        sim.clearRequests();
        if (c.speed) {
            write(*state->submit());
        } else {
            // The end of this await is not taken as the end of the write, so the results are
            // looked at only once isWriting is false.
            test::await(state->settingItem(QStringLiteral("b-dark")));
            MOLV_WAIT_UNTIL(!state->isWriting());
        }
        ASSERT_EQ(writeFailures.size(), 1);
        EXPECT_EQ(writeFailures[0].at(0).name, QStringLiteral("Printer 2"));
        EXPECT_EQ(setKeys("p2", 101).size(), 1u) << "sent once, not repeated";
        // p1 took the new darkness, while p2 still holds that of the round before, or none in the
        // first round.
        EXPECT_NE(darkness("p2"), darkness("p1"));

        reports->notices.clear();
        // A field counts as unchanged only after every printer took it. In the first case p1 has
        // darkness 9 and p2 has not, so it is offered again and goes to both, while speed 2 is
        // settled.
        const auto again = state->submit();
        ASSERT_TRUE(again) << reports->notices.join(u'|').toStdString();
        EXPECT_EQ(itemKeys(again), QStringList{QStringLiteral("b-dark")}) << "the speed every printer took stays";
        write(*again);
        EXPECT_EQ(notices(), QStringList{tr(QStringLiteral("writeSuccess"))});
        EXPECT_EQ(darkness("p2"), darkness("p1"));
        // Two printers without any darkness would compare equal too, so this makes sure that one
        // was written.
        EXPECT_TRUE(darkness("p1"));
        reports->notices.clear();
        EXPECT_FALSE(state->submit());
        EXPECT_EQ(notices(), QStringList{tr(QStringLiteral("tbNotChangeTip"))});
    }
}
