// The settings shell: the count handler's choice of the model configuration, its resolution reads
// and menu, the page area, and the menu column's rows, picture and exit.
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/wait.h"

#include "app/request/promise.h"
#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/logs/logs.h"
#include "app/system_setting/navigation/menu_list.h"
#include "app/system_setting/navigation/parameter_type_bloc.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/system_setting/user/user.h"
#include "app/tool/app_preferences.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "platform/core/translator.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/ui/provider.h"

#include <QCoroSignal>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace molv {
namespace {

using test::ConsoleTest;

// The menu as long as there is no printer or no chosen model configuration.
const QStringList kBase{"user", "deviceList", "AutoSet", "logs", "help"};

// Runs the count handler directly on a navigation state, without a window. Tests first set up the
// batch of connected printers and then report a count, because the handler reads from the batch.
class ShellTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the rest of the setup runs.
        if (IsSkipped()) return;
        load();
        // Opens three printers once and keeps their handles, so that batch() can mark them as
        // connected without opening them again. A reply without "printerid" leaves an empty
        // handle.
        for (const char* id : {"A", "B", "D"}) {
            const auto reply = test::await(promise::printerOpen(reconnect::deviceRecordJson(*storedRow(id))));
            handles[id] = QString::fromStdString(reply.value("printerid", std::string()));
        }
        // Made anew for each test, so the last count starts at -1.
        state = std::make_unique<SystemParameterNavigationState>();
    }
    void TearDown() override {
        // The state goes first, while everything the base fixture set up still exists.
        state.reset();
        ConsoleTest::TearDown();
    }
    // Exactly these printers are ticked and connected.
    void batch(std::initializer_list<const char*> names) {
        // Clears the ticks of an earlier batch before adding the new one. The order of the names
        // matters, because the first printer is the one whose resolution is read.
        device_state::selectOnly({});
        for (const char* name : names) {
            device_state::select(rows[name], true);
            device_state::opened(rows[name], handles[name], QString());
        }
    }
    // Runs the count handler to its end.
    void count(int n) { test::await(state->onCount(n)); }
    // The total since the start of the test, counted by the request that a resolution read sends.
    int reads() const { return requestCount("WriteAndReadData_Value_Key"); }
    // An empty text stands for "no configuration chosen".
    QString currentModel() const {
        const auto& c = system_config::currentModelConfig();
        return c ? QString::fromStdString(c->value("ModelName", "")) : QString();
    }

    // Keyed by the same names as rows, for example "A".
    std::map<std::string, QString> handles;
    // Held by pointer so that TearDown can destroy it before the base fixture ends.
    std::unique_ptr<SystemParameterNavigationState> state;
};

TEST_P(ShellTest, CountsZeroOneTwoOneChooseOnceAndReadAtEachChange) {
    // -1 differs from every real count, so even a first event of 0 is a change.
    EXPECT_EQ(state->lastCount(), -1);
    count(0);
    EXPECT_EQ(state->shownKeys(), kBase);
    batch({"A"});
    count(1);
    EXPECT_EQ(currentModel(), "ML-420T");
    // This value was read from printer A by the count event, not set by the test.
    EXPECT_EQ(HttpApi::connectedPrinterDpi(), "203");
    EXPECT_EQ(state->shownKeys(), QStringList({"user", "deviceList", "printerInfo", "basicSet", "functionTest",
                                               "portSet", "advancedSet", "adminTools", "AutoSet", "logs", "help"}));
    // Another model first in the batch: the configuration is not chosen again between counts above 0.
    batch({"D", "A"});
    // D is first in the batch now, yet the model stays ML-420T because the count did not come from
    // 0. The menu is still recomputed and loses printerInfo for two printers.
    count(2);
    EXPECT_EQ(currentModel(), "ML-420T");
    EXPECT_FALSE(state->shownKeys().contains("printerInfo"));
    batch({"A"});
    count(1);
    EXPECT_TRUE(state->shownKeys().contains("printerInfo"));
    // One read for each change to a count above 0, here 1, 2 and 1 again. The event of 0 at the
    // start sends none.
    EXPECT_EQ(reads(), 3);
}

// The count goes straight from -1 to 2 and no model is chosen. The menu therefore stays at the
// base entries although two printers are connected, while the count itself is still remembered.
TEST_P(ShellTest, AFirstEventOfTwoReadsButChoosesNothing) {
    batch({"A", "B"});
    count(2);
    EXPECT_EQ(currentModel(), "");
    EXPECT_EQ(state->shownKeys(), kBase);
    EXPECT_EQ(state->lastCount(), 2);
}

TEST_P(ShellTest, ZeroFromTheNoticeShowsTheDeviceListAndKeepsTheResolution) {
    // Set beforehand so that a zero count which cleared or replaced the resolution would be
    // noticed.
    device_state::setResolution(QStringLiteral("300"));
    QList<int> pages;
    QObject::connect(state.get(), &SystemParameterNavigationState::pageChanged, [&pages](int i) { pages << i; });
    // Leaves the device list first; otherwise the jump to page 0 would not be visible in the
    // recorded pages.
    state->onTap(5);
    device_state::emitCount(); // nothing is in the batch
    MOLV_WAIT_EQ(state->lastCount(), 0);
    EXPECT_EQ(state->currentIndex(), 0);
    EXPECT_EQ(pages, QList<int>({5, 0}));
    EXPECT_EQ(HttpApi::connectedPrinterDpi(), "300");
}

// The delay keeps the read of count 1 open while further events arrive. When it ends, its
// resolution is still taken, since no later read replaced it, but count and menu must stay at
// those of the later event of 0.
TEST_P(ShellTest, AReadEndingAfterLaterEventsBringsNoOlderCountBack) {
    count(0);
    batch({"A"});
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "WriteAndReadData_Value_Key", "A", 1, 300});
    // Started but not awaited, so the handler stands at its delayed read while the following lines
    // run.
    auto one = state->onCount(1);
    count(1); // the same count again: no read, and it overtakes nothing
    batch({});
    count(0);
    test::await(std::move(one));
    EXPECT_EQ(HttpApi::connectedPrinterDpi(), "203");
    EXPECT_EQ(state->lastCount(), 0);
    EXPECT_EQ(state->shownKeys(), kBase);
    // Only the first event read: the repeated 1 was no change, and 0 needs no resolution.
    EXPECT_EQ(reads(), 1);
}

// Unlike in the test before, the later event sends a read of its own. The late answer of 203 from
// A must then be dropped, or it would replace the 300 read from B.
TEST_P(ShellTest, AnOvertakenReadWritesNothing) {
    // Gives B a resolution different from A's 203, so the result tells which read was kept.
    sim.updatePrinter("B", [](sim::Printer& p) { p.dpi = 300; });
    count(0);
    batch({"A"});
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "WriteAndReadData_Value_Key", "A", 1, 300});
    auto one = state->onCount(1);
    // B is put first so that the second read goes to it.
    batch({"B", "A"});
    count(2);
    test::await(std::move(one));
    EXPECT_EQ(HttpApi::connectedPrinterDpi(), "300");
    EXPECT_EQ(state->lastCount(), 2);
    EXPECT_FALSE(state->shownKeys().contains("printerInfo"));
}

// Page widgets are looked up by menu index, and the lookup gives null for a page that is not
// alive. Leaving a page destroys it unless its menu entry is marked to be kept alive.
TEST_P(ShellTest, PagesAreMadeWhenShownAndOnlyTheFormsStayAlive) {
    SystemParameterNavigation shell;
    shell.resize(1280, 720);
    PageArea* area = shell.pageArea();
    EXPECT_EQ(area->pageWidget(0)->objectName(), "deviceList");
    // Pages find the shared bloc through their parents, so a page has to be built inside the shell
    // for this to work.
    EXPECT_NE(provider::of<ParameterTypeBloc>(area->pageWidget(0)), nullptr);
    EXPECT_EQ(shell.parameterTypeBloc()->state(), ParameterTypeState{});
    EXPECT_EQ(toString(shell.parameterTypeBloc()->state().type), "ParameterSetType.port");
    shell.state()->onTap(2);
    // A QPointer turns null when its widget is destroyed, so the later check proves that the same
    // widget survived and not that a new one was made.
    QPointer<QWidget> basic = area->pageWidget(2);
    ASSERT_TRUE(basic);
    EXPECT_FALSE(area->pageWidget(0)) << "the device list is closed when another page shows";
    shell.state()->onTap(7);
    EXPECT_TRUE(basic) << "the basic settings keep their state";
    auto* logs = qobject_cast<Logs*>(area->pageWidget(7));
    ASSERT_NE(logs, nullptr);
    EXPECT_EQ(logs->title()->text(), molv::tr("recentNews"));
    // Closes the logs page, so the raw pointer taken above must not be used after this tap.
    shell.state()->onTap(8);
    EXPECT_EQ(area->pageWidget(7), nullptr);
    EXPECT_EQ(shell.menuList()->currentIndex(), 8);
}

TEST_P(ShellTest, BasicSettingsShowTheModelsFormWithRowButtons) {
    batch({"A"}); // the one connected printer
    // The count goes through 0 first so that the step to 1 chooses the model configuration. That
    // has to happen before the page below is built, as its form comes from that configuration.
    count(0);
    count(1);
    BasicSet page;
    ASSERT_NE(page.form(), nullptr);
    EXPECT_TRUE(page.form()->visibleKeys().size() > 3);
    int rowButtons = 0;
    // Adds 1 for each key that has both buttons, so a row with only one of them is not counted.
    for (const QString& key : page.form()->visibleKeys())
        rowButtons += page.form()->readButton(key) && page.form()->settingButton(key);
    EXPECT_GT(rowButtons, 3);
}

TEST_P(ShellTest, TheUserEntryShowsTheUsersPageWithItsTable) {
    SystemParameterNavigation shell;
    shell.resize(1280, 720);
    shell.state()->onTap(10);
    auto* page = qobject_cast<user_page::User*>(shell.pageArea()->pageWidget(10));
    ASSERT_NE(page, nullptr);
    // The page loads its users in the background; the wait keeps the event loop running until the
    // single row is there.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->state()->users().size() == 1; }, 20000));
    EXPECT_EQ(page->table()->model()->index(0, 1).data().toString(), QStringLiteral("admin"));
}

// A file dialog that answers when the test says so.
class HeldFileDialog : public FileDialogService {
public:
    // A queue: each call takes the first path, and an empty queue answers as a cancelled dialog
    // does.
    QStringList answers;
    // Counts every call, also one that is still held open.
    int opened = 0;
    // Renaming this object is the signal that lets a held call go on. The name has to change,
    // since setting the same name again emits nothing.
    QObject release;
    // Read when a call starts, so it has to be set before the dialog is opened.
    bool hold = false;
    QCoro::Task<QStringList> openFiles(QStringList, bool) override {
        ++opened;
        // The answer is chosen only after the release, so a test could still fill the queue while
        // the dialog is open.
        if (hold) co_await qCoro(&release, &QObject::objectNameChanged);
        co_return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    }
    QCoro::Task<QString> saveFile(QString, QStringList) override { co_return QString(); }
};

// Tests the menu column with a file dialog under the test's control and with no picture stored at
// the start.
class MenuColumnTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        if (IsSkipped()) return;
        // The picture chooser gets its dialog from the registry, so the replacement has to be
        // registered before a picture is tapped.
        ServiceRegistry::set<FileDialogService>(files);
        AppPreferences::setHeadPortrait(QString());
    }
    void TearDown() override {
        // Takes the test's dialog out again so that it does not reach the next test.
        ServiceRegistry::set<FileDialogService>(nullptr);
        ConsoleTest::TearDown();
    }
    // Writes a plain red square and returns its path. The image format follows from the suffix of
    // the name, so a name without one would not be saved.
    QString picture(const QString& name, int size) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.file(name);
        image.save(path);
        return path;
    }
    // Lists the pictures the program has copied. A folder that does not exist yet gives an empty
    // list.
    QStringList stored() const { return QDir(dir.file("diyImage")).entryList(QDir::Files); }

    std::shared_ptr<HeldFileDialog> files = std::make_shared<HeldFileDialog>();
    // The column is given a pointer to this list, so the list has to outlive every bar; as a
    // fixture member it does.
    QList<MenuMap> entries;
};

TEST_P(MenuColumnTest, RowsAreMarkedByIndexAndTheRolesRowFollowsTheUser) {
    updateMenuMap(entries, menu_map::allEntries(), kBase);
    QList<int> taps;
    // The 10 is a menu index, not a row position: it marks "user", the first row of five. In the
    // same way row(7) is the logs row, fourth in the list, and its tap reports 7.
    RightNavBar bar(
        &entries, [&taps](int i) { taps << i; }, 10);
    bar.resize(460, 700);
    EXPECT_TRUE(bar.isMarked(10));
    EXPECT_FALSE(bar.isMarked(0));
    EXPECT_FALSE(bar.isMarked(8));
    QTest::mouseClick(bar.row(7), Qt::LeftButton);
    EXPECT_EQ(taps, QList<int>{7});
    EXPECT_TRUE(bar.isMarked(10)) << "the column's owner moves the mark";

    // Nobody logged in shows the role "user" just as type 2 does, but there the row can still be
    // tapped, which it cannot for a logged-in user of type 2.
    struct Case {
        std::optional<std::int64_t> type;
        const char* role;
        bool tappable;
    } cases[] = {{0, "superAdmin", true}, {1, "admin", true}, {2, "user", false}, {std::nullopt, "user", true}};
    for (const Case& c : cases) {
        std::optional<User> user;
        if (c.type) {
            // Copies the logged-in user and changes only the type, so the type alone decides the
            // result.
            user = *currentUser();
            user->type = *c.type;
        }
        EXPECT_EQ(nav_bar::roleKey(user), c.role);
        EXPECT_EQ(nav_bar::rowTappable("user", user), c.tappable);
        EXPECT_TRUE(nav_bar::rowTappable("logs", user));
    }

    // For a plain user the row does nothing, but the picture inside it still has its own tap.
    User plain = *currentUser();
    plain.type = 2;
    CurrentUser::set(plain);
    // The rows were built for the former user; a change of CurrentUser shows only after a rebuild.
    bar.rebuild();
    taps.clear();
    // Clicks 5 pixels from the right edge to hit the row itself and not the picture, which would
    // open the file dialog.
    QTest::mouseClick(bar.row(10), Qt::LeftButton, {}, QPoint(bar.row(10)->width() - 5, 5));
    EXPECT_TRUE(taps.isEmpty());
    QTest::mouseClick(bar.picture(), Qt::LeftButton);
    MOLV_WAIT_EQ(files->opened, 1);

    CurrentUser::clearForTests();
    bar.rebuild();
    const auto labels = bar.row(10)->findChildren<QLabel*>();
    QStringList texts;
    // Labels without text, such as an empty user name, are left out, so only the role remains.
    for (const QLabel* l : labels)
        if (!l->text().isEmpty()) texts << l->text();
    EXPECT_EQ(texts, QStringList{"User"}) << "an empty name and the role user";
    QTest::mouseClick(bar.row(10), Qt::LeftButton, {}, QPoint(bar.row(10)->width() - 5, 5));
    EXPECT_EQ(taps, QList<int>{10});
}

TEST_P(MenuColumnTest, ALocaleSwitchLeavesOnlyTheNewRowsShown) {
    updateMenuMap(entries, menu_map::allEntries(), kBase);
    QWidget window;
    // The window owns the bar and deletes it at the end of the test.
    auto* bar = new RightNavBar(
        &entries, [](int) {}, 10, &window);
    window.resize(460, 700);
    window.show();
    // Counts row widgets by their name prefix, including former rows that still wait to be
    // deleted. If those stayed visible after the switch, the count would be 10 instead of 5.
    const auto shownRows = [bar] {
        int n = 0;
        for (const QWidget* w : bar->findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("menuRow_")) && w->isVisible()) ++n;
        return n;
    };
    ASSERT_EQ(shownRows(), entries.size());
    Translator::instance().setLocale(QStringLiteral("zh_CN"));
    // The new rows show once events run; the old ones must not be drawn beside them meanwhile.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownRows(), entries.size());
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

TEST_P(MenuColumnTest, TwoPicturesLeaveOneFileAndOnlyPicturesOfTheFolderAreDeleted) {
    RightNavBarState state;
    const QString outside = picture("mine.png", 40);
    // The first choice has to replace a picture that lies outside diyImage, which is the case
    // where the old file must survive.
    AppPreferences::setHeadPortrait(outside);
    files->answers = {picture("first.png", 40)};
    test::await(state.showImagePicker());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(QFile::exists(outside)) << "a file outside diyImage is never deleted";
    const QString first = *AppPreferences::getHeadPortrait();
    EXPECT_TRUE(first.startsWith(dir.file("diyImage/")));
    // The copy is stored without a suffix, although the chosen file was a PNG.
    EXPECT_FALSE(QFileInfo(first).fileName().contains('.'));
    files->answers = {picture("second.png", 300)};
    test::await(state.showImagePicker());
    ASSERT_EQ(stored().size(), 1);
    // The first copy lies inside diyImage, so choosing the second picture deletes it and again
    // leaves a single file.
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(state.isProcessing());

    // A cancelled choice changes nothing; a second tap while the dialog is open starts nothing.
    const QString kept = *AppPreferences::getHeadPortrait();
    // The answers are used up by now, so the held dialog will end as cancelled once it is
    // released.
    files->hold = true;
    state.tapPicture();
    EXPECT_TRUE(state.isProcessing());
    state.tapPicture();
    // Two finished choices and the held one make three. The second tap was ignored because the
    // state was still processing.
    EXPECT_EQ(files->opened, 3);
    files->release.setObjectName("go");
    MOLV_WAIT_UNTIL(!state.isProcessing());
    EXPECT_EQ(*AppPreferences::getHeadPortrait(), kept);

    // A large picture is drawn inside the default picture's box.
    QList<MenuMap> one;
    updateMenuMap(one, menu_map::allEntries(), {"user"});
    // The bar gets no tap callback, since this part only looks at the drawn picture, the 300 pixel
    // one chosen second.
    RightNavBar bar(&one, {}, 10);
    const QLabel* image = bar.picture()->findChild<QLabel*>();
    EXPECT_LE(image->pixmap().width(), bar.picture()->width());
}

TEST_P(MenuColumnTest, CopyFailsWithoutATarget) {
    // An empty target and a missing source each end in false, and neither changes the stored
    // preference.
    EXPECT_FALSE(test::await(RightNavBarState::copyImageFile(picture("a.png", 10), QString())));
    EXPECT_FALSE(test::await(RightNavBarState::copyImageFile(dir.file("missing.png"), dir.file("diyImage/1"))));
    EXPECT_EQ(AppPreferences::getHeadPortrait(), QString());
}

// A TEST_P body runs only for the values listed here. Adding a provider to the list would run the
// whole suite against that store as well.
INSTANTIATE_TEST_SUITE_P(Store, ShellTest, testing::Values(PrismaProvider::sqlite), test::providerName);
INSTANTIATE_TEST_SUITE_P(Store, MenuColumnTest, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv
