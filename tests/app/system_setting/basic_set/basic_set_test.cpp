// The basic settings page against the simulator: its button row by the number of selected printers,
// what a count notice rebuilds or empties, the export file, the import and its refusals, and the
// picture of the page after a read.
#include "tests/app/system_setting/printer_page_fixture.h"
#include "tests/support/wait.h"

#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/basic_set/basic_set_state.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kBasicSetIndex = 2;
const QString kPassword = QStringLiteral("Sentinel-Menu-51c9");

class BasicSetTest : public test::PrinterPageTest {
protected:
    BasicSet* open(std::initializer_list<const char*> names) {
        connectPrinters(names, "basicSet");
        return showPage<BasicSet>(kBasicSetIndex);
    }
    QStringList shownButtons(BasicSet* page) const {
        QStringList keys;
        for (QWidget* b : page->buttonGroup()->buttons()) keys << b->objectName();
        return keys;
    }
    // Runs what a page button starts to its end, with the form's read or write that it hands on.
    void press(BasicSet* page, const QString& key) {
        ASSERT_NE(page->button(key), nullptr) << key.toStdString();
        BasicSetState* state = page->state();
        if (key == "setting") test::await(state->setting());
        if (key == "read") test::await(state->read());
        if (key == "load") test::await(state->load());
        if (key == "storage") test::await(state->storage());
        MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
        QCoreApplication::processEvents();
    }
    QString writeFile(const QString& name, const QByteArray& text) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString appLog() {
        QFile f(LogUtils::logFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The window takes the keyboard, as the operator's does.
    void activate() {
        nav.activateWindow();
        QApplication::setActiveWindow(&nav);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    }
    static QLineEdit* lineEdit(BasicSet* page, const char* key) {
        auto* input = qobject_cast<InsInput*>(page->form()->editor(QLatin1String(key)));
        return input ? input->lineEdit() : nullptr;
    }
    static void retype(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    int writes() const {
        return requestCount("WriteData") + int(commandsTo("A", "WriteAndReadData_Value_Key").filter("setkey").size());
    }
};

TEST_P(BasicSetTest, TheButtonRowOffersReadWithOnePrinterOnlyAndFollowsTheCount) {
    BasicSet* page = open({"A"});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownButtons(page), QStringList({"setting", "read", "load", "storage"}));
    EXPECT_EQ(page->state()->lastCount(), 1);
    tick({"B"});
    test::await(list().connectDevice());
    closeDialogs();
    MOLV_WAIT_EQ(page->state()->lastCount(), 2);
    EXPECT_EQ(shownButtons(page), QStringList({"setting", "load", "storage"}));
    list().tick(rows["B"], false);
    MOLV_WAIT_EQ(page->state()->lastCount(), 1);
    EXPECT_EQ(shownButtons(page), QStringList({"setting", "read", "load", "storage"}));
    // The form keeps its row buttons throughout, and the page's "read" reads every field.
    EXPECT_NE(page->form()->settingButton("b-name"), nullptr);
    page->button("read")->click();
    EXPECT_EQ(OverlayHost::loadingText(), molv::tr("reading"));
    MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
    MOLV_WAIT_UNTIL(page->state()->formData().value("b-name") == Json("Printer A"));
}

// old -> new: page rebuilds, button-row rebuilds, and whether the values are gone.
TEST_P(BasicSetTest, ACountNoticeRebuildsOrEmptiesAsTheCrossingSays) {
    const struct {
        int from, to, rebuilds, rowRebuilds;
        bool emptied;
    } cases[] = {
        {1, 2, 1, 1, false}, {2, 1, 1, 1, false}, {2, 2, 0, 0, false}, {2, 3, 0, 0, false},
        {0, 3, 2, 0, true},  {0, 1, 1, 0, true},  {1, 1, 0, 1, false}, {3, 0, 1, 0, false},
    };
    // The first n printers of one model are ticked and connected.
    const auto batchOf = [this](int n) {
        device_state::selectOnly({});
        for (const char* name : {"A", "B", "C"}) {
            if (n-- <= 0) break;
            device_state::select(rows[name], true);
            device_state::opened(rows[name], QStringLiteral("h-") + QLatin1String(name), QString());
        }
    };
    for (const auto& c : cases) {
        batchOf(c.from);
        BasicSetState state;
        state.build();
        state.onCount(c.from); // a no-op crossing that fixes the last count
        ASSERT_EQ(state.lastCount(), c.from);
        state.formData().insert(QStringLiteral("b-name"), "typed");
        QSignalSpy rebuilt(&state, &BasicSetState::changed);
        QSignalSpy row(&state, &BasicSetState::buttonsChanged);
        batchOf(c.to);
        state.onCount(c.to);
        const std::string what = std::to_string(c.from) + " -> " + std::to_string(c.to);
        EXPECT_EQ(rebuilt.count(), c.rebuilds) << what;
        EXPECT_EQ(row.count(), c.rowRebuilds) << what;
        EXPECT_EQ(state.formData().isEmpty(), c.emptied) << what;
        EXPECT_EQ(state.buttons().contains("read"), c.rowRebuilds ? c.to == 1 : c.from == 1) << what;
        EXPECT_EQ(state.lastCount(), c.to);
    }
}

TEST_P(BasicSetTest, ARiseFromZeroForgetsTheValuesLastRead) {
    BasicSet* page = open({"A"});
    press(page, "read");
    ASSERT_EQ(page->state()->formData().value("b-name"), Json("Printer A"));
    ASSERT_FALSE(page->form()->state()->oldValues().isEmpty());
    list().tick(rows["A"], false);
    MOLV_WAIT_EQ(page->state()->lastCount(), 0);
    EXPECT_FALSE(page->state()->formData().isEmpty()) << "a fall to 0 keeps the values";
    tick({"A"});
    MOLV_WAIT_EQ(page->state()->lastCount(), 1);
    EXPECT_TRUE(page->state()->formData().isEmpty());
    EXPECT_TRUE(page->form()->state()->oldValues().isEmpty());
}

TEST_P(BasicSetTest, TheExportListsEveryPrinterCompactAndAlwaysAppendsJson) {
    BasicSet* page = open({"A", "B", "C"});
    page->state()->formData().insert(QStringLiteral("b-speed"), "3");
    page->state()->formData().insert(QStringLiteral("b-menuPwd"), kPassword.toStdString());
    page->state()->formData().insert(QStringLiteral("b-dark"), 12);
    files->saves = {dir.file("basic"), dir.file("again.json")};
    press(page, "storage");
    press(page, "storage");
    EXPECT_EQ(readFile(dir.file("basic.json")),
              QByteArray(R"({"support":["ML-420T","ML-420T","ML-420T"],"config":{"b-dark":12,"b-menuPwd":")") +
                  kPassword.toUtf8() + R"(","b-speed":"3"}})");
    EXPECT_TRUE(QFile::exists(dir.file("again.json.json")));
    EXPECT_FALSE(QFile::exists(dir.file("again.json")));
    const QString log = appLog();
    EXPECT_TRUE(log.contains("selectModelList -> ML-420T, ML-420T, ML-420T")) << log.toStdString();
    EXPECT_TRUE(log.contains("formData -> ")) << log.toStdString();
    EXPECT_FALSE(log.contains(kPassword)) << "the menu password reached the log";
    EXPECT_TRUE(toasts.filter(molv::tr("exportFail")).isEmpty());
}

TEST_P(BasicSetTest, AFailedExportLeavesTheOldFileAndToasts) {
    BasicSet* page = open({"A"});
    const QString kept = writeFile("kept.json", "old");
    // No folder to write into: one missing, one that is a file.
    files->saves = {dir.file("nowhere/basic"), dir.file("kept.json/basic")};
    press(page, "storage");
    press(page, "storage");
    EXPECT_EQ(toasts.filter(molv::tr("exportFail")).size(), 2);
    EXPECT_FALSE(QFile::exists(dir.file("nowhere")));
    EXPECT_EQ(readFile(kept), "old");
    EXPECT_FALSE(appLog().contains("saveFile -> ")) << "a failed write is not logged as saved";
    // A cancelled dialog writes nothing and says nothing.
    toasts.clear();
    press(page, "storage");
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_P(BasicSetTest, AnImportThatIsRefusedChangesNothing) {
    BasicSet* page = open({"A", "B"});
    page->state()->formData().insert(QStringLiteral("b-speed"), "3");
    const FormData before = page->state()->formData();
    const struct {
        const char* text;
        QString toast; // empty: none, with a "jsonContent error -> " log line
    } cases[] = {
        {R"({"support":"ML-420T","config":{"b-speed":"4"}})", molv::tr("formatError")},
        {R"({"config":{"b-speed":"4"}})", molv::tr("formatError")},
        {R"({"support":["MR-80"],"config":{"b-speed":"4"}})", molv::tr("noSupportMachine") + "ML-420T"},
        {R"({"support":["ml-420t",1,null],"config":{"b-speed":"4"}})", molv::tr("noSupportMachine") + "ML-420T"},
        {R"({"support":["ML-420T"],"config":{"b-speed":"4")", {}},
        {R"(["ML-420T"])", {}},
        {R"({"support":["ML-420T"],"config":["b-speed"]})", {}},
        {R"({"support":["ML-420T"]})", {}},
        {R"({"support":["ML-420T"],"config":{"b-speed":"4","b-dark":1e999}})", {}},
        {R"({"support":["ML-420T"],"config":{"b-speed":-1e999}})", {}},
    };
    int errorLines = int(appLog().count("jsonContent error -> "));
    for (const auto& c : cases) {
        toasts.clear();
        files->opens = {writeFile("import.json", c.text)};
        press(page, "load");
        EXPECT_EQ(page->state()->formData(), before) << c.text;
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast}) << c.text;
        const int lines = int(appLog().count("jsonContent error -> "));
        EXPECT_EQ(lines, errorLines + (c.toast.isEmpty() ? 1 : 0)) << c.text;
        errorLines = lines;
    }
    // A file that cannot be read leaves the form too, and says so.
    toasts.clear();
    files->opens = {dir.file("missing.json")};
    press(page, "load");
    EXPECT_EQ(page->state()->formData(), before);
    EXPECT_EQ(toasts, QStringList{"missing.json: " + molv::tr("importUnreadable")});
    EXPECT_EQ(int(appLog().count("jsonContent error -> ")), errorLines + 1);
}

// A file that gives no text, text that is not UTF-8, and JSON refused for its depth change nothing
// and say why, naming the file; text that is simply not JSON stays without a word.
TEST_P(BasicSetTest, AnImportThatIsNoReadableJsonTextSaysWhy) {
    BasicSet* page = open({"A"});
    page->state()->formData().insert(QStringLiteral("b-speed"), "3");
    const FormData before = page->state()->formData();
    const QByteArray good = R"({"support":["ML-420T"],"config":{"b-speed":"4"}})";
    QByteArray utf16 = "\xff\xfe";
    for (const char c : good) utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    const QByteArray deep =
        R"({"support":["ML-420T"],"config":{"b-speed":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}";
    QDir().mkpath(dir.file("folder.json"));
    const struct {
        const char* name;
        QString path;
        QString toast; // empty: none
    } cases[] = {
        {"missing", dir.file("missing.json"), "missing.json: " + molv::tr("importUnreadable")},
        {"a folder", dir.file("folder.json"), "folder.json: " + molv::tr("importUnreadable")},
        {"not UTF-8", writeFile("latin.json", "{\"support\":[\"ML-420T\"],\"config\":{\"b-speed\":\"\xe9\"}}"),
         "latin.json: " + molv::tr("importNotText")},
        {"UTF-16", writeFile("wide.json", utf16), "wide.json: " + molv::tr("importNotText")},
        {"too deep", writeFile("deep.json", deep), "deep.json: " + molv::tr("importTooDeep")},
        {"not JSON", writeFile("garbage.json", "garbage{"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        const qsizetype lines = appLog().count("jsonContent error -> ");
        files->opens = {c.path};
        press(page, "load");
        EXPECT_EQ(page->state()->formData(), before);
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
        EXPECT_EQ(appLog().count("jsonContent error -> "), lines + 1);
    }
}

// Members of a kind no field holds, and texts with control characters, are left out and named by
// their fields' labels in one notice, while the rest is taken; markup is taken as literal text.
TEST_P(BasicSetTest, AnImportNamesTheFieldsItDidNotTake) {
    // The re-open that follows a write would close the handle under the read-back on a slow run.
    Settings::instance().setTimeoutMs(QStringLiteral("form.reopen_delay"), 600000);
    BasicSet* page = open({"A"});
    press(page, "read");
    const FormData read = page->state()->formData();
    ASSERT_EQ(read.value("b-name"), Json("Printer A"));
    files->opens = {writeFile("import.json", R"({"support":["ML-420T"],"config":{"b-dark":{"x":1},"b-speed":"4",
        "b-width":[1,2],"b-name":"<b>X</b>\u0007","zz-later":{"a":1}}})")};
    toasts.clear();
    press(page, "load");
    const FormData& data = page->state()->formData();
    EXPECT_EQ(data.value("b-speed"), Json("4"));
    for (const char* key : {"b-dark", "b-width", "b-name"}) EXPECT_EQ(data.value(key), read.value(key)) << key;
    EXPECT_FALSE(data.contains("zz-later"));
    EXPECT_EQ(toasts, QStringList{"Print darkness, Label width (mm), zz-later: " + molv::tr("importWrongKind") +
                                  "\nPrinter name: " + molv::tr("importControlText")});
    EXPECT_EQ(lineEdit(page, "b-name")->text(), "Printer A");

    // Without the control character the markup is a name like any other, and the printer gets it as
    // it stands.
    files->opens = {writeFile("import.json", R"({"support":["ML-420T"],"config":{"b-name":"<b>X</b>"}})")};
    toasts.clear();
    press(page, "load");
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(lineEdit(page, "b-name")->text(), "<b>X</b>");
    press(page, "setting");
    MOLV_WAIT_UNTIL(!toasts.isEmpty());
    EXPECT_EQ(toasts.first(), molv::tr("writeSuccess"));
    press(page, "read");
    EXPECT_EQ(page->state()->formData().value("b-name"), Json("<b>X</b>"));
}

TEST_P(BasicSetTest, AnImportPastTheLimitIsRefusedWithAMessage) {
    BasicSet* page = open({"A"});
    page->state()->formData().insert(QStringLiteral("b-speed"), "3");
    const FormData before = page->state()->formData();
    QByteArray text = R"({"support":["ML-420T"],"config":{"b-speed":"4","pad":")";
    text += QByteArray(basic_set::kMaxImportBytes, 'x') + "\"}}";
    files->opens = {writeFile("import.json", text)};
    toasts.clear();
    press(page, "load");
    EXPECT_EQ(page->state()->formData(), before);
    EXPECT_EQ(toasts, QStringList{molv::tr("importTooLarge")});
}

TEST_P(BasicSetTest, AnImportMergesPlainValuesAndKeepsUnknownKeysForTheNextExport) {
    BasicSet* page = open({"A"});
    page->state()->formData().insert(QStringLiteral("b-speed"), "3");
    page->state()->formData().insert(QStringLiteral("b-dark"), "8");
    files->opens = {writeFile("import.json", R"({"support":["MR-80","ML-420T"],"config":{"b-dark":"10","zz-later":"x",
        "n":5,"f":true,"z":null,"list":[1],"object":{"a":1}}})")};
    press(page, "load");
    const FormData& data = page->state()->formData();
    EXPECT_EQ(data.value("b-speed"), Json("3")) << "a key the file lacks keeps its value";
    EXPECT_EQ(data.value("b-dark"), Json("10"));
    EXPECT_EQ(data.value("zz-later"), Json("x"));
    EXPECT_EQ(data.value("n"), Json(5));
    EXPECT_EQ(data.value("f"), Json(true));
    EXPECT_TRUE(data.contains("z") && data.value("z").is_null());
    EXPECT_FALSE(data.contains("list"));
    EXPECT_FALSE(data.contains("object"));
    EXPECT_FALSE(page->form()->visibleKeys().contains("zz-later"));
    // The form shows the merged value.
    auto* dark = page->form()->editor("b-dark")->findChild<QLineEdit*>();
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->text(), "10");

    files->saves = {dir.file("out")};
    press(page, "storage");
    const Json exported = Json::parse(readFile(dir.file("out.json")).toStdString());
    EXPECT_EQ(exported["config"]["zz-later"], "x");
}

TEST_P(BasicSetTest, ImportingTheValuesLastReadLeavesNothingToWrite) {
    BasicSet* page = open({"A"});
    press(page, "read");
    ASSERT_EQ(page->state()->formData().value("b-name"), Json("Printer A"));
    files->saves = {dir.file("read")};
    press(page, "storage");
    page->state()->formData().insert(QStringLiteral("b-name"), "typed");
    files->opens = {dir.file("read.json")};
    press(page, "load");
    EXPECT_EQ(page->state()->formData().value("b-name"), Json("Printer A"));
    const int before = writes();
    toasts.clear();
    press(page, "setting");
    EXPECT_EQ(toasts, QStringList{molv::tr("tbNotChangeTip")});
    EXPECT_EQ(writes(), before);
}

TEST_P(BasicSetTest, SettingWritesTheChangedValueToThePrinter) {
    // The re-open that follows a write would close the handle under the read-back on a slow run.
    Settings::instance().setTimeoutMs(QStringLiteral("form.reopen_delay"), 600000);
    BasicSet* page = open({"A"});
    press(page, "read");
    page->state()->formData().insert(QStringLiteral("b-name"), "Line 7");
    toasts.clear();
    press(page, "setting");
    MOLV_WAIT_UNTIL(!toasts.isEmpty());
    EXPECT_EQ(toasts.first(), molv::tr("writeSuccess"));
    press(page, "read");
    EXPECT_EQ(page->state()->formData().value("b-name"), Json("Line 7"));
}

// The box shows what a write sends: "99" in a box of 0 to 30 reads 30 once the operator leaves it.
TEST_P(BasicSetTest, ANumberCorrectedOnLeavingShowsWhatIsWritten) {
    BasicSet* page = open({"A"});
    press(page, "read");
    activate();
    QLineEdit* dark = lineEdit(page, "b-dark");
    ASSERT_NE(dark, nullptr);
    retype(dark, QStringLiteral("99"));
    QTest::keyClick(dark, Qt::Key_Tab);
    EXPECT_FALSE(dark->hasFocus());
    EXPECT_EQ(dark->text(), QStringLiteral("30"));
    EXPECT_EQ(page->state()->formData().value("b-dark"), Json("30"));
    toasts.clear();
    press(page, "setting");
    MOLV_WAIT_UNTIL(!toasts.isEmpty());
    EXPECT_EQ(toasts.first(), molv::tr("writeSuccess"));
    EXPECT_EQ(sim.printer("A").keys.at(sim::KeyAddress{1, 101}), sim::Bytes{30});
}

// After a Read the label length takes the range the printer's resolution gives: a value typed past
// it shows its clamp as soon as the operator leaves the box, and the range stays the row's
// description through a resize of the window.
TEST_P(BasicSetTest, ALengthTypedPastTheRangeOfTheReadShowsItsClampOnLeaving) {
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    BasicSet* page = open({"A"});
    press(page, "read");
    activate();
    const QString range = page->form()->state()->field(QStringLiteral("b-length"))->description;
    ASSERT_TRUE(range.startsWith(u'(')) << range.toStdString();
    const QString max = range.section(u'-', 1).section(QStringLiteral("mm"), 0, 0);
    QLineEdit* length = lineEdit(page, "b-length");
    ASSERT_NE(length, nullptr);
    retype(length, QStringLiteral("15000"));
    QTest::keyClick(length, Qt::Key_Tab);
    EXPECT_EQ(length->text(), max);
    EXPECT_EQ(page->state()->formData().value("b-length"), Json(max.toStdString()));
    nav.resize(nav.width() - 40, nav.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(page->form()->state()->field(QStringLiteral("b-length"))->description, range);
    EXPECT_EQ(lineEdit(page, "b-length")->text(), max);
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

// Reading one row redraws the form under the operator: the page stays where it was scrolled to,
// and the pressed button keeps the focus.
TEST_P(BasicSetTest, ARowReadKeepsTheScrollPositionAndTheFocus) {
    nav.resize(1280, 480);
    BasicSet* page = open({"A"});
    press(page, "read");
    activate();
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QCoreApplication::processEvents();
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form is taller than the page";
    const int scrolled = scroll->verticalScrollBar()->maximum() / 2;
    ASSERT_GT(scrolled, 0);
    scroll->verticalScrollBar()->setValue(scrolled);
    QCoreApplication::processEvents();
    // The first row whose read button is in view.
    QString key;
    for (const FormFieldModel& f : page->form()->state()->fields()) {
        InsButton* read = page->form()->readButton(f.key);
        if (!read || key.size()) continue;
        const QRect shown(read->mapTo(scroll->viewport(), QPoint()), read->size());
        if (scroll->viewport()->rect().contains(shown)) key = f.key;
    }
    ASSERT_FALSE(key.isEmpty());
    QTest::mouseClick(page->form()->readButton(key), Qt::LeftButton);
    MOLV_WAIT_UNTIL(!page->form()->state()->isItemReading() && !OverlayHost::isLoadingShown());
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    ASSERT_NE(page->form()->readButton(key), nullptr);
    EXPECT_TRUE(page->form()->readButton(key)->hasFocus());
}

// Read and Set pressed from the keyboard keep the focus on their button when they end: the
// operator's next key goes on from there.
TEST_P(BasicSetTest, APageButtonPressedFromTheKeyboardKeepsTheFocus) {
    Settings::instance().setTimeoutMs(QStringLiteral("form.reopen_delay"), 600000);
    BasicSet* page = open({"A"});
    activate();
    for (const char* key : {"read", "setting"}) {
        SCOPED_TRACE(key);
        if (QLatin1String(key) == QLatin1String("setting")) retype(lineEdit(page, "b-name"), QStringLiteral("Line 8"));
        page->button(QLatin1String(key))->setFocus(Qt::TabFocusReason);
        toasts.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        MOLV_WAIT_UNTIL(!toasts.isEmpty() && !OverlayHost::isLoadingShown());
        QCoreApplication::processEvents();
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, page->button(QLatin1String(key)))
            << (focus ? focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString()
                      : std::string("nothing"));
    }
}

// Another row's read ending while the operator types leaves the field alone, and a redraw of the
// form (a bound row appears) keeps the text, the caret and the selection: the typing goes on in
// the same field.
TEST_P(BasicSetTest, TypingSurvivesARowReadAndARedrawOfTheForm) {
    BasicSet* page = open({"A"});
    press(page, "read");
    activate();
    retype(lineEdit(page, "b-name"), QStringLiteral("Line seven"));
    QTest::keyClick(lineEdit(page, "b-name"), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(lineEdit(page, "b-name"), Qt::Key_Left, Qt::ShiftModifier);
    QPointer<QWidget> before = page->form()->editor(QStringLiteral("b-name"));
    const auto expectTypingKept = [page] {
        QLineEdit* name = lineEdit(page, "b-name");
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->hasFocus());
        EXPECT_EQ(name->text(), QStringLiteral("Line seven"));
        EXPECT_EQ(name->selectedText(), QStringLiteral("en"));
        EXPECT_EQ(name->cursorPosition(), 8);
    };
    test::await(page->form()->state()->readItem(QStringLiteral("b-speed")));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->form()->editor(QStringLiteral("b-name")), before.data()) << "a value is shown in place";
    expectTypingKept();

    page->form()->state()->choose(QStringLiteral("b-media"), "1"); // black mark: the mark height appears
    MOLV_WAIT_UNTIL(before.isNull());
    ASSERT_TRUE(page->form()->visibleKeys().contains("b-mark"));
    expectTypingKept();
    QLineEdit* name = lineEdit(page, "b-name");
    QTest::keyClicks(name, QStringLiteral("X"));
    EXPECT_EQ(name->text(), QStringLiteral("Line sevX"));
    EXPECT_EQ(page->state()->formData().value("b-name"), Json("Line sevX"));
}

// The bottom "setting" with a required field emptied: the toast's text as before, the field marked
// until it has a value again, and nothing written.
TEST_P(BasicSetTest, SettingWithAnEmptyRequiredFieldMarksIt) {
    BasicSet* page = open({"A"});
    press(page, "read");
    activate();
    retype(lineEdit(page, "b-name"), QString());
    toasts.clear();
    const int before = writes();
    page->button("setting")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Required fields must not be empty")});
    EXPECT_EQ(writes(), before);
    QStringList marked;
    for (const QString& key : page->form()->visibleKeys())
        if (page->form()->label(key)->property("missing").toBool()) marked << key;
    EXPECT_EQ(marked, QStringList{"b-name"});
    EXPECT_TRUE(page->form()->label("b-name")->text().contains(QStringLiteral("color:#ff0000\">Printer name")));
    QTest::keyClicks(lineEdit(page, "b-name"), QStringLiteral("L"));
    EXPECT_FALSE(page->form()->label("b-name")->property("missing").toBool());
}

// Rows that a read showed (the gap height of gap media) stay after a language switch, with what
// the operator typed into them.
TEST_P(BasicSetTest, ALanguageSwitchKeepsTheRowsAReadShowedAndWhatWasTyped) {
    BasicSet* page = open({"A"});
    EXPECT_FALSE(page->form()->visibleKeys().contains("b-gap"));
    press(page, "read");
    ASSERT_TRUE(page->form()->visibleKeys().contains("b-gap"));
    activate();
    retype(lineEdit(page, "b-gap"), QStringLiteral("12"));
    const QString english = page->form()->label("b-gap")->text();
    for (const char* locale : {"ru_RU", "ja_JP"}) {
        SCOPED_TRACE(locale);
        Translator::instance().setLocale(QLatin1String(locale));
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->form()->visibleKeys().contains("b-gap"));
        EXPECT_FALSE(page->form()->visibleKeys().contains("b-mark"));
        EXPECT_NE(page->form()->label("b-gap")->text(), english);
        ASSERT_NE(lineEdit(page, "b-gap"), nullptr);
        EXPECT_EQ(lineEdit(page, "b-gap")->text(), QStringLiteral("12"));
        EXPECT_EQ(page->state()->formData().value("b-gap"), Json("12"));
    }
}

TEST_P(BasicSetTest, ScreenshotsAfterARead) {
    BasicSet* page = open({"A"});
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        Translator::instance().setLocale(locale);
        press(page, "read");
        ASSERT_EQ(page->state()->formData().value("b-name"), Json("Printer A"));
        QTest::qWait(0);
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/basic_settings_%2.png").arg(screenshotDir(), locale)));
    }
}

INSTANTIATE_TEST_SUITE_P(Store, BasicSetTest, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv
