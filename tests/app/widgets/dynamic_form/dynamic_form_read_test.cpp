/*
 * Drives the form's state object against simulated printers and checks what a read leaves behind.
 * Each test builds a form from sample records with makeForm, starts a whole read, a read of one
 * item or a change of a choice, and then compares the form data, the old values, the notices, the
 * failure dialog and the requests the simulator recorded. Connected printers and the stored
 * resolution are set before the read, as they decide whether it runs and in which unit lengths
 * appear.
 */
#include "tests/app/widgets/dynamic_form/form_fixture.h"

#include "app/request/printer_name.h"

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

struct FormReadTest : test::FormTest {
    // The key-parameter reads p1 received, in order.
    std::vector<sim::RecordedRequest> reads() const {
        std::vector<sim::RecordedRequest> out;
        // The simulator records the requests of all its printers together, so other printers'
        // reads are left out here.
        for (const auto& r : sim.requests("WriteAndReadData_Value_Key"))
            if (r.printer == "p1") out.push_back(r);
        return out;
    }
    // A key missing from the form data reads as null, which the tests see as an empty text; "not
    // read" is therefore checked against QString().
    QString value(const char* key) const {
        return dynamic_form::valueText(data->value(QString::fromLatin1(key), Json()));
    }
    // The old value is kept apart from the form data: it outlives the emptying of a hidden field
    // and is what the field gets back when shown again.
    QString old(const char* key) const {
        return dynamic_form::valueText(state->oldValues().value(QString::fromLatin1(key), Json()));
    }
};

} // namespace

TEST_F(FormReadTest, AWholeReadFillsTheFormInMillimetresAndUnpacksTheBuzzer) {
    connectPrinters({203});
    sim.updatePrinter("p1", [](sim::Printer& p) { p.keys[{1, 219}] = {0x01, 0x02, 0x0a, 0x04}; });
    // The stored resolution is what turns dots into millimetres: 800 / 203 * 25.4 is about 100.1,
    // shown as 100.
    device_state::setResolution(QStringLiteral("203"));
    makeForm(test::sampleBasicList());
    reports->busy = true; // the page's overlay
    test::await(state->readData());

    EXPECT_EQ(value("b-dpi"), QStringLiteral("203"));
    EXPECT_EQ(value("b-name"), QStringLiteral("Printer p1"));
    EXPECT_EQ(value("b-width"), QStringLiteral("100")); // 800 dots at 203 dpi
    EXPECT_EQ(old("b-width"), QStringLiteral("100"));
    // The read also rewrites the field's own description and upper limit in millimetres; without a
    // resolution the description stays "Millimetres".
    EXPECT_EQ(state->field(QStringLiteral("b-width"))->description, QStringLiteral("(1-104mm)"));
    EXPECT_EQ(state->field(QStringLiteral("b-width"))->maxValue, 104);
    // The master shows byte 0; its children's old values are the next bytes, shown by the choice "On".
    EXPECT_EQ(value("b-buzzer"), QStringLiteral("1"));
    EXPECT_EQ(old("b-volume"), QStringLiteral("2"));
    EXPECT_EQ(old("b-beepErr"), QStringLiteral("10"));
    EXPECT_EQ(old("b-beepEnd"), QStringLiteral("4"));
    EXPECT_EQ(value("b-beepEnd"), QStringLiteral("4"));
    EXPECT_FALSE(state->field(QStringLiteral("b-volume"))->hidden);

    // Children are never asked for; only the first field of the list clears the buffer.
    const auto asked = reads();
    ASSERT_EQ(asked.size(), 14u); // 17 fields less the 3 children
    EXPECT_EQ(asked[0].params["clearbuffer"], 1);
    for (size_t i = 1; i < asked.size(); ++i) EXPECT_EQ(asked[i].params["clearbuffer"], 0) << i;
    EXPECT_EQ(notices(), QStringList{tr(QStringLiteral("readSuccess"))});
    EXPECT_FALSE(reports->busy);
    EXPECT_TRUE(readFailures.isEmpty());
    // The buzzer's raw answer must not reach the log.
    EXPECT_FALSE(log().contains(QStringLiteral("01 02 0a 04")));
}

TEST_F(FormReadTest, AFourthBuzzerChildTakesTheMastersByteAsDecimalAndTheReadGoesOn) {
    connectPrinters({203});
    sim.updatePrinter("p1", [](sim::Printer& p) { p.keys[{1, 219}] = {0x01, 0x02, 0x0a, 0x04}; });
    Json records = test::sampleBasicList();
    Json fourth;
    // One pass both copies b-beepEnd and binds the new key to the buzzer. The copy is appended
    // only after the loop, as push_back on the array being walked could move its elements.
    for (Json& r : records) {
        if (r["GUID"] == "b-beepEnd") fourth = r;
        if (r["GUID"] != "b-buzzer") continue;
        // The new child is named twice: in the master's list of bound fields and in the choice "1"
        // that shows it.
        r["ParamBindList"].push_back("b-beepStart");
        for (Json& choice : r["HashList"])
            if (choice["HashValue"] == "1") choice["ItemBindList"].push_back("b-beepStart");
    }
    fourth["GUID"] = "b-beepStart";
    fourth["ParamName"] = "Beep at start";
    fourth["ShowOrder"] = 15;
    records.push_back(fourth);
    makeForm(records);
    test::await(state->readData());

    EXPECT_EQ(value("b-buzzer"), QStringLiteral("1"));
    EXPECT_EQ(old("b-beepEnd"), QStringLiteral("4"));
    // Bytes 0 to 3 serve the master and the first three children. The fourth child has index 4 and
    // falls back on byte 0, whose "01" is 1 in decimal.
    EXPECT_EQ(old("b-beepStart"), QStringLiteral("1"));
    EXPECT_EQ(value("b-beepStart"), QStringLiteral("1"));
    EXPECT_TRUE(data->contains(QStringLiteral("b-emul"))); // the fields after the buzzer are read too
    EXPECT_EQ(reads().size(), 14u); // 18 fields less the 4 children
    EXPECT_EQ(notices(), QStringList{tr(QStringLiteral("readSuccess"))});
    EXPECT_TRUE(readFailures.isEmpty());
}

TEST_F(FormReadTest, LengthsStayInDotsWithoutAUsableResolution) {
    connectPrinters({203});
    // The printer is the same 203 dpi one in both passes; only the stored resolution is unusable,
    // and that alone keeps the width at 800.
    for (const char* dpi : {"0", ""}) {
        SCOPED_TRACE(dpi);
        LogUtils::resetForTests();
        LogUtils::init();
        // The log is emptied for each pass, or the line written for "0" would still be found in
        // the pass for "", which expects none.
        test::writeFile(LogUtils::logFilePath(), {});
        device_state::setResolution(QString::fromLatin1(dpi));
        makeForm(test::sampleBasicList());
        test::await(state->readData());
        EXPECT_EQ(value("b-width"), QStringLiteral("800"));
        EXPECT_EQ(state->field(QStringLiteral("b-width"))->description, QStringLiteral("Millimetres"));
        EXPECT_EQ(log().contains(QStringLiteral("***readData***   readPrinterDPI<0")), std::string(dpi) == "0");
    }
}

TEST_F(FormReadTest, OneItemByKeyInAnyCase) {
    connectPrinters({203});
    makeForm(test::sampleBasicList());
    test::await(state->readData(true, QStringLiteral("B-SPEED")));
    const auto asked = reads();
    ASSERT_EQ(asked.size(), 1u);
    // The flag follows the field's place in the list, not the order of requests: b-speed is the
    // first one asked here and still sends 0, while b-dpi below sends 1.
    EXPECT_EQ(asked[0].params["clearbuffer"], 0); // not at position 0
    EXPECT_EQ(value("b-speed"), QStringLiteral("4"));
    EXPECT_FALSE(data->contains(QStringLiteral("b-name")));
    // A successful read of one item gives no notice, unlike a whole read.
    EXPECT_TRUE(notices().isEmpty());

    sim.clearRequests();
    test::await(state->readData(true, QStringLiteral("b-dpi")));
    EXPECT_EQ(reads().at(0).params["clearbuffer"], 1);
}

TEST_F(FormReadTest, AFailingFieldJoinsTheDialogAndAnUnusableRecordEndsTheRead) {
    connectPrinters({203});
    Json list = test::sampleBasicList();
    list[2]["FunctionType"] = 9; // b-speed cannot be asked
    makeForm(list);
    test::await(state->readData());
    ASSERT_EQ(readFailures.size(), 1);
    // One dialog with one row: the field's name and the reason, an illegal FunctionType.
    EXPECT_EQ(readFailures[0],
              (QList<InfoItem>{{QStringLiteral("Print speed"), QStringLiteral("非法的 FunctionType")}}));
    EXPECT_EQ(value("b-speed"), QString());
    EXPECT_EQ(value("b-dark"), QStringLiteral("8")); // the others are still read
    // The rows name the fields; the notice names the printer.
    const QString failed = printerName(HttpApi::batchIdsList().first()) + QStringLiteral(": ") + tr("readFail");
    EXPECT_EQ(notices(), QStringList{failed});

    // A record without a key the request needs is an error: "readFail", no dialog.
    readFailures.clear();
    reports->notices.clear();
    list[3].erase("KeyLength");
    // The first read left 8 in b-dark; without this the last check would find that old value.
    data->clear();
    makeForm(list);
    reports->busy = true;
    test::await(state->readData());
    EXPECT_EQ(notices(), QStringList{failed});
    // b-speed still has its bad FunctionType in this pass, yet no dialog may come.
    EXPECT_TRUE(readFailures.isEmpty());
    EXPECT_FALSE(reports->busy);
    EXPECT_EQ(value("b-dark"), QString()); // the error came before it
}

TEST_F(FormReadTest, NoPrinterLeftOnlyClosesTheOverlay) {
    makeForm(test::sampleBasicList());
    reports->busy = true;
    test::await(state->readData());
    EXPECT_FALSE(reports->busy);
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("重连1batchIdsList是空的")));
}

namespace {
// A drop-down whose choice "1" shows the number field "n" and "0" shows nothing.
Json boundPair(Json minValue, Json maxValue) {
    Json list = test::sampleBasicList();
    Json master = list[7]; // b-media
    master["GUID"] = "m";
    master["ParamBindList"] = Json::array({"n"});
    // "off" has no ItemBindList and so shows nothing; "on" lists "n".
    master["HashList"] =
        Json::array({{{"HashName", "off"}, {"HashValue", "0"}, {"ShowOrder", 0}, {"LanguageList", Json::array()}},
                     {{"HashName", "on"},
                      {"HashValue", "1"},
                      {"ShowOrder", 1},
                      {"LanguageList", Json::array()},
                      {"ItemBindList", {"n"}}}});
    Json number = list[3]; // b-dark, a number
    number["GUID"] = "n";
    number["BindParamGUID"] = "";
    // The sample's own limits go first, so that a null argument means a record without the key,
    // not one holding null.
    number.erase("MinValue");
    number.erase("MaxValue");
    if (!minValue.is_null()) number["MinValue"] = minValue;
    if (!maxValue.is_null()) number["MaxValue"] = maxValue;
    return Json::array({master, number});
}
} // namespace

TEST_F(FormReadTest, AShownNumberFieldGetsItsOldValueClampedToTheMaximumFirst) {
    struct Case {
        Json min, max;
        const char* old;
        const char* shown;
    };
    // With 400-300 the old 350 is cut to 300 and stays there; testing the minimum first would give
    // 400. Limits of 0 and 0 do not clamp, so 500 stays.
    const std::vector<Case> cases{{10, 300, "500", "300"}, {10, 300, "5", "10"},       {0, 0, "500", "500"},
                                  {10, Json(), "5", "10"}, {10, Json(), "500", "500"}, {400, 300, "350", "300"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.old) + " " + c.min.dump() + "-" + c.max.dump());
        data->clear();
        makeForm(boundPair(c.min, c.max));
        data->insert(QStringLiteral("m"), "1");
        data->insert(QStringLiteral("n"), c.old);
        ASSERT_TRUE(state->submit()); // the old value of "n" is now c.old
        // Hiding empties the field in the form data, so the value checked after the next choice
        // can only come from the old values.
        state->choose(QStringLiteral("m"), "0");
        EXPECT_TRUE(state->field(QStringLiteral("n"))->hidden);
        EXPECT_EQ(value("n"), QString());
        state->choose(QStringLiteral("m"), "1");
        EXPECT_FALSE(state->field(QStringLiteral("n"))->hidden);
        EXPECT_EQ(value("n"), QString::fromLatin1(c.shown));
        // Choices match by equality: the number 1 is not the text "1".
        state->choose(QStringLiteral("m"), 1);
        EXPECT_TRUE(state->field(QStringLiteral("n"))->hidden);
    }
}

TEST_F(FormReadTest, OnChangeRunsForEveryFieldButOnlyBindingsRebuild) {
    QStringList seen;
    makeForm(boundPair(Json(), Json()), [&seen](const FormFieldModel& f, const Json& v) {
        seen << f.key + QLatin1Char('=') + dynamic_form::valueText(v);
    });
    int rebuilds = 0;
    QObject::connect(state.get(), &DynamicFormScreenState::changed, [&rebuilds] { ++rebuilds; });
    data->insert(QStringLiteral("n"), "7");
    // handleChange gets only the key, so the 7 the callback reports has to be in the form data
    // beforehand.
    state->handleChange(QStringLiteral("n"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("n=7")});
    EXPECT_EQ(rebuilds, 0);
    // "m" has a bound field, so its change alone emits changed.
    state->handleChange(QStringLiteral("m"));
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(FormReadTest, RowReadIsGuardedAndTheGroupingFollowsANewFieldList) {
    connectPrinters({203});
    makeForm(test::sampleBasicList());
    EXPECT_EQ(state->buzzerKey(), QStringLiteral("b-buzzer"));
    test::await(state->readItem(QStringLiteral("b-speed")));
    EXPECT_FALSE(state->isItemReading());
    EXPECT_EQ(value("b-speed"), QStringLiteral("4"));

    // Pages keep the form across models: the buzzer grouping goes with the fields.
    state->setFields(dynamic_form::parseForm(QString::fromStdString(test::samplePortList("NetSettingList").dump()),
                                             QStringLiteral("en_US")));
    EXPECT_EQ(state->buzzerKey(), QString());
    // Without a buzzer the child list holds one empty text; it is not an empty list.
    EXPECT_EQ(state->buzzerChildList(), QStringList{QString()});
}
