// The add-printer form's rules: checks in their order, group choices, the open record, the stored
// rows and the broadcast matching.
#include "app/widgets/add_printer/add_printer_info.h"

#include <gtest/gtest.h>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using namespace add_printer;

// Holds one group for each kind of connection. The ids run from 1 in list order, and chosen relies
// on that to find a group by its id.
const std::vector<TbGroup> kGroups{{1, QStringLiteral("defaultGroupName"), kUsb, {}, {}},
                                   {2, QStringLiteral("com"), kCom, {}, {}},
                                   {3, QStringLiteral("lan"), kEthernet, {}, {}},
                                   {4, QStringLiteral("wide"), kBroadcast, {}, {}}};

// Gives the form as it stands right after a group was picked, with that group's defaults filled
// in. The id must be from 1 to 4, since it is used as an index without a check.
AddPrinterInfo chosen(std::int64_t groupId) {
    AddPrinterInfo form;
    applyGroup(form, kGroups[groupId - 1]);
    return form;
}

// The first failing check of the whole confirm.
QString firstFailure(const AddPrinterInfo& form, bool showModel, const std::vector<TbGroup>& groups = kGroups) {
    // The groups are looked at only once the early checks have passed, so a form that fails both
    // reports the early failure. An empty text means that nothing failed.
    const QString early = checkBeforeGroups(form, showModel);
    return early.isEmpty() ? checkWithGroups(form, groups) : early;
}

TEST(AddPrinterChecks, FirstFailureInOrder) {
    struct Case {
        const char* what;
        AddPrinterInfo form;
        bool showModel;
        std::vector<TbGroup> groups;
        const char* expected;
    };
    AddPrinterInfo noGroup;
    noGroup.groupId = 0;
    AddPrinterInfo negativeKind;
    negativeKind.interface = -1;
    // The form keeps its Ethernet kind and port, but no row has id 99, so the failure comes from
    // the group lookup and not from the kind.
    AddPrinterInfo groupGone = chosen(3);
    groupGone.groupId = 99;
    // Choosing the Ethernet group filled in port 9100, so it has to be cleared to get a form
    // without one. Its address is missing too.
    AddPrinterInfo tcpUntouched = chosen(3);
    tcpUntouched.port.reset();
    AddPrinterInfo tcpNoIp = chosen(3);
    AddPrinterInfo tcpEmptied = chosen(3);
    // The optional now holds a value, though an empty one. The check asks whether an address was
    // ever set, so this form passes while tcpNoIp, whose ip is nullopt, fails.
    tcpEmptied.ip = QString();
    AddPrinterInfo comDefaults = chosen(2);
    AddPrinterInfo comNoFlow = chosen(2);
    // The COM group supplies baud rate, parity and stop bit but neither the serial port nor the
    // flow control. The forms here add these one at a time, and only the one with both passes.
    comNoFlow.serialNumber = QStringLiteral("COM3");
    AddPrinterInfo comComplete = comNoFlow;
    comComplete.control = QStringLiteral("n");
    AddPrinterInfo broadcast = chosen(4);
    // An untouched form stands for group 1 with USB. Turning that row into a COM group makes form
    // and row disagree, which is reported as "procedure".
    std::vector<TbGroup> group1IsCom = kGroups;
    group1IsCom[0].type = kCom;

    // The first form lacks both a group and a model while the picker is shown, so it fixes which
    // of the two messages comes first.
    const Case cases[] = {
        {"no group beats a missing model", noGroup, true, kGroups, "errorGroupText"},
        {"picker shown, no model", AddPrinterInfo{}, true, kGroups, "errorModelText"},
        {"broadcast needs no model", broadcast, true, kGroups, ""},
        {"negative kind", negativeKind, false, kGroups, "errorPortText"},
        {"untouched form is group 1, USB", AddPrinterInfo{}, false, kGroups, ""},
        {"group 1 is not a USB group", AddPrinterInfo{}, false, group1IsCom, "procedure"},
        {"group no row has", groupGone, false, kGroups, "groupGone"},
        {"Ethernet without address", tcpNoIp, false, kGroups, "errorIpPort"},
        {"Ethernet without port", tcpUntouched, false, kGroups, "errorIpPort"},
        {"Ethernet address typed and emptied", tcpEmptied, false, kGroups, ""},
        {"COM with only the group's defaults", comDefaults, false, kGroups, "setPortError"},
        {"COM without flow control", comNoFlow, false, kGroups, "setPortError"},
        {"COM complete", comComplete, false, kGroups, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstFailure(c.form, c.showModel, c.groups), QString::fromLatin1(c.expected)) << c.what;
}

TEST(AddPrinterGroupChoice, SetsKindAndDefaultsAndKeepsEarlierValues) {
    AddPrinterInfo form;
    // The result tells whether the model picker is to be shown; the kind, the id and the defaults
    // are set in the form itself.
    EXPECT_FALSE(applyGroup(form, kGroups[2]));
    EXPECT_EQ(form.interface, kEthernet);
    EXPECT_EQ(form.groupId, 3);
    EXPECT_EQ(form.port, QStringLiteral("9100"));
    EXPECT_FALSE(form.ip.has_value());

    EXPECT_FALSE(applyGroup(form, kGroups[1]));
    EXPECT_EQ(form.interface, kCom);
    EXPECT_EQ(form.baudRate, 115200);
    EXPECT_EQ(form.parityCheck, QStringLiteral("n"));
    EXPECT_EQ(form.stopBit, QStringLiteral("1"));
    // These two have no default. They stay unset until the user picks them, and until then the COM
    // checks fail.
    EXPECT_FALSE(form.serialNumber.has_value());
    EXPECT_FALSE(form.control.has_value());
    EXPECT_EQ(form.port, QStringLiteral("9100")) << "the Ethernet port survives the switch to COM";

    EXPECT_TRUE(applyGroup(form, kGroups[3])) << "only a broadcast group shows the model picker";
}

TEST(AddPrinterOpenRecord, AnyModelFirstAbsentValuesLeftOut) {
    // Model, interface and baud rate are written even for an untouched form; the other members
    // appear only once they have a value.
    EXPECT_EQ(openRecord(AddPrinterInfo{}).dump(), R"({"model":"ANY","interface":0,"baudRate":0})");
    EXPECT_EQ(openRecord(AddPrinterInfo{}, QStringLiteral("SN1")).dump(),
              R"({"model":"ANY","interface":0,"baudRate":0,"sn":"SN1"})");

    // The form goes through Ethernet before COM, so the record must still carry what the first
    // choice left behind: the emptied address as "" and the port 9100. An unset address would be
    // left out instead.
    AddPrinterInfo form = chosen(3);
    form.ip = QString();
    applyGroup(form, kGroups[1]);
    form.serialNumber = QStringLiteral("COM3");
    form.control = QStringLiteral("x");
    EXPECT_EQ(
        openRecord(form).dump(),
        R"({"model":"ANY","interface":1,"serialNumber":"COM3","baudRate":115200,"parityCheck":"n","stopBit":"1","control":"x","ip":"","port":"9100"})");

    // The row carries the same values but the flow control.
    const Json row = serialRow(form, QString(), QStringLiteral("V1")).toJson();
    EXPECT_FALSE(row.contains("control"));
    EXPECT_EQ(row["port"], "9100");
    EXPECT_EQ(row["ip"], "");
    EXPECT_EQ(row["baud_rate"], 115200);
}

TEST(AddPrinterBroadcast, MatchesNameExactlyAndTakesPortAsText) {
    const Json list = Json::parse(R"([
        {"name": "KL-610", "sn": "S1", "ip": "10.0.0.5", "port": 9100, "fw": "V3"},
        {"name": "kl-610", "sn": "S2", "ip": "10.0.0.6", "port": 9100},
        "not a printer",
        {"sn": "S3", "ip": "10.0.0.7", "port": "9101"},
        {"name": "", "sn": "S4", "ip": "10.0.0.8", "port": "9102"},
        {"name": "KL-610", "ip": "10.0.0.9", "port": "9103"}
    ])");
    // The first and the last element match. The lower-case name, the bare text and the elements
    // with a missing or empty name are passed over without an error.
    const auto found = matchingBroadcastPrinters(list, QStringLiteral("KL-610"));
    ASSERT_EQ(found.size(), 2u);
    // The list has this port as a number and others as text; both come out as text.
    EXPECT_EQ(found[0].port, QStringLiteral("9100"));
    EXPECT_EQ(found[0].fw, QStringLiteral("V3"));
    EXPECT_FALSE(found[1].sn.has_value());

    const auto empty = matchingBroadcastPrinters(list, QString());
    // The element S3 has no name at all, which is not the same as an empty one, so S4 is the
    // single match.
    ASSERT_EQ(empty.size(), 1u) << "an empty model matches only an empty name";
    EXPECT_EQ(empty[0].sn, QStringLiteral("S4"));

    // An update sets sn and version only where the element has them.
    AddPrinterInfo form = chosen(4);
    form.model = QStringLiteral("KL-610");
    // The second match has neither sn nor fw, so both columns must be missing from the statement.
    const GuardedWrite change = updateInExistingGroup(broadcastRow(form, found[1]), 7);
    EXPECT_FALSE(change.sql.contains(QStringLiteral("`sn`")));
    EXPECT_FALSE(change.sql.contains(QStringLiteral("`version`")));
    // Parameters are bound by position, so a column that is left out must take its value with it.
    // The 7 passed in the call follows the address and the port.
    EXPECT_EQ(change.parameters, Json::array({4, "KL-610", 0, "KL-610", 3, "10.0.0.9", "9103", 7, 4}));
}

TEST(AddPrinterChoices, FixedListsAndModelsFromTheConfiguration) {
    EXPECT_EQ(baudRates().size(), 11);
    // A choice pairs the text shown with a typed value: here the label is "2400" and the value is
    // the number 2400.
    EXPECT_EQ(baudRates().first(), (SelItem{QStringLiteral("2400"), 2400}));
    EXPECT_EQ(flowControls().at(1), (SelItem{QStringLiteral("RTS/CST"), QStringLiteral("c")}));
    EXPECT_EQ(interfaceKinds().at(1), (SelItem{QStringLiteral("COM"), kCom}));
    // A configuration without a model list gives no choices instead of failing.
    EXPECT_TRUE(modelChoices(Json::object()).isEmpty());
    const auto models = modelChoices(Json::parse(R"({"ModelList":[{"ModelName":"A"},{"ModelName":"B"}]})"));
    ASSERT_EQ(models.size(), 2);
    // A model's name serves as both label and value, and the order of the configuration is kept.
    EXPECT_EQ(models[1], (SelItem{QStringLiteral("B"), QStringLiteral("B")}));
}

} // namespace
} // namespace molv
