// The port settings page: which sections a model shows, their button rows, the count notice,
// "setting" and "read" of one section, and the encryption-type watch that drives the certificate panel.
#include "tests/app/system_setting/port_set/port_set_fixture.h"
#include "tests/support/wait.h"

#include "app/system_setting/port_set/certificate_download.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/panel.h"

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using test::PortSetTest;

QStringList buttonLabels(InsButtonGroup* row) {
    QStringList labels;
    if (row)
        for (QWidget* b : row->buttons()) labels << qobject_cast<InsButton*>(b)->options().label;
    return labels;
}

TEST_P(PortSetTest, SectionsFollowTheModelInTableOrder) {
    struct Case {
        const char* printer;
        QStringList modules;
        QStringList titles;
        bool certificate;
    };
    const Case cases[] = {
        {"A",
         {"usb", "com", "ble", "net", "net1", "wifi"},
         {"usbSetting", "portSetting", "bleSetting", "netSetting", "netSetting1", "wifiSetting"},
         true},
        // No second Ethernet member at all, the other four switched off.
        {"C", {"net"}, {"netSetting"}, false},
        // "true" as text and a missing flag are off; Wi-Fi without "DownloadCertificate" has no panel.
        {"D", {"wifi"}, {"wifiSetting"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        connectPrinters({c.printer});
        ASSERT_EQ(HttpApi::batchIdsList(), ids({c.printer})) << toasts.join('|').toStdString();
        PortSet view;
        EXPECT_EQ(view.state()->shownModules(), c.modules);
        EXPECT_EQ(view.state()->showsCertificate(), c.certificate);
        QStringList titles;
        for (Panel* panel : view.findChildren<Panel*>()) {
            if (!panel->objectName().startsWith("portSection_")) continue;
            titles << panel->title();
        }
        QStringList expected;
        for (const QString& key : c.titles) expected << tr(key);
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(view.certificatePanel() != nullptr, c.certificate);
        for (const QString& key : c.modules) EXPECT_TRUE(view.state()->module(key).enabled) << key.toStdString();
        disconnectAll();
    }
}

TEST_P(PortSetTest, TheReadButtonIsOfferedForExactlyOnePrinter) {
    connectPrinters({"A"});
    PortSet view;
    PortSetState& state = *view.state();
    state.module("usb").formData->insert("u-class", "1");
    for (const QString& key : state.shownModules())
        EXPECT_EQ(buttonLabels(view.buttonRow(key)), QStringList({"setting", "read"})) << key.toStdString();

    // 1 -> 2: only the rows change; the typed value stays.
    connectPrinters({"B"});
    EXPECT_EQ(state.lastCount(), 2);
    for (const QString& key : state.shownModules())
        EXPECT_EQ(buttonLabels(view.buttonRow(key)), QStringList{"setting"}) << key.toStdString();
    EXPECT_EQ(state.module("usb").formData->value("u-class"), Json("1"));

    list().tick(rows["B"], false);
    QCoreApplication::processEvents();
    EXPECT_EQ(buttonLabels(view.buttonRow("wifi")), QStringList({"setting", "read"}));
    EXPECT_EQ(state.module("usb").formData->value("u-class"), Json("1"));
}

TEST_P(PortSetTest, ANoticeFromNoPrinterEmptiesEveryBuiltSection) {
    connectPrinters({"A"});
    PortSetState& state = makePage();
    form("wifi").choose("w-enc", "2");
    QCoreApplication::processEvents();
    ASSERT_EQ(state.certificateController()->text(), "EAP-TLS");
    state.certificateState()->setText(CertificateDownloadState::userName, "alice");
    state.module("usb").formData->insert("u-class", "1");

    // Back to none: nothing is emptied yet.
    disconnectAll();
    EXPECT_EQ(state.lastCount(), 0);
    EXPECT_EQ(state.module("usb").formData->value("u-class"), Json("1"));

    // 0 -> 2: every built section loses its values, the panel hides with empty inputs.
    connectPrinters({"A", "B"});
    EXPECT_EQ(state.lastCount(), 2);
    for (const QString& key : state.shownModules()) {
        EXPECT_TRUE(state.module(key).formData->isEmpty()) << key.toStdString();
        EXPECT_EQ(state.module(key).buttons, QStringList{"setting"});
    }
    EXPECT_EQ(state.certificateController()->text(), QString());
    EXPECT_FALSE(state.certificateState()->isShown());
    EXPECT_EQ(state.certificateState()->text(CertificateDownloadState::userName), QString());
}

TEST_P(PortSetTest, SettingWritesTheChangedFieldsOfItsOwnSectionOnly) {
    connectPrinters({"A"});
    PortSetState& state = makePage();
    test::await(state.read("wifi"));
    MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
    ASSERT_TRUE(state.module("wifi").formData->contains("w-ssid")) << "the read filled the section";
    EXPECT_TRUE(state.module("usb").formData->isEmpty());
    sim.clearRequests();

    state.module("usb").formData->insert("u-class", "1");
    state.module("wifi").formData->insert("w-ssid", "line-7");
    test::await(state.setting("wifi"));
    MOLV_WAIT_UNTIL(toasts.contains(tr("writeSuccess")));
    EXPECT_EQ(setKeyIds("A"), std::vector<int>{140});
    const sim::Bytes ssid = sim.printer("A").keys.at(sim::KeyAddress{1, 140});
    ASSERT_GT(ssid.size(), 6u);
    EXPECT_EQ(std::string(ssid.begin(), ssid.begin() + 6), "line-7");
    EXPECT_FALSE(OverlayHost::isLoadingShown());

    // Nothing else changed: the form says so and nothing is sent.
    sim.clearRequests();
    toasts.clear();
    test::await(state.setting("wifi"));
    EXPECT_EQ(toasts, QStringList{tr("tbNotChangeTip")});
    EXPECT_EQ(requestCount("PrinterOpen"), 0);
}

TEST_P(PortSetTest, TheEncryptionTypeTellsTheCertificatePanelOneTurnLater) {
    connectPrinters({"A"});
    PortSet view;
    PortSetState& state = *view.state();
    CertificateDownloadController* controller = state.certificateController();
    DynamicFormScreenState& wifi = *state.module("wifi").form;
    ASSERT_NE(view.certificatePanel(), nullptr);
    EXPECT_FALSE(view.certificatePanel()->isVisibleTo(&view));

    wifi.choose("w-enc", "2");
    EXPECT_EQ(controller->text(), QString()) << "not inside the change itself";
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->text(), "EAP-TLS");
    EXPECT_TRUE(view.certificatePanel()->isVisibleTo(&view));

    state.certificateState()->setText(CertificateDownloadState::archivePath, "/tmp/a.pfx");
    wifi.choose("w-enc", "9"); // no such choice: unchanged
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->text(), "EAP-TLS");
    wifi.choose("w-enc", "1");
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->text(), "WPA2-PSK");
    EXPECT_FALSE(view.certificatePanel()->isVisibleTo(&view));
    EXPECT_EQ(state.certificateState()->text(CertificateDownloadState::archivePath), QString());

    // Read back from the printer: the same effect.
    sim.updatePrinter("A", [](sim::Printer& p) { p.keys[{1, 141}] = {3}; });
    test::await(state.read("wifi"));
    MOLV_WAIT_EQ(controller->text(), QString("EAP-PEAP"));
    EXPECT_TRUE(view.certificatePanel()->isVisibleTo(&view));
}

INSTANTIATE_TEST_SUITE_P(Store, PortSetTest, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv
