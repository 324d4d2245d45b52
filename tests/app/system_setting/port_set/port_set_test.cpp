// The port settings page: which sections a model shows, their button rows, the count notice,
// "setting" and "read" of one section, and the encryption-type watch that drives the certificate panel.
#include "tests/app/system_setting/port_set/port_set_fixture.h"
#include "tests/support/wait.h"

#include "app/system_setting/port_set/certificate_download.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/segmented_input.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "tests/app/widgets/row_geometry.h"

#include <QApplication>
#include <QLineEdit>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using test::PortSetTest;

// The page shown in an active window, so that key presses reach its editors.
void showActive(PortSet& view) {
    // Key events go to the focused editor of the active window, so tests that type call this
    // before typeInto.
    view.resize(1280, 720);
    view.show();
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    // A fatal assertion in a helper returns from the helper only, and the calling test runs on. It
    // also requires the helper to return void.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
}

// Static addressing chosen in the Ethernet section's drop-down: the address rows show.
void chooseStatic(PortSet& view) {
    // The choice goes through the drop-down, as an operator's would, and takes an index rather
    // than a value. The address rows appear only after the events are processed, so callers can
    // use address() once this returns.
    auto* dhcp = qobject_cast<SelectWidget*>(view.form("net")->editor("n-dhcp"));
    ASSERT_NE(dhcp, nullptr);
    dhcp->choose(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.form("net")->visibleKeys().contains("n-ip"));
}

// Looked up at each use: a language switch or a rebuild replaces the editors, and a pointer kept
// from before would no longer belong to the page. The result is null when the row has no such
// editor.
SegmentedInput* address(PortSet& view, const char* key) {
    return qobject_cast<SegmentedInput*>(view.form("net")->editor(QLatin1String(key)));
}

void typeInto(QLineEdit* edit, const QString& text) {
    // The old text is removed and the new one entered by key presses, because QLineEdit reports
    // those as edits by the user, while setText would emit textChanged without textEdited.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QStringList buttonLabels(InsButtonGroup* row) {
    // A missing row yields an empty list, so the comparison in the test fails with a readable
    // difference instead of a crash on a null pointer.
    QStringList labels;
    if (row)
        for (QWidget* b : row->buttons()) labels << qobject_cast<InsButton*>(b)->options().label;
    return labels;
}

// The page is built anew for each printer after it is connected, and the state's answer is
// compared with the widgets drawn from it.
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
        // Exactly this printer must be selected before the page is made, or the sections of
        // another model would be judged. The toasts are printed because they tell why a connection
        // failed.
        ASSERT_EQ(HttpApi::batchIdsList(), ids({c.printer})) << toasts.join('|').toStdString();
        PortSet view;
        EXPECT_EQ(view.state()->shownModules(), c.modules);
        EXPECT_EQ(view.state()->showsCertificate(), c.certificate);
        QStringList titles;
        // Titles are gathered in the order the panels are found and compared as lists, so a wrong
        // order fails as well as a missing section. Other panels on the page are skipped by the
        // object name's prefix.
        for (Panel* panel : view.findChildren<Panel*>()) {
            if (!panel->objectName().startsWith("portSection_")) continue;
            titles << panel->title();
        }
        QStringList expected;
        for (const QString& key : c.titles) expected << tr(key);
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(view.certificatePanel() != nullptr, c.certificate);
        for (const QString& key : c.modules) EXPECT_TRUE(view.state()->module(key).enabled) << key.toStdString();
        // Without this the next printer would join the selection and the count would be two.
        disconnectAll();
    }
}

// One page lives through the counts 1, 2 and 1 again, so the button rows have to follow the
// notices and cannot just be right when built.
TEST_P(PortSetTest, TheReadButtonIsOfferedForExactlyOnePrinter) {
    connectPrinters({"A"});
    PortSet view;
    PortSetState& state = *view.state();
    state.module("usb").formData->insert("u-class", "1");
    for (const QString& key : state.shownModules())
        EXPECT_EQ(buttonLabels(view.buttonRow(key)), QStringList({"setting", "read"})) << key.toStdString();

    // 1 -> 2: only the rows change; the typed value stays.
    connectPrinters({"B"});
    // Printer A stays ticked when B is connected, which makes the count two.
    EXPECT_EQ(state.lastCount(), 2);
    for (const QString& key : state.shownModules())
        EXPECT_EQ(buttonLabels(view.buttonRow(key)), QStringList{"setting"}) << key.toStdString();
    EXPECT_EQ(state.module("usb").formData->value("u-class"), Json("1"));

    // Unticking is enough to bring the count back to one; the notice arrives with the processed
    // events, and the "read" button returns without the typed value being lost.
    list().tick(rows["B"], false);
    QCoreApplication::processEvents();
    EXPECT_EQ(buttonLabels(view.buttonRow("wifi")), QStringList({"setting", "read"}));
    EXPECT_EQ(state.module("usb").formData->value("u-class"), Json("1"));
}

// A form choice, a certificate input and a raw form value are filled first, so that the later
// checks can tell emptied from never filled. Only the rise from 0 may clear them; the fall to 0
// must not.
TEST_P(PortSetTest, ANoticeFromNoPrinterEmptiesEveryBuiltSection) {
    connectPrinters({"A"});
    PortSetState& state = makePage();
    form("wifi").choose("w-enc", "2");
    // The certificate controller hears of the chosen type on a later turn, so the events must run
    // before its text is checked.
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

// The read comes first because it gives the form the printer's values to compare with; "setting"
// then sends just the field that differs from them.
TEST_P(PortSetTest, SettingWritesTheChangedFieldsOfItsOwnSectionOnly) {
    connectPrinters({"A"});
    PortSetState& state = makePage();
    test::await(state.read("wifi"));
    // The awaited read can return before the overlay is closed, which is a step of the form's
    // reports bound in makePage.
    MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
    ASSERT_TRUE(state.module("wifi").formData->contains("w-ssid")) << "the read filled the section";
    EXPECT_TRUE(state.module("usb").formData->isEmpty());
    // From here on the recorded requests belong to the write alone, which the exact list of key
    // ids below relies on.
    sim.clearRequests();

    // This USB edit is the counter-check: if "setting" wrote other sections too, a second key id
    // would stand beside 140 in the list.
    state.module("usb").formData->insert("u-class", "1");
    state.module("wifi").formData->insert("w-ssid", "line-7");
    test::await(state.setting("wifi"));
    MOLV_WAIT_UNTIL(toasts.contains(tr("writeSuccess")));
    EXPECT_EQ(setKeyIds("A"), std::vector<int>{140});
    const sim::Bytes ssid = sim.printer("A").keys.at(sim::KeyAddress{1, 140});
    // The stored key is longer than the six characters of "line-7"; only that prefix is compared,
    // and the size check keeps the iterator range valid.
    ASSERT_GT(ssid.size(), 6u);
    EXPECT_EQ(std::string(ssid.begin(), ssid.begin() + 6), "line-7");
    EXPECT_FALSE(OverlayHost::isLoadingShown());

    // Nothing else changed: the form says so and nothing is sent.
    sim.clearRequests();
    // The toast of the first write must go, because the next check compares the whole list.
    toasts.clear();
    test::await(state.setting("wifi"));
    EXPECT_EQ(toasts, QStringList{tr("tbNotChangeTip")});
    // No open request means that the printer was not even contacted, which is stronger than
    // finding no setkey command.
    EXPECT_EQ(requestCount("PrinterOpen"), 0);
}

// The form's value and the controller's text differ: the choice "2" reaches the controller as its
// label "EAP-TLS", "1" as "WPA2-PSK". The enterprise types show the panel, the pre-shared key
// hides it.
TEST_P(PortSetTest, TheEncryptionTypeTellsTheCertificatePanelOneTurnLater) {
    connectPrinters({"A"});
    PortSet view;
    PortSetState& state = *view.state();
    CertificateDownloadController* controller = state.certificateController();
    DynamicFormScreenState& wifi = *state.module("wifi").form;
    ASSERT_NE(view.certificatePanel(), nullptr);
    // The view is never shown in this test, so isVisible would be false for every child.
    // isVisibleTo asks whether the panel would show if the view did.
    EXPECT_FALSE(view.certificatePanel()->isVisibleTo(&view));

    wifi.choose("w-enc", "2");
    EXPECT_EQ(controller->text(), QString()) << "not inside the change itself";
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->text(), "EAP-TLS");
    EXPECT_TRUE(view.certificatePanel()->isVisibleTo(&view));

    // An input is filled so that hiding the panel can be seen to empty it, not merely to cover it.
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
    // Key 141 now holds 3, which the read turns into the choice "EAP-PEAP". No choose call is
    // involved, so this proves that the watch follows values from the printer as well.
    test::await(state.read("wifi"));
    MOLV_WAIT_EQ(controller->text(), QString("EAP-PEAP"));
    EXPECT_TRUE(view.certificatePanel()->isVisibleTo(&view));
}

// A build that shows the same sections keeps the page's widgets; a language switch draws the
// sections again under their new titles.
TEST_P(PortSetTest, OnlyAChangeOfTheSectionsRedrawsThePage) {
    connectPrinters({"A"});
    PortSet view;
    // A QPointer turns null when its widget is deleted. A raw pointer could equal a new widget
    // placed at the same address and hide a redraw.
    const QPointer<Panel> wifi = view.section("wifi");
    const QPointer<DynamicFormScreen> form = view.form("wifi");
    const QPointer<CertificateDownload> certificate = view.certificatePanel();
    ASSERT_TRUE(wifi && form && certificate);
    // Two builds in a row with unchanged sections must leave every widget pointer below as it was.
    view.state()->build();
    view.state()->build();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.section("wifi"), wifi.data());
    EXPECT_EQ(view.form("wifi"), form.data());
    EXPECT_EQ(view.certificatePanel(), certificate.data());

    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    // The redraw comes some turns after the switch. The condition holds whether the old panel
    // still exists or has been deleted, since its QPointer then reads null.
    MOLV_WAIT_UNTIL(view.section("wifi") != wifi.data());
    EXPECT_EQ(view.section("wifi")->title(), tr("wifiSetting"));
    EXPECT_NE(view.certificatePanel(), nullptr);
}

// A language switch draws the sections in the new language over the values they hold: the rows
// that static addressing showed stay, with the address the operator typed.
TEST_P(PortSetTest, ALanguageSwitchKeepsTheTypedAddress) {
    connectPrinters({"A"});
    PortSet view;
    showActive(view);
    // The section starts from the printer's values, so what survives the switch is the operator's
    // address over a filled form, not a lone entry in an empty one.
    test::await(view.state()->read("net"));
    MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
    chooseStatic(view);
    const QStringList typed{"10", "1", "2", "3"};
    for (int i = 0; i < 4; ++i) typeInto(address(view, "n-ip")->box(i)->lineEdit(), typed[i]);
    QCoreApplication::processEvents();
    ASSERT_EQ(view.state()->module("net").formData->value("n-ip"), Json("10.1.2.3"));
    // The second switch starts from a page that was already redrawn once, so values must survive
    // repeated redraws.
    for (const char* locale : {"ru_RU", "ja_JP"}) {
        SCOPED_TRACE(locale);
        Translator::instance().setLocale(QLatin1String(locale));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.state()->module("net").formData->value("n-ip"), Json("10.1.2.3"));
        ASSERT_NE(address(view, "n-ip"), nullptr) << "the address row stays";
        // The form value alone would not show it if the new editor came up blank, so the box and
        // the joined text are read from the widget too.
        EXPECT_EQ(address(view, "n-ip")->box(0)->lineEdit()->text(), QStringLiteral("10"));
        EXPECT_EQ(address(view, "n-ip")->joined(), QStringLiteral("10.1.2.3"));
    }
}

// An address box shows what the address holds: "300" left for the next box reads 255.
TEST_P(PortSetTest, AnAddressBoxShowsItsCorrection) {
    connectPrinters({"A"});
    PortSet view;
    showActive(view);
    chooseStatic(view);
    typeInto(address(view, "n-mask")->box(0)->lineEdit(), QStringLiteral("300"));
    // Nothing here moves the focus: the third digit does, and the test waits for that before it
    // reads the corrected box.
    MOLV_WAIT_UNTIL(address(view, "n-mask")->box(1)->lineEdit()->hasFocus());
    EXPECT_EQ(address(view, "n-mask")->box(0)->lineEdit()->text(), QStringLiteral("255"));
    // The three untouched boxes are empty but keep their dots, so 255 in the first box gives
    // "255...".
    EXPECT_EQ(view.state()->module("net").formData->value("n-mask"), Json("255..."));
}

// Every address box of every section holds three (IPv4) or two (MAC) of the widest digit whole,
// in every locale.
TEST_P(PortSetTest, EveryAddressBoxShowsItsWidestTextWhole) {
    // Static addressing is chosen first because the hidden address rows would be skipped by the
    // visibility check below.
    connectPrinters({"A"});
    PortSet view;
    showActive(view);
    chooseStatic(view);
    for (const char* locale : {"en_US", "ru_RU", "ja_JP"}) {
        Translator::instance().setLocale(QLatin1String(locale));
        QCoreApplication::processEvents();
        // Each round puts the n-th widest address into every address field. A list shorter than 16
        // simply stops supplying values, and its fields keep their last one.
        for (int n = 0; n < 16; ++n) {
            int checked = 0;
            for (const QString& key : view.state()->shownModules()) {
                DynamicFormScreenState& form = *view.state()->module(key).form;
                for (const FormFieldModel& f : form.fields()) {
                    const QStringList values = test::widestAddresses(f.type == QLatin1String("mac"));
                    if ((f.type == QLatin1String("ip") || f.type == QLatin1String("mac")) && n < values.size())
                        form.setValue(f.key, values[n].toStdString());
                }
                // The values were set in the form's state; rebuilding makes the editors show them
                // before their boxes are measured.
                view.form(key)->rebuild();
                for (auto* boxes : view.form(key)->findChildren<SegmentedInput*>()) {
                    if (!boxes->isVisible()) continue;
                    for (int i = 0; i < boxes->count(); ++i) {
                        QLineEdit* edit = boxes->box(i)->lineEdit();
                        if (edit->text().isEmpty()) continue;
                        EXPECT_TRUE(test::showsWholeText(edit))
                            << locale << " " << key.toStdString() << ": \"" << edit->text().toStdString() << "\" in "
                            << edit->width() << " px";
                        ++checked;
                    }
                }
            }
            // The counter starts anew each round, so a round in which no box was visible or filled
            // fails instead of passing without a measurement.
            EXPECT_GT(checked, 0) << locale;
        }
    }
}

// Runs every PortSetTest case of this file against the SQLite store; the name function makes the
// store part of the test name.
INSTANTIATE_TEST_SUITE_P(Store, PortSetTest, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv
