// The printer information page against the simulator: the status read and its decoding as the
// printer answers, its failures and its guard, the information read into the read-only form, what
// a count from 0 clears, and the pictures of the page after both reads.
#include "tests/app/system_setting/printer_page_fixture.h"
#include "tests/support/wait.h"

#include "app/system_setting/printer_info/printer_info.h"
#include "app/system_setting/printer_info/printer_info_state.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "platform/core/translator.h"

#include <QLineEdit>
#include <algorithm>

namespace molv {
namespace {

// The page's position as showPage expects it; the tests switch to index 0 to leave the page.
constexpr int kPrinterInfoIndex = 1;

// Every test starts with printer A connected and the page shown in the shell. Helpers change what
// the simulated printer answers, run a read to its end, and look up what was stored or sent.
class PrinterInfoTest : public test::PrinterPageTest {
protected:
    void SetUp() override {
        PrinterPageTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked about here before a printer is connected.
        if (IsSkipped() || HasFatalFailure()) return;
        connectPrinters({"A"}, "printerInfo");
        page = showPage<PrinterInfo>(kPrinterInfoIndex);
        ASSERT_NE(page, nullptr);
    }
    // Changes only what the simulator will answer; the page learns of it at the next read.
    void setStatus(sim::Bytes bytes) {
        sim.updatePrinter("A", [&bytes](sim::Printer& p) { p.status = bytes; });
    }
    // Runs the state's read directly and waits for its end, then lets the status box catch up
    // through the event loop. Pressing the button instead would return while the read is still
    // under way.
    void readStatus() {
        test::await(page->state()->readStatus());
        QCoreApplication::processEvents();
    }
    // The map is keyed by the printer's row id; a printer without a stored status yields an empty
    // string.
    QString stored() const { return HttpApi::printerIdStatusMap().value(rows.at("A")); }
    // Counts over the whole test so far, so callers compare with an earlier count instead of
    // expecting an absolute number.
    int statusReads() const {
        return int(commandsTo("A", "WriteAndReadData_Value_Key").count("getval \"printer_status\""));
    }

    // Not deleted by this class. The page stays the same widget when another one is shown in
    // between.
    PrinterInfo* page = nullptr;
};

// A twenty-byte status that is zero except at the zero-based positions 17 and 18.
sim::Bytes twenty(std::uint8_t byte17, std::uint8_t byte18) {
    sim::Bytes bytes(20, 0);
    bytes[17] = byte17;
    bytes[18] = byte18;
    return bytes;
}

TEST_P(PrinterInfoTest, TheStatusReadDecodesFiveAndTwentyBytesAndStoresTheShortStatus) {
    // Several conditions are shown as their translations joined without a separator, so the
    // expected text is built the same way.
    const auto t = [](std::initializer_list<const char*> keys) {
        QString text;
        for (const char* k : keys) text += molv::tr(QLatin1String(k));
        return text;
    };
    // The short status is stored as the key of its first condition, translated where it is shown.
    const struct {
        sim::Bytes status;
        QString expected;
        const char* stored;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF, 0x00, 0x00}, t({"normal"}), "normal"},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, t({"uncover", "labelCalibrate", "cuterError"}), "uncover"},
        {{0xF7, 0xFF, 0xFE, 0x00, 0x00}, t({"labelEnd", "cuterError"}), "labelEnd"},
        {twenty(0x22, 0x00), t({"cuterError"}), "cuterError"},
        {twenty(0x80, 0x80), t({"labelJump"}), "labelJump"},
    };
    // In the five-byte cases cleared bits raise conditions: three bytes of 0xFF give "normal",
    // while 0xF7, 0xFF, 0xFE give "labelEnd" and "cuterError". In the twenty-byte cases set bits
    // do: 0x22 at position 17 gives "cuterError". Where several conditions are shown, only the
    // first one is stored.
    for (const auto& c : cases) {
        setStatus(c.status);
        readStatus();
        // The page keeps "normal" as it is: only the status check shows it as "connected".
        EXPECT_EQ(page->state()->statusText(), c.expected) << c.expected.toStdString();
        EXPECT_EQ(page->statusBox()->toPlainText(), c.expected);
        EXPECT_EQ(stored(), QLatin1String(c.stored));
    }
    // Six bytes are neither form: nothing shown or stored changes, and the operator hears nothing.
    const QStringList before = toasts;
    setStatus({0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    readStatus();
    // "labelJump" is what the last case of the loop left behind, so it must still stand after the
    // ignored answer.
    EXPECT_EQ(page->state()->statusText(), molv::tr("labelJump"));
    EXPECT_EQ(stored(), "labelJump");
    EXPECT_EQ(toasts, before);
    EXPECT_FALSE(page->state()->isBusy());
    EXPECT_FALSE(OverlayHost::isLoadingShown());
}

TEST_P(PrinterInfoTest, AFailedStatusReadToastsAndKeepsTheTextAndTheStoredStatus) {
    // A successful read first gives the page and the store a status that the failures below must
    // not disturb.
    setStatus(twenty(0x02, 0x00));
    readStatus();
    const QString shown = molv::tr("cuterError");
    ASSERT_EQ(page->state()->statusText(), shown);
    const struct {
        sim::Fault::Kind kind;
        int code;
    } faults[] = {{sim::Fault::Kind::Code, -1}, {sim::Fault::Kind::Code, 5}, {sim::Fault::Kind::HttpStatus, 0}};
    // Two error codes and an HTTP failure have to end alike: one toast, the old text, the old
    // stored status, and neither the busy flag nor the overlay left on.
    for (const auto& f : faults) {
        sim::Fault fault;
        fault.kind = f.kind;
        fault.funcname = "WriteAndReadData_Value_Key";
        fault.printer = "A";
        fault.code = f.code;
        sim.addFault(fault);
        toasts.clear();
        // The printer's bytes change as well, so the kept text is owed to the failed read and not
        // to an unchanged answer.
        setStatus(twenty(0x00, 0x10));
        readStatus();
        // Faults are removed after each round, so that the next one meets its own fault only.
        sim.clearFaults();
        EXPECT_EQ(toasts, QStringList{molv::tr("restartFailed")}) << f.code;
        EXPECT_EQ(page->state()->statusText(), shown);
        EXPECT_EQ(stored(), "cuterError");
        EXPECT_FALSE(page->state()->isBusy());
        EXPECT_FALSE(OverlayHost::isLoadingShown());
    }
}

TEST_P(PrinterInfoTest, TheStatusCaptionIsAWordOfItsOwnAndTheFailureToastASentence) {
    const struct {
        const char* locale;
        const char* caption;
        const char* failure;
    } cases[] = {
        {"en_US", "Status", "Status could not be read"},
        {"ru_RU", "Состояние", "Состояние: не прочитано"},
        {"ja_JP", "状態", "状態の読み取りに失敗しました"},
    };
    for (const auto& c : cases) {
        Translator::instance().setLocale(QString::fromUtf8(c.locale));
        QCoreApplication::processEvents();
        EXPECT_EQ(page->readStatusButton()->text(), QString::fromUtf8(c.caption)) << c.locale;
        const QList<Panel*> panels = page->findChildren<Panel*>();
        // The page has several panels; it is enough that one of them carries the caption.
        EXPECT_TRUE(std::any_of(panels.begin(), panels.end(), [&](const Panel* p) {
            return p->title() == QString::fromUtf8(c.caption);
        })) << c.locale;
        // The device list's toast when a status cannot be read.
        EXPECT_EQ(molv::tr("readStatus") + molv::tr("readFileFail"), QString::fromUtf8(c.failure)) << c.locale;
    }
}

TEST_P(PrinterInfoTest, ASecondPressWhileTheStatusIsReadSendsNothing) {
    const int before = statusReads();
    page->readStatusButton()->click();
    // The busy flag is set within the click itself, before any event runs, which is why an
    // immediate second press already meets the guard.
    EXPECT_TRUE(page->state()->isBusy());
    // The page stays as it is: the second press reaches the same button.
    page->readStatusButton()->click();
    // This calls the state without the button, so the guard has to be in the state and not merely
    // in a disabled widget.
    page->state()->pressReadStatus();
    MOLV_WAIT_UNTIL(!page->state()->isBusy());
    // Three presses, one command sent.
    EXPECT_EQ(statusReads(), before + 1);
    EXPECT_EQ(page->statusBox()->toPlainText(), molv::tr("normal"));
}

TEST_P(PrinterInfoTest, ReadInfoFillsTheReadOnlyFormFromTheFirstPrinter) {
    DynamicFormScreen* form = page->form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->visibleKeys().size(), 4);
    for (const QString& key : form->visibleKeys()) {
        // The form offers no write or read button beside a field; its values come from the page's
        // own read button.
        EXPECT_EQ(form->settingButton(key), nullptr) << key.toStdString();
        EXPECT_EQ(form->readButton(key), nullptr) << key.toStdString();
    }
    page->readInfoButton()->click();
    EXPECT_TRUE(OverlayHost::isLoadingShown());
    EXPECT_EQ(OverlayHost::loadingText(), molv::tr("reading"));
    MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
    // Waited for separately, as the closed overlay alone does not promise that the values are in
    // the form.
    MOLV_WAIT_UNTIL(page->state()->formData().value("i-model") == nlohmann::ordered_json("ML-420T"));
    EXPECT_EQ(page->state()->formData().value("i-serial"), nlohmann::ordered_json("SN-A"));
    EXPECT_EQ(page->state()->formData().value("i-fw"), nlohmann::ordered_json("V2.1.4"));
    // The printer counts millimetres; the field is in metres.
    EXPECT_EQ(page->state()->formData().value("i-distance"), nlohmann::ordered_json("1250"));
    // The editors take over the new form values on a later turn, so the line edit is read after
    // the events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->form()->editor("i-distance")->findChild<QLineEdit*>()->text(), QStringLiteral("1250"));
    EXPECT_EQ(toasts.last(), molv::tr("readSuccess"));
    EXPECT_FALSE(page->form()->editor("i-model")->findChild<QLineEdit*>()->isEnabled()) << "every field is read-only";
}

TEST_P(PrinterInfoTest, TheTypedStatusStaysWhileAnotherPageIsShown) {
    page->statusBox()->setPlainText(QStringLiteral("note"));
    showPage<QWidget>(0);
    // The same widget must come back; a newly made page would have lost the typed text.
    EXPECT_EQ(showPage<PrinterInfo>(kPrinterInfoIndex), page);
    EXPECT_EQ(page->statusBox()->toPlainText(), "note");
}

// Each case: the page's first count (after which it gets values), then the counts that follow, and
// the one after which the values are gone (-1: never).
TEST_P(PrinterInfoTest, OnlyACountRisingFromZeroClearsTheStatusAndTheForm) {
    const struct {
        QList<int> counts;
        int clearedAt;
    } cases[] = {{{0, 1}, 1}, {{1, 2, 1}, -1}, {{1, 0, 1}, 2}, {{3, 0, 0, 2}, 3}};
    for (const auto& c : cases) {
        // A state without a page is driven directly through onCount. It starts from 0, so a first
        // count of 1 or 3 is itself a rise from zero; the values are therefore put in after it.
        PrinterInfoState state;
        state.getDynamicForm();
        state.onCount(c.counts.first());
        state.setStatusText(QStringLiteral("typed"));
        state.formData().insert(QStringLiteral("i-model"), "ML-420T");
        for (int i = 1; i < c.counts.size(); ++i) {
            state.onCount(c.counts[i]);
            // Nothing refills the values, so they stay gone from that step on. With 3, 0, 0, 2 the
            // steps to 0 and from 0 to 0 keep them, and the step from 0 to 2 at index 3 clears
            // them.
            const bool cleared = c.clearedAt >= 0 && i >= c.clearedAt;
            EXPECT_EQ(state.statusText().isEmpty(), cleared) << c.counts.size() << " at " << i;
            EXPECT_EQ(state.formData().isEmpty(), cleared) << c.counts.size() << " at " << i;
        }
    }
}

TEST_P(PrinterInfoTest, TheFirstPositiveCountClearsWhateverTheCountWhenThePageWasMade) {
    PrinterInfoState state;
    EXPECT_EQ(state.lastCount(), 0) << "one printer is selected, yet the page starts from 0";
    state.setStatusText(QStringLiteral("typed"));
    // The notice carries the real count of one and is delivered by the event loop. For this state
    // it is a rise from 0 to 1, although the selection itself did not change.
    device_state::emitCount();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.statusText().isEmpty());
    EXPECT_EQ(state.lastCount(), 1);
}

TEST_P(PrinterInfoTest, ScreenshotsAfterBothReads) {
    setStatus({0xF7, 0xFF, 0xFE, 0x00, 0x00});
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        Translator::instance().setLocale(locale);
        // Both reads are repeated after each switch, so the pictures show texts produced in the
        // current language.
        page->readInfoButton()->click();
        MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
        MOLV_WAIT_UNTIL(!page->state()->formData().value("i-fw").is_null());
        readStatus();
        EXPECT_EQ(page->statusBox()->toPlainText(), molv::tr("labelEnd") + molv::tr("cuterError"));
        // An overlay still open would cover the page in the picture; the zero wait after it lets
        // the page repaint.
        OverlayHost::dismissLoading();
        QTest::qWait(0);
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/printer_info_%2.png").arg(screenshotDir(), locale)));
    }
}

// Without an instantiation the parameterised tests above would not run; each runs once, on the
// SQLite store.
INSTANTIATE_TEST_SUITE_P(Store, PrinterInfoTest, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv
