/*
 * Tests the form as widgets: which rows, editors and buttons DynamicFormScreen builds, and how
 * they follow the form data. Typing or choosing in an editor writes to the data map shared with
 * the fixture, and a choice with bindings changes the visible rows; in the other direction, values
 * read from simulated printers appear in the editors. Because a rebuild may replace editors, the
 * tests run the pending events and look an editor up again by key instead of keeping its pointer.
 */
#include "tests/app/widgets/dynamic_form/form_fixture.h"

#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <QApplication>
#include <QLineEdit>

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

class FakeWifi : public WifiNameService {
public:
    // Empty stands for a computer on no network. The tests change it between scans through the
    // pointer they keep, and the next call answers the new state.
    std::optional<QString> name;
    QCoro::Task<std::optional<QString>> wifiName() override { co_return std::optional<QString>(name); }
};

struct FormScreenTest : test::FormTest {
    // The registry is shared by the whole process, so a fake service left in it would reach the
    // tests that follow.
    ~FormScreenTest() override { ServiceRegistry::clear(); }
    DynamicFormScreen* show(const Json& records, bool perItemButtons = true, bool allReadOnly = false) {
        DynamicFormScreenOptions o;
        o.fields = dynamic_form::parseForm(QString::fromStdString(records.dump()), QStringLiteral("en_US"));
        // The screen and the fixture hold the same map, so a test sees at once what an editor
        // stores.
        o.formData = data;
        o.perItemButtons = perItemButtons;
        o.allReadOnly = allReadOnly;
        // A second call leaves the earlier screen on the page and only moves the pointer to the
        // new one.
        screen = new DynamicFormScreen(o, nav->topPage());
        return screen;
    }
    QPointer<DynamicFormScreen> screen;
};

} // namespace

TEST_F(FormScreenTest, RowButtonsFollowTheSelectionAndTheField) {
    connectPrinters({203, 203});
    show(test::sampleBasicList());
    // Two printers: no row reads, and no row write of a field meant for one printer at a time.
    EXPECT_NE(screen->settingButton(QStringLiteral("b-speed")), nullptr);
    EXPECT_EQ(screen->settingButton(QStringLiteral("b-name")), nullptr);
    EXPECT_EQ(screen->readButton(QStringLiteral("b-speed")), nullptr);
    EXPECT_FALSE(screen->visibleKeys().contains(QStringLiteral("b-volume"))); // bound, hidden at first

    device_state::drop(HttpApi::connectIdsList().last());
    // The buttons are looked up only after the rows are built again for the one printer left.
    screen->rebuild();
    EXPECT_NE(screen->settingButton(QStringLiteral("b-name")), nullptr);
    EXPECT_NE(screen->readButton(QStringLiteral("b-name")), nullptr);
    EXPECT_EQ(screen->settingButton(QStringLiteral("b-dpi")), nullptr); // read-only: read only
    EXPECT_NE(screen->readButton(QStringLiteral("b-dpi")), nullptr);
    EXPECT_EQ(screen->settingButton(QStringLiteral("b-speed"))->text(), tr(QStringLiteral("setting")));

    // Without row buttons nothing but the editors.
    show(test::sampleBasicList(), false);
    EXPECT_EQ(screen->settingButton(QStringLiteral("b-speed")), nullptr);
    EXPECT_EQ(screen->readButton(QStringLiteral("b-speed")), nullptr);
}

TEST_F(FormScreenTest, EditorsWriteTheFormDataAndADropDownRunsTheBindings) {
    show(test::sampleBasicList());
    auto* dark = qobject_cast<InsInput*>(screen->editor(QStringLiteral("b-dark")));
    ASSERT_NE(dark, nullptr);
    dark->lineEdit()->setFocus();
    QTest::keyClicks(dark->lineEdit(), QStringLiteral("-"));
    // The minus stays in the box although nothing is stored for it, so the 7 typed next makes
    // "-7".
    EXPECT_EQ(data->value(QStringLiteral("b-dark")), ""); // a lone minus is no value
    QTest::keyClicks(dark->lineEdit(), QStringLiteral("7"));
    EXPECT_EQ(data->value(QStringLiteral("b-dark")), "-7");

    auto* media = qobject_cast<SelectWidget*>(screen->editor(QStringLiteral("b-media")));
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(screen->visibleKeys().contains(QStringLiteral("b-mark")));
    media->choose(1); // "Black mark" shows the mark height
    // A rebuild left to the event loop has to be done before the rows are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(data->value(QStringLiteral("b-media")), "1");
    EXPECT_TRUE(screen->visibleKeys().contains(QStringLiteral("b-mark")));
    EXPECT_FALSE(screen->visibleKeys().contains(QStringLiteral("b-gap")));
    // The editor is fetched again, as the rebuild may have replaced the one "media" points to.
    EXPECT_EQ(qobject_cast<SelectWidget*>(screen->editor(QStringLiteral("b-media")))->shownText(),
              QStringLiteral("Black mark"));

    // A form shown read-only has no editable editor.
    show(test::sampleBasicList(), false, true);
    EXPECT_FALSE(qobject_cast<InsInput*>(screen->editor(QStringLiteral("b-name")))->lineEdit()->isEnabled());
}

TEST_F(FormScreenTest, ChoosingStaticAddressingShowsTheAddressFields) {
    const Json models = test::sampleModels()["ModelList"];
    struct Case {
        const char* prefix;
        Json list;
    };
    // Three address lists from two models, whose keys differ only in the prefix; the same steps
    // have to work on each.
    const std::vector<Case> cases{
        {"n-", models[0]["ConnectSettingConfig"]["NetSettingList"]["ParamList"]},
        {"n1-", models[0]["ConnectSettingConfig"]["NetSettingList1"]["ParamList"]},
        {"gn-", models[1]["ConnectSettingConfig"]["NetSettingList"]["ParamList"]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const auto key = [&c](const char* name) { return QString::fromLatin1(c.prefix) + QLatin1String(name); };
        data->clear();
        show(c.list);
        const QStringList addresses{key("ip"), key("mask"), key("gw")};
        for (const QString& k : addresses) EXPECT_FALSE(screen->visibleKeys().contains(k)) << k.toStdString();
        auto* dhcp = qobject_cast<SelectWidget*>(screen->editor(key("dhcp")));
        ASSERT_NE(dhcp, nullptr) << "the addressing choice runs the bindings only as a drop-down";
        // choose takes the position in the list, not the stored value: position 1 is "Static",
        // whose value is "0".
        dhcp->choose(1); // "Static"
        QCoreApplication::processEvents();
        EXPECT_EQ(data->value(key("dhcp")), "0");
        for (const QString& k : addresses) EXPECT_TRUE(screen->visibleKeys().contains(k)) << k.toStdString();
        // Looked up anew, since "dhcp" may belong to the rows from before the choice. Going back
        // to automatic has to hide the three address rows again.
        qobject_cast<SelectWidget*>(screen->editor(key("dhcp")))->choose(0); // "Automatic (DHCP)"
        QCoreApplication::processEvents();
        for (const QString& k : addresses) EXPECT_FALSE(screen->visibleKeys().contains(k)) << k.toStdString();
    }
}

TEST_F(FormScreenTest, ScanWifiStoresTheNameAndKeepsItOutOfTheLog) {
    auto wifi = std::make_shared<FakeWifi>();
    // The colon is part of the name and has to arrive unchanged in the form data and in the
    // editor.
    wifi->name = QStringLiteral("Cafe:5G");
    ServiceRegistry::set<WifiNameService>(wifi);
    show(test::samplePortList("WiFiSettingList"));
    InsButton* scan = screen->scanWifiButton(QStringLiteral("w-ssid"));
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(screen->scanWifiButton(QStringLiteral("w-pwd")), nullptr);
    // The scan is started on the state, not by a click on the button, which gives the test a task
    // to wait for.
    test::await(screen->state()->scanWifi(QStringLiteral("w-ssid")));
    EXPECT_EQ(data->value(QStringLiteral("w-ssid")), "Cafe:5G");
    EXPECT_EQ(qobject_cast<InsInput*>(screen->editor(QStringLiteral("w-ssid")))->text(), QStringLiteral("Cafe:5G"));
    // The log tells that a name was read, but the name itself stays out.
    EXPECT_TRUE(log().contains(QStringLiteral("read wifiName is:")));
    EXPECT_FALSE(log().contains(QStringLiteral("Cafe:5G")));

    wifi->name.reset(); // on no network
    test::await(screen->state()->scanWifi(QStringLiteral("w-ssid")));
    // The earlier name must not stay behind. A missing key would also read as null here.
    EXPECT_TRUE(data->value(QStringLiteral("w-ssid")).is_null());
}

TEST_F(FormScreenTest, RowSettingWritesOneFieldToTheSelectedPrinter) {
    connectPrinters({203});
    show(test::sampleBasicList());
    data->insert(QStringLiteral("b-dark"), "12");
    test::await(screen->state()->settingItem(QStringLiteral("b-dark")));
    // The write runs on after the button's task; the batch ends with its toast.
    while (!toasts.contains(tr(QStringLiteral("writeSuccess"))))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Exactly one write of key 101 is expected; the assertion also guards the [0] in the next
    // check.
    ASSERT_EQ(setKeys("p1", 101).size(), 1u);
    // The form holds the text "12"; the printer gets the number 12 as a byte.
    EXPECT_EQ(setKeys("p1", 101)[0].value.at(0), 12);
    EXPECT_FALSE(OverlayHost::isLoadingShown());
}

// A value read is shown by the editor that is there, wherever the operator is typing; only a row
// that appears or goes builds the rows again, once for all that one step changed.
TEST_F(FormScreenTest, AReadValueUpdatesItsEditorInPlaceAndANewBoundRowRebuildsOnce) {
    connectPrinters({203});
    window.show();
    QApplication::setActiveWindow(&window);
    // A line edit has the keyboard focus only in the active window, so the focus checks below need
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    show(test::sampleBasicList());
    // A widget created under a parent that is already visible stays hidden until it is shown
    // itself.
    screen->show();
    int rebuilds = 0;
    QObject::connect(screen, &DynamicFormScreen::rebuilt, [&rebuilds] { ++rebuilds; });
    // Looks the box up on each call, so the checks after a rebuild see the present editor and not
    // a deleted one.
    const auto nameBox = [this] {
        return qobject_cast<InsInput*>(screen->editor(QStringLiteral("b-name")))->lineEdit();
    };
    nameBox()->setFocus();
    QTest::keyClicks(nameBox(), QStringLiteral("Line"));

    QPointer<InsInput> dark = qobject_cast<InsInput*>(screen->editor(QStringLiteral("b-dark")));
    ASSERT_NE(dark, nullptr);
    test::await(screen->state()->readItem(QStringLiteral("b-dark")));
    QCoreApplication::processEvents();
    // The same widget as before the read: the value 8 was put into it, not into a new editor.
    ASSERT_EQ(screen->editor(QStringLiteral("b-dark")), dark.data());
    EXPECT_EQ(dark->text(), QStringLiteral("8"));
    EXPECT_TRUE(nameBox()->hasFocus());
    // Four characters were typed, so the cursor still stands behind "Line".
    EXPECT_EQ(nameBox()->cursorPosition(), 4);
    EXPECT_EQ(rebuilds, 0);

    // The media read shows the gap height: the rows once, the focus and the typing kept.
    EXPECT_FALSE(screen->visibleKeys().contains(QStringLiteral("b-gap")));
    test::await(screen->state()->readItem(QStringLiteral("b-media")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->visibleKeys().contains(QStringLiteral("b-gap")));
    // Exactly one rebuild, though the read changed both a value and the set of visible rows.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(nameBox()->hasFocus());
    EXPECT_EQ(nameBox()->text(), QStringLiteral("Line"));

    // A whole read: the buzzer's choices appear (once more); read again, every editor stays.
    test::await(screen->state()->readData());
    QCoreApplication::processEvents();
    // One for the gap height and one for the buzzer's rows; the other values of the whole read add
    // none.
    EXPECT_EQ(rebuilds, 2);
    QHash<QString, QWidget*> editors;
    for (const QString& key : screen->visibleKeys()) editors.insert(key, screen->editor(key));
    // The darkness changes from 8 to 12, so the second read brings a new value without changing
    // which rows are visible.
    sim.updatePrinter("p1", [](sim::Printer& p) { p.keys[{1, 101}] = {12}; }); // the darkness
    test::await(screen->state()->readData());
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 2);
    // Compares every visible row with the editor noted before the second read; a row that is new
    // would fail too, as its key has no entry.
    for (const QString& key : screen->visibleKeys())
        EXPECT_EQ(screen->editor(key), editors.value(key)) << key.toStdString();
    EXPECT_EQ(qobject_cast<InsInput*>(screen->editor(QStringLiteral("b-dark")))->text(), QStringLiteral("12"));
}

TEST_F(FormScreenTest, GalleryBasicSettingsOfTheLabelModelAfterARead) {
    connectPrinters({203});
    device_state::setResolution(QStringLiteral("203"));
    window.show();
    show(test::sampleBasicList());
    screen->resize(1180, 640);
    screen->show();
    test::await(screen->state()->readData());
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(MOLV_TEST_BIN_DIR "/../gallery");
    QDir().mkpath(dir);
    QWidget sheet;
    sheet.setObjectName(QStringLiteral("sheet"));
    // The selector names the sheet alone, so the white background is not passed on to the form's
    // own widgets.
    sheet.setStyleSheet(QStringLiteral("QWidget#sheet { background: #ffffff; }"));
    sheet.setAutoFillBackground(true);
    // The form moves to the sheet before the sheet is shown; given to a visible parent it would
    // stay hidden.
    screen->setParent(&sheet);
    screen->move(10, 10);
    // The 20 are a margin of 10 on both sides, matching the position 10, 10 above. The size comes
    // from the form's hint, so the picture is not bound to the 1180 by 640 set earlier.
    sheet.resize(screen->sizeHint().width() + 20, screen->sizeHint().height() + 20);
    screen->resize(screen->sizeHint());
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(dir + QStringLiteral("/dynamic_form_basic.png")));
    EXPECT_EQ(data->value(QStringLiteral("b-width")), "100");
    // Taken off the sheet, the form has no parent that would delete it, so the test does; the
    // QPointer then turns null.
    screen->setParent(nullptr);
    delete screen.data();
}
