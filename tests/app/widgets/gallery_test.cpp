// Renders every control in its states, and the add-printer and user dialogs in the languages with
// the longest texts, to PNG files under build/gallery for a reviewer to look at.
#include "app/tool/device/data_converter.h"
#include "app/tool/log_utils.h"
#include "app/widgets/add_printer/add_printer.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/dotted_line.h"
#include "app/widgets/controls/fuzzy_search_widget.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_dot.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/ins_progress.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/segmented_input.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/controls/temp_list.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/widget_dialog.h"

#include "platform/core/translator.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/screen_scale.h"
#include "tests/app/widgets/dialog_store_fixture.h"
#include "tests/app/widgets/layout_check.h"
#include "tests/support/test_env.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// The macro is a string literal, so the compiler joins it with the rest of the path. The folder
// lies beside the screenshot folder.
const QString kDir = QStringLiteral(MOLV_SCREENSHOT_DIR "/../gallery");

// Base of the picture tests. A test hands its widgets to save(), which lays them out on a sheet,
// or builds a window itself and calls grabAndSave(); both ways end in the layout check and a PNG
// named after the picture.
struct Gallery : ::testing::Test {
    test::ProgramDir dir;
    Gallery() {
        test::useBuiltTranslations();
        // Creates missing parent folders too and accepts a folder that exists. Without it the
        // first save on a new build tree would fail.
        QDir().mkpath(kDir);
        ScreenScale::instance().setWindowSize({1280, 720});
    }
    // Lays the parts out in a white column and saves it.
    void save(const QString& name, const QList<QWidget*>& parts, QSize size = {}) {
        // The sheet takes ownership of the parts through its layout and deletes them when save()
        // returns. Parts must therefore be created with new, and a caller must not use them
        // afterwards.
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        // The selector names the sheet, so the white ground isn't inherited by the controls on it,
        // which keep their own look.
        sheet.setStyleSheet(QStringLiteral("QWidget#sheet { background: #ffffff; }"));
        sheet.setObjectName(QStringLiteral("sheet"));
        auto* column = new QVBoxLayout(&sheet);
        for (QWidget* p : parts) column->addWidget(p);
        // The stretch takes up spare height, so the parts stay together at the top.
        column->addStretch(1);
        // A default QSize is invalid (-1 x -1) and means that the sheet takes the size its
        // contents ask for.
        if (size.isValid())
            sheet.resize(size);
        else
            sheet.adjustSize();
        sheet.show();
        // Lets the pending layout and paint events run, so that the check and the picture see the
        // final geometry.
        QCoreApplication::processEvents();
        grabAndSave(&sheet, name);
    }
    // Saves the picture of `w` and checks that nothing on it is cut or beyond its edge.
    static void grabAndSave(QWidget* w, const QString& name) {
        // An EXPECT goes on after a failure, so a picture with a layout problem is still written
        // and can be looked at.
        EXPECT_THAT(test::layoutProblems(w), testing::IsEmpty()) << name.toStdString();
        const QString path = kDir + QLatin1Char('/') + name + QStringLiteral(".png");
        // A failed ASSERT leaves this helper and not the test that called it, so the pictures
        // after this one are still made.
        ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
    }
    static QLabel* caption(const QString& text) {
        auto* l = new QLabel(text);
        l->setStyleSheet(QStringLiteral("color: #888888; font-size: 11px;"));
        return l;
    }
};

// A disabled button is made by leaving out the handler, as InsButton has no press to offer without
// one. The empty handler of the others is enough to enable them.
InsButtonOptions btn(const QString& label, bool round = false, bool enabled = true) {
    InsButtonOptions o;
    o.label = label;
    o.round = round;
    if (enabled) o.onPressed = [] {};
    return o;
}

} // namespace

TEST_F(Gallery, TextInputs) {
    // Set before the inputs are created, so that they are built with this language in force.
    Translator::instance().setLocale(QStringLiteral("zh_CN"));
    InsInputOptions number;
    number.type = QStringLiteral("inputNumber");
    number.value = QStringLiteral("255");
    // A copy that differs in one flag, so the two pictures can be compared side by side.
    InsInputOptions readOnly = number;
    readOnly.readOnly = true;
    InsInputOptions password;
    password.type = QStringLiteral("password");
    password.value = QStringLiteral("secret");
    InsInputOptions area;
    area.type = QStringLiteral("textarea");
    // The value has two lines, to show that the text area keeps the line break.
    area.value = QStringLiteral("多行文本\nsecond line");
    InputWidgetOptions labelled;
    labelled.label = QStringLiteral("用户名");
    labelled.value = QStringLiteral("管理员 admin");
    InputWidgetOptions hint;
    hint.label = QStringLiteral("密码");
    hint.obscure = true;
    hint.value = QStringLiteral("abc123");
    hint.filled = true;
    InputWidgetOptions empty;
    // No value is set, so the hint has room to show.
    empty.hintText = QStringLiteral("请输入 IP 地址");
    save(QStringLiteral("text_inputs"),
         {caption("InsInput inputNumber / read-only / password / textarea"), new InsInput(number),
          new InsInput(readOnly), new InsInput(password), new InsInput(area),
          caption("InputWidget label / obscured filled / hint"), new InputWidget(labelled), new InputWidget(hint),
          new InputWidget(empty), caption("InputDot"), new InputDot(160, QStringLiteral("1B 40 0A"), {})});
    // The translator is shared by the whole program, so the language is put back for the tests
    // that follow. This line is reached even if the picture could not be saved, because that
    // failure leaves only the helper.
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

TEST_F(Gallery, AddressAndRadioInputs) {
    // The groups below are given the values "1", "0" and "9". The first two pick a choice from
    // this list, while "9" belongs to none and shows the group without a match.
    const QList<SelItem> choices{{QStringLiteral("开启"), QStringLiteral("1")},
                                 {QStringLiteral("关闭"), QStringLiteral("0")},
                                 {QStringLiteral("自動"), QStringLiteral("2")}};
    save(QStringLiteral("address_radio_inputs"),
         {caption("InsIpInput / read-only"),
          new InsIpInput(QStringLiteral("192.168.1.100"), QStringLiteral("."), false, {}),
          new InsIpInput(QStringLiteral("10.0.0.1"), QStringLiteral("."), true, {}), caption("InsMacInput"),
          new InsMacInput(QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral(":"), false, {}),
          caption("InsRadioGroup / read-only / no match"), new InsRadioGroup(choices, QStringLiteral("1"), false, {}),
          new InsRadioGroup(choices, QStringLiteral("0"), true, {}),
          new InsRadioGroup(choices, QStringLiteral("9"), false, {})});
}

TEST_F(Gallery, DropDowns) {
    const QList<SelItem> items{
        {QStringLiteral("本地数据库"), 1}, {QStringLiteral("SQL数据库"), 2}, {QStringLiteral("9600"), 3}};
    SelectWidgetOptions labelled;
    labelled.items = items;
    labelled.value = 1;
    labelled.label = QStringLiteral("数据库");
    SelectWidgetOptions disabled = labelled;
    disabled.disabled = true;
    disabled.value = 2;
    SelectWidgetOptions none;
    none.items = items;
    // Kept in a variable because its list is opened later, once the sheet is on the screen.
    auto* open = new SelectWidget(labelled);
    // This test builds its own sheet instead of calling save(), since the lists have to be opened
    // between showing the sheet and taking the picture.
    QWidget sheet;
    sheet.setObjectName(QStringLiteral("sheet"));
    sheet.setStyleSheet(QStringLiteral("QWidget#sheet { background: #ffffff; }"));
    auto* column = new QVBoxLayout(&sheet);
    column->addWidget(caption("SelectWidget: chosen / disabled / no value"));
    column->addWidget(new SelectWidget(labelled));
    column->addWidget(new SelectWidget(disabled));
    column->addWidget(new SelectWidget(none));
    column->addWidget(caption("SelectWidget open"));
    column->addWidget(open);
    auto* fuzzy = new FuzzySearchWidget({{QStringLiteral("a"), QStringLiteral("KP-300 标签机")},
                                         {QStringLiteral("b"), QStringLiteral("LX-10")},
                                         {QStringLiteral("c"), QStringLiteral("kp-58 レシート")}},
                                        {});
    column->addWidget(caption("FuzzySearchWidget open, searching \"kp\""));
    column->addWidget(fuzzy);
    // Leaves 320 pixels free under the search field for its open list, which has to fit on the
    // sheet to be in the picture.
    column->addSpacing(320);
    column->addStretch(1);
    sheet.resize(520, 720);
    sheet.show();
    QCoreApplication::processEvents();
    // Opened after the sheet has been shown and laid out, so the field is already in its final
    // place. The typing comes next, while the list is open.
    fuzzy->toggleDropdown();
    QTest::keyClicks(fuzzy->searchField(), QStringLiteral("kp"));
    QCoreApplication::processEvents();
    grabAndSave(&sheet, QStringLiteral("drop_downs"));
    // The list of a SelectWidget is a popup window of its own, which a grab of the sheet would
    // leave out. It therefore gets a separate picture.
    open->openList();
    QCoreApplication::processEvents();
    // Stops the test if no list was opened, since the next line uses the pointer.
    ASSERT_NE(open->popup(), nullptr);
    grabAndSave(open->popup(), QStringLiteral("drop_down_list"));
}

TEST_F(Gallery, ButtonsToolBarAndFrames) {
    // Entry 2 is the one with a second icon, so the tool bar is drawn twice, with an empty
    // selection and with a filled one, to show both.
    QList<IconText> tools{{QStringLiteral("tool_add.svg"), {}, QStringLiteral("printerModel"), 1, true},
                          {QStringLiteral("tool_delete.svg"), QStringLiteral("tool_delete_active.svg"),
                           QStringLiteral("search"), 2, true},
                          {QStringLiteral("tool_edit.svg"), {}, QStringLiteral("close"), 3, true},
                          {QStringLiteral("tool_refresh.svg"), {}, QStringLiteral("showPassword"), 4, true}};
    // The false says that the selection is not empty; the other tool bar below is given true.
    auto* selected = new IconModel({}, tools, false);
    auto* row =
        new InsButtonGroup({{QStringLiteral("left"), 35}, {QStringLiteral("top"), 12}},
                           {new InsButton(btn(QStringLiteral("确认"))), new InsButton(btn(QStringLiteral("取消")))});
    // Limited to a width of 180, which is too narrow for the two buttons side by side, so this
    // group shows the column.
    auto* narrow = new InsButtonGroup(
        {}, {new InsButton(btn(QStringLiteral("Read all"))), new InsButton(btn(QStringLiteral("Write all")))},
        Qt::AlignRight, 180);
    auto* line = new QWidget;
    auto* lineRow = new QHBoxLayout(line);
    lineRow->addWidget(new QLabel(QStringLiteral("left")));
    auto* dots = new DottedLine;
    // A height of 80 gives the line ten dashes.
    dots->setFixedHeight(80);
    lineRow->addWidget(dots);
    lineRow->addWidget(new QLabel(QStringLiteral("right (DottedLine 80 high)")));
    lineRow->addStretch(1);
    // A fixed size is given here, so the sheet doesn't follow the sizes its contents ask for.
    save(QStringLiteral("buttons_frames"),
         {caption("InsButton plain / pill / disabled"), new InsButton(btn(QStringLiteral("保存设置"))),
          new InsButton(btn(QStringLiteral("Connect"), true)), new InsButton(btn(QStringLiteral("禁用"), false, false)),
          caption("InsButtonGroup row / stacked"), row, narrow, caption("IconModel empty selection / with selection"),
          new IconModel({}, tools, true), selected, caption("Panel / highlighted"),
          new Panel(QStringLiteral("网络设置"), new QLabel(QStringLiteral("content"))),
          new Panel(QStringLiteral("ネットワーク"), new QLabel(QStringLiteral("highlighted")), true), line},
         QSize(640, 1100));
}

TEST_F(Gallery, ResultListsProgressAndFileList) {
    auto* list = new InfoList({{QStringLiteral("SN001"), QStringLiteral("打印机未连接")},
                               {QStringLiteral("Printer long name"), QStringLiteral("Timeout")}});
    // The groups have labels of different widths and a different number of rows, so the picture
    // shows that each is measured by itself.
    auto* group =
        new InfoGroup({{QStringLiteral("打印机 A"), {{QStringLiteral("Density"), QStringLiteral("写入失败")}}},
                       {QStringLiteral("Printer B"),
                        {{QStringLiteral("波特率"), QStringLiteral("Not supported")},
                         {QStringLiteral("IP"), QStringLiteral("Invalid")}}}});
    // The 1 marks the second file, as rows count from 0.
    auto* files = new TempList(
        QStringLiteral("search"), {QStringLiteral("logo.bmp"), QStringLiteral("标签.lbl"), QStringLiteral("font.ttf")},
        {new InsButton(btn(QStringLiteral("删除"))), new InsButton(btn(QStringLiteral("打印")))}, 1, {});
    save(QStringLiteral("results_progress"),
         {caption("InfoList"), list, caption("InfoList empty"), new InfoList({}), caption("InfoGroup"), group,
          caption("InsProgress 0 / 37.5 / 100"), new InsProgress(QStringLiteral("打印机 A"), 0),
          new InsProgress(QStringLiteral("Printer B"), 37.5), new InsProgress(QStringLiteral("C"), 100),
          caption("TempList"), files},
         QSize(640, 980));
}

TEST_F(Gallery, DialogsToastAndLoading) {
    QWidget window;
    window.resize(1280, 720);
    // The navigator is a child of the window and is deleted with it. It has no layout, so its size
    // is set by hand to fill the window.
    auto* nav = new Navigator(&window);
    nav->resize(1280, 720);
    nav->push(new QLabel(QStringLiteral("  页面 page")), false);
    window.show();
    // Toasts and the loading display need a window to appear over. The host is kept statically, so
    // it has to be cleared again before this local window is destroyed.
    OverlayHost::setHost(&window);

    InputWidgetOptions groupName;
    groupName.label = QStringLiteral("分组名称");
    groupName.width = 260;
    groupName.value = QStringLiteral("Group 1");
    WidgetDialogOptions o;
    o.child = new InputWidget(groupName);
    o.buttons = {new InsButton(btn(QStringLiteral("确认"))), new InsButton(btn(QStringLiteral("取消")))};
    // A fraction: half of the 1280 wide window, so 640 pixels.
    o.width = 0.5;
    o.title = QStringLiteral("添加分组");
    nav->showDialog(new WidgetDialog(o), false);
    QCoreApplication::processEvents();
    // The whole window is saved, so the picture shows the page behind the dialog too.
    grabAndSave(&window, QStringLiteral("dialog_frame"));
    // Popped before the next dialog opens, or the next picture would show both.
    nav->pop();

    WidgetDialogOptions abs;
    abs.child = new QLabel(QStringLiteral("absolute 600 wide, tinted panel"));
    abs.width = 600;
    // Turns the 600 above from a fraction into pixels.
    abs.absoluteWidth = true;
    nav->showDialog(new WidgetDialog(abs), true);
    QCoreApplication::processEvents();
    grabAndSave(&window, QStringLiteral("dialog_frame_absolute"));
    nav->pop();

    // Changed before the dialog is created, so its own texts, such as that of the close button,
    // are made in this language.
    Translator::instance().setLocale(QStringLiteral("ja_JP"));
    showCustomDialog(
        nav, new InfoGroup({{QStringLiteral("プリンター 1"), {{QStringLiteral("濃度"), QStringLiteral("失敗")}}}}));
    QCoreApplication::processEvents();
    grabAndSave(&window, QStringLiteral("result_dialog"));
    nav->pop();
    Translator::instance().setLocale(QStringLiteral("en_US"));

    OverlayHost::showToast(QStringLiteral("登录成功 Login succeeded"));
    QCoreApplication::processEvents();
    grabAndSave(&window, QStringLiteral("toast"));
    // Shown after the toast has been saved, so the toast has a picture without the loading display
    // over it.
    OverlayHost::showLoading(QStringLiteral("加载中..."));
    QCoreApplication::processEvents();
    grabAndSave(&window, QStringLiteral("loading"));
    // The loading display is taken down while its host still exists, and the host is cleared after
    // that.
    OverlayHost::dismissLoading();
    OverlayHost::setHost(nullptr);
}

namespace {

// Fixed port names in place of the machine's real ports, so the pictures are the same wherever
// they are made.
class GalleryPorts : public SerialPortService {
public:
    QStringList portNames() const override {
        return {QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM12")};
    }
};

// The dialog tests go through all their steps once for each of these and put the locale into the
// file name, so no picture overwrites that of another language.
const QStringList kLocales{QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")};

// The dialogs over a 1280 x 720 window, with a store that holds a group of every connection kind.
struct DialogGallery : Gallery {
    // Members of this struct are destroyed before those of its base, in reverse order: first the
    // window with its widgets, then the store, and last the program folder that holds the store's
    // database.
    test::DialogStore store;
    QWidget window;
    Navigator* nav = nullptr;
    std::int64_t com = 0, net = 0, broadcast = 0;

    DialogGallery() {
        LogUtils::init();
        // An EXPECT and not an ASSERT, because an ASSERT returns from the function, which a
        // constructor doesn't allow.
        EXPECT_TRUE(store.open(dir.path(), PrismaProvider::sqlite));
        // The store hands out the ids, so they are kept for the tests to choose a group by. The
        // second argument is the connection kind, a different one for each group.
        com = store.addGroup(QStringLiteral("Serial printers"), 1).id;
        net = store.addGroup(QStringLiteral("Network printers"), 2).id;
        broadcast = store.addGroup(QStringLiteral("Found by broadcast"), 3).id;
        // Builds {"ModelList": [{"ModelName": "KL-420"}, ...]} and puts it into the cache, so the
        // model field has entries without a device or a file.
        nlohmann::ordered_json models{{"ModelList", nlohmann::ordered_json::array()}};
        for (const char* name : {"KL-420", "KP-80", "KL-610"}) models["ModelList"].push_back({{"ModelName", name}});
        DataConverter::instance().setCache(models);
        // The registry is shared by the whole program; the destructor takes this service out
        // again.
        ServiceRegistry::set<SerialPortService>(std::make_shared<GalleryPorts>());
        window.resize(1280, 720);
        nav = new Navigator(&window);
        nav->resize(1280, 720);
        nav->push(new QLabel(QStringLiteral("  page")), false);
        window.show();
    }
    // Dialogs are closed first, while the services and the store they may use are still there.
    // After that the shared state is reset, including the language, which a test that stopped
    // early would leave changed.
    ~DialogGallery() override {
        while (nav->dialogCount() > 0) nav->pop();
        ServiceRegistry::set<SerialPortService>(nullptr);
        DataConverter::instance().resetForTests();
        LogUtils::resetForTests();
        Translator::instance().setLocale(QStringLiteral("en_US"));
    }
    // The window with an open drop-down list painted where it floats.
    void saveWithPopup(QWidget* popup, const QString& name) {
        // The window and the popup are checked separately, because the popup is no child in the
        // window's layout. A null popup is allowed and leaves just the window.
        EXPECT_THAT(test::layoutProblems(&window), testing::IsEmpty()) << name.toStdString();
        if (popup) {
            EXPECT_THAT(test::layoutProblems(popup), testing::IsEmpty()) << name.toStdString();
        }
        // The grab holds the window and its children. The popup is a window of its own and has to
        // be painted in below.
        QImage shot = window.grab().toImage();
        if (popup) {
            // The painter ends with this block, so the image is no longer being painted on when it
            // is saved.
            QPainter p(&shot);
            // Goes through screen coordinates to find the place: a popup at (500, 400) over a
            // window at (100, 50) is drawn at (400, 350).
            p.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
        }
        const QString path = kDir + QLatin1Char('/') + name + QStringLiteral(".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
    }
};

} // namespace

TEST_F(DialogGallery, AddPrinterForEveryPortKind) {
    for (const QString& locale : kLocales) {
        Translator::instance().setLocale(locale);
        // A QPointer turns null when the dialog is deleted, so a dialog that is already gone fails
        // the check below instead of leaving a dangling pointer.
        QPointer<AddPrinter> d = AddPrinter::open(nav, {});
        ASSERT_TRUE(d);
        // The groups are loaded asynchronously. Waiting here makes sure that they are there before
        // one is chosen.
        test::await(d->state()->getGroupList());
        // Pairs a group with the word for its file name: "usb" and "en_US" give
        // add_printer_usb_en_US. The last three ids come from the fixture, while group 1 is not
        // among those it adds.
        for (const auto& [group, kind] : {std::pair<std::int64_t, const char*>{1, "usb"},
                                          {com, "com"},
                                          {net, "ethernet"},
                                          {broadcast, "broadcast"}}) {
            // Choosing a group changes the fields of the same dialog, so one open dialog serves
            // for all four pictures.
            d->state()->chooseGroup(group);
            QCoreApplication::processEvents();
            grabAndSave(&window, QStringLiteral("add_printer_%1_%2").arg(QLatin1String(kind), locale));
        }
        // The loop ended with the broadcast group, so the serial one is chosen again before its
        // baud rate field is looked up.
        d->state()->chooseGroup(com);
        QCoreApplication::processEvents();
        auto* baud = d->findChild<SelectWidget*>(QStringLiteral("baudRate"));
        ASSERT_TRUE(baud);
        baud->openList();
        QCoreApplication::processEvents();
        saveWithPopup(baud->popup(), QStringLiteral("add_printer_com_list_%1").arg(locale));
        // Closed before the group changes, so the list doesn't stay open over the next form.
        baud->popup()->close();
        d->state()->chooseGroup(broadcast);
        auto* models = d->findChild<FuzzySearchWidget*>(QStringLiteral("model"));
        ASSERT_TRUE(models);
        models->toggleDropdown();
        QCoreApplication::processEvents();
        // A grab of the window is enough here, since the search list is drawn inside it and is not
        // a popup window.
        grabAndSave(&window, QStringLiteral("add_printer_broadcast_models_%1").arg(locale));
        // The second call closes the list again before the dialog goes.
        models->toggleDropdown();
        // Leaves the dialog, so that the next language starts from the bare page with a newly
        // built one.
        d->back();
        QCoreApplication::processEvents();
    }
}

TEST_F(DialogGallery, AddUser) {
    for (const QString& locale : kLocales) {
        Translator::instance().setLocale(locale);
        QPointer<AddUser> d = AddUser::open(nav, {});
        ASSERT_TRUE(d);
        // The group list is loaded asynchronously, so the wait comes before typing and before the
        // picture.
        test::await(d->getGroupList());
        // The keys go straight to the input's own field, as if the operator typed them, so the
        // checks that follow typing run too.
        QTest::keyClicks(d->userInput()->field(), QStringLiteral("operator"));
        QTest::keyClicks(d->passwordInput()->field(), QStringLiteral("123")); // short: the hint shows
        QCoreApplication::processEvents();
        grabAndSave(&window, QStringLiteral("add_user_%1").arg(locale));
        // Closes this dialog before the language changes, as the next one has to be created with
        // the new texts.
        d->back();
        QCoreApplication::processEvents();
    }
}
