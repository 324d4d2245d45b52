// Every operation an operator starts from the menu, once against a store that refuses it (a trigger,
// or a table gone, on SQLite and on the test MariaDB) and once against a printer that refuses it
// (the simulator's fault control). Each must end with a failure that names its record or printer,
// never with a success, with no busy overlay left, and with the page showing what the store or
// the printer holds. An operation added to the table without its failure notice fails here.
#include "tests/app/system_setting/printer_page_fixture.h"
#include "tests/app/widgets/store_refusal.h"
#include "tests/support/wait.h"

#include "app/authentication/current_user.h"
#include "app/authentication/password_hash.h"
#include "app/system_setting/advanced_set/advanced_set_state.h"
#include "app/system_setting/auto_set/broadcast_set_state.h"
#include "app/system_setting/auto_set/self_test_page_bloc.h"
#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/basic_set/basic_set_state.h"
#include "app/system_setting/device_list/add_group_state.h"
#include "app/system_setting/device_list/group_item_state.h"
#include "app/system_setting/function_test/function_test.h"
#include "app/system_setting/function_test/function_test_state.h"
#include "app/system_setting/port_set/certificate_download_state.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/system_setting/port_set/port_set_state.h"
#include "app/system_setting/tools/tools.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/system_setting/user/user_state.h"
#include "app/tool/cache_utils.h"
#include "app/widgets/add_printer/add_printer_state.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/report/report_binder.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <functional>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// What the operator was shown by one operation.
struct Told {
    QStringList toasts;
    QStringList dialogs; // every text of the result dialogs it opened
};

// Every text a dialog shows: its labels and the cells of its lists.
QStringList shownTexts(QWidget* root) {
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>()) out << label->text();
    for (const QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model) continue;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) out << model->index(r, c).data().toString();
    }
    return out;
}

class FailureWalk : public test::PrinterPageTest {
protected:
    void SetUp() override {
        PrinterPageTest::SetUp();
        if (IsSkipped()) return;
        CacheUtils::init();
        Settings::instance().setTimeoutMs(QStringLiteral("form.setting_pause"), 1);
        Settings::instance().setTimeoutMs(QStringLiteral("form.reopen_delay"), 600000);
        Settings::instance().setTimeoutMs(QLatin1String(ToolsState::kRereadDelay), 1);
    }

    // A, with stored files and answering ZPL when asked; the rest as the console fixture has them;
    // and a network printer that is in no group yet.
    std::vector<sim::Printer> fleet() const override {
        std::vector<sim::Printer> printers = PrinterPageTest::fleet();
        sim::Printer& a = printers.front();
        a.files = {{"labels", {"shipping", "price"}}, {"fonts", {"simsun.ttf"}}};
        a.commandLanguage = 0;
        sim::Printer dock = test::usbPrinter("N", "ML-420T");
        dock.kind = sim::PrinterKind::NetLabel;
        dock.ip = "10.0.0.5";
        dock.port = 9100;
        printers.push_back(dock);
        return printers;
    }

    // Runs the operation to its end (a page may hand its last step on, under its busy overlay) and
    // gathers what it showed: the toasts, and the result dialogs, which it then closes.
    Told run(const std::function<void()>& operation) {
        toasts.clear();
        operation();
        EXPECT_TRUE(QTest::qWaitFor([] { return !OverlayHost::isLoadingShown(); }, test::kWaitMs));
        QCoreApplication::processEvents();
        Told told;
        told.toasts = toasts;
        while (QWidget* dialog = nav.topDialog()) {
            told.dialogs << shownTexts(dialog);
            nav.closeDialog(dialog);
            QCoreApplication::processEvents();
        }
        return told;
    }
    // Makes printer A refuse each of these operations with a code of its own.
    void refuse(std::initializer_list<const char*> funcnames) {
        for (const char* f : funcnames)
            sim.addFault(sim::Fault{
                .kind = sim::Fault::Kind::Code, .funcname = f, .printer = "A", .code = 704, .msg = "refused"});
    }
    // A write of a settings form, a do command, a raw write, a read of a value.
    void refuseWrites() { refuse({"WriteData", "WriteAndReadData_Value_Key", "WriteAndReadDataExist"}); }

    bool mariaDb() const { return GetParam() == PrismaProvider::mysql; }
    QString pemFile(const QString& name, const QString& label) {
        const QString path = dir.file(name);
        test::writeFile(path, QStringLiteral("-----BEGIN %1-----\nAAAA\n-----END %1-----\n").arg(label).toUtf8());
        return path;
    }
};

// One operation of the walk.
struct Row {
    const char* name;
    // Where the refusal comes from, once the page is ready.
    std::function<void()> refuse;
    // Starts what the operator starts and waits for its end; prepares its page first.
    std::function<void()> operation;
    // The record or the printer that the failure must name.
    QString names;
    // What the page shows equals what the store or the printer holds (checked after the refusal).
    std::function<void()> holds;
};

// The successes an operation may claim.
bool claimsSuccess(const QString& text) {
    for (const char* key : {"writeSuccess", "readSuccess", "downSuccess", "editGroupSuccess", "editUserSuccess"})
        if (text == molv::tr(QLatin1String(key))) return true;
    return text.contains(QStringLiteral("成功"));
}

TEST_P(FailureWalk, EveryOperationTellsItsFailureByName) {
    connectPrinters({"A"}, "adminTools");
    ASSERT_EQ(HttpApi::batchIdsList(), ids({"A"}));
    const QString printerA = QStringLiteral("Printer A");
    QObject context; // the states made by the rows report through the window's toasts while it lives

    std::unique_ptr<GroupItemState> editor;
    std::unique_ptr<AddGroupState> groups;
    std::unique_ptr<AddUser> userDialog;
    std::unique_ptr<user_page::UserState> users;
    std::unique_ptr<SelfTestPageBloc> selfTest;
    std::unique_ptr<BroadcastSetState> broadcast;
    std::unique_ptr<AdvancedSetState> advanced;
    std::unique_ptr<AddPrinterState> adding;
    std::int64_t lan = 0;
    auto& w = *this;
    const auto groupNames = [&] {
        QStringList names;
        for (const TbGroup& g : test::await(w.store.client().tbGroup().findMany())) names << g.name;
        return names;
    };
    const auto userNames = [&] {
        QStringList names;
        for (const User& u : w.store.users()) names << u.userName;
        return names;
    };

    const std::vector<Row> rows{
        // -- the store refuses --
        {"group add",
         [&] {
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("tb_group"),
                                         QStringLiteral("INSERT"));
         },
         [&] {
             editor = std::make_unique<GroupItemState>([](const QString&) {}, std::nullopt);
             bindReports(editor->reports(), &context);
             editor->setName(QStringLiteral("Hall"));
             test::await(editor->submitAdd());
         },
         QStringLiteral("Hall"),
         [&] {
             EXPECT_FALSE(groupNames().contains(QStringLiteral("Hall")));
             EXPECT_FALSE(editor->isClosed());
             EXPECT_EQ(editor->form().name, QStringLiteral("Hall"));
         }},
        {"group edit",
         [&] {
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("tb_group"),
                                         QStringLiteral("UPDATE"));
         },
         [&] {
             std::optional<TbGroup> line2;
             for (const TbGroup& g : test::await(w.store.client().tbGroup().findMany()))
                 if (g.id == w.line2) line2 = g;
             ASSERT_TRUE(line2.has_value());
             editor = std::make_unique<GroupItemState>([](const QString&) {}, line2);
             bindReports(editor->reports(), &context);
             editor->setName(QStringLiteral("Hall"));
             test::await(editor->submitAdd());
         },
         QStringLiteral("Hall"),
         [&] {
             EXPECT_TRUE(groupNames().contains(QStringLiteral("Line 2")));
             EXPECT_FALSE(editor->isClosed());
         }},
        {"group delete",
         [&] {
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("tb_group"),
                                         QStringLiteral("DELETE"));
         },
         [&] {
             groups = std::make_unique<AddGroupState>();
             bindReports(groups->reports(), &context);
             test::await(groups->getGroupList());
             for (int i = 0; i < int(groups->groups().size()); ++i)
                 if (groups->groups()[std::size_t(i)]->name == QLatin1String("Line 2")) groups->table()->toggle(i);
             test::await(groups->delGroup());
         },
         QStringLiteral("Line 2"),
         [&] {
             QStringList shown;
             for (const auto& g : groups->groups()) shown << g->name;
             EXPECT_EQ(shown, groupNames());
         }},
        {"printer add",
         [&] {
             lan = w.store.addGroup(QStringLiteral("LAN"), add_printer::kEthernet).id;
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("tb_device"),
                                         QStringLiteral("INSERT"));
         },
         [&] {
             adding = std::make_unique<AddPrinterState>([](const QString&) {});
             bindReports(adding->reports(), &context);
             test::await(adding->getGroupList());
             adding->getJsonData();
             adding->chooseGroup(lan);
             adding->form().ip = QStringLiteral("10.0.0.5");
             adding->form().name = QStringLiteral("Dock");
             test::await(adding->submitAdd());
         },
         QStringLiteral("Dock"),
         [&] {
             for (const TbDevice& d : w.store.devices()) EXPECT_NE(d.name, QStringLiteral("Dock"));
             EXPECT_EQ(adding->form().name, QStringLiteral("Dock"));
         }},
        {"printer delete",
         [&] {
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("tb_device"),
                                         QStringLiteral("DELETE"));
         },
         [&] {
             w.tick({"B"});
             test::await(w.list().deleteSelected());
         },
         QStringLiteral("Printer B"),
         [&] {
             EXPECT_TRUE(w.storedRow("B").has_value());
             EXPECT_TRUE(w.list().shownIds().contains(w.rows.at("B")));
             w.list().tick(w.rows.at("B"), false);
         }},
        {"user add",
         [&] {
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("User"),
                                         QStringLiteral("INSERT"));
         },
         [&] {
             userDialog = std::make_unique<AddUser>([](const QString&) {}, std::nullopt);
             userDialog->show();
             test::await(userDialog->getGroupList());
             QTest::keyClicks(userDialog->userInput()->field(), QStringLiteral("bo"));
             QTest::keyClicks(userDialog->passwordInput()->field(), QStringLiteral("123456"));
             test::await(userDialog->submitAdd());
         },
         QStringLiteral("bo"),
         [&] {
             EXPECT_FALSE(userNames().contains(QStringLiteral("bo")));
             EXPECT_FALSE(userDialog->isClosed());
         }},
        {"user edit",
         [&] {
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("User"),
                                         QStringLiteral("UPDATE"));
         },
         [&] {
             userDialog = std::make_unique<AddUser>([](const QString&) {}, w.store.users().front());
             userDialog->show();
             test::await(userDialog->getGroupList());
             userDialog->passwordInput()->field()->clear();
             QTest::keyClicks(userDialog->passwordInput()->field(), QStringLiteral("654321"));
             test::await(userDialog->submitAdd());
         },
         QStringLiteral("admin"),
         [&] {
             EXPECT_EQ(w.store.users().front().password, CurrentUser::row()->password);
             EXPECT_FALSE(userDialog->isClosed());
         }},
        {"user delete",
         [&] {
             const QString hash = password_hash::hashWithSalt(QStringLiteral("secret-1"), "0123456789abcdef", 1000);
             test::await(w.store.client().user().create(
                 UserCreateInput{QStringLiteral("cy"), hash, QString(), 2, 0, 0, QString()}));
             test::store_refusal::refuse(w.store.client(), w.mariaDb(), QStringLiteral("User"),
                                         QStringLiteral("DELETE"));
         },
         [&] {
             users = std::make_unique<user_page::UserState>();
             bindReports(users->reports(), &context);
             test::await(users->getUserList());
             for (int i = 0; i < users->table()->rowCount(); ++i)
                 if (users->users()[std::size_t(i)]->userName == QLatin1String("cy")) users->table()->toggle(i);
             test::await(users->delUser());
         },
         QStringLiteral("cy"),
         [&] {
             QStringList shown;
             for (const auto& u : users->users()) shown << u->userName;
             EXPECT_EQ(shown, userNames());
         }},

        // -- the printer refuses --
        {"form set", [&] { w.refuseWrites(); },
         [&] {
             auto* page = w.showPage<BasicSet>(2);
             ASSERT_NE(page, nullptr);
             w.sim.clearFaults();
             test::await(page->state()->read());
             MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
             w.refuseWrites();
             w.toasts.clear();
             page->state()->formData().insert(QStringLiteral("b-name"), "Line 7");
             test::await(page->state()->setting());
             // The page hands the write on to its form once the printers are open again.
             MOLV_WAIT_UNTIL(!page->form()->state()->isWriting());
         },
         printerA,
         [&] {
             // The printer keeps its name; the form keeps what was typed and no longer counts it as
             // sent, so that the next Set sends it again.
             auto* page = qobject_cast<BasicSet*>(w.shell->pageArea()->pageWidget(2));
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->state()->formData().value(QStringLiteral("b-name")), Json("Line 7"));
             EXPECT_NE(page->form()->state()->oldValues().value(QStringLiteral("b-name")), Json("Line 7"));
         }},
        {"form read",
         [&] { w.refuse({"WriteAndReadData_Value_Key"}); },
         [&] {
             auto* page = w.showPage<BasicSet>(2);
             ASSERT_NE(page, nullptr);
             test::await(page->state()->read());
         },
         printerA,
         {}},
        {"tools text print",
         [&] { w.refuse({"WriteData"}); },
         [&] {
             auto* page = w.showPage<Tools>(6);
             ASSERT_NE(page, nullptr);
             w.sim.clearFaults();
             test::await(page->state()->getListAll(QStringLiteral("fonts")));
             w.refuse({"WriteData"});
             page->state()->select(QStringLiteral("fonts"), 0);
             page->state()->setTestText(QStringLiteral("AB"));
             page->state()->setChosenCharacterSet(QStringLiteral("gbk"));
             test::await(page->state()->testTextPrint(page->state()->textPrintInput()));
         },
         printerA,
         {}},
        {"tools delete", [&] { w.refuse({"WriteData"}); },
         [&] {
             auto* page = w.showPage<Tools>(6);
             ASSERT_NE(page, nullptr);
             w.sim.clearFaults();
             test::await(page->state()->getListAll(QStringLiteral("fonts")));
             w.refuse({"WriteData"});
             page->state()->select(QStringLiteral("fonts"), 0);
             test::await(page->state()->deleteSelect(QStringLiteral("fonts")));
         },
         printerA,
         [&] {
             auto* page = qobject_cast<Tools*>(w.shell->pageArea()->pageWidget(6));
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->state()->list(QStringLiteral("fonts")), QStringList{QStringLiteral("simsun.ttf")});
         }},
        {"tools download",
         [&] { w.refuse({"FileDownLoad"}); },
         [&] {
             auto* page = w.showPage<Tools>(6);
             ASSERT_NE(page, nullptr);
             ToolsState* s = page->state();
             ASSERT_FALSE(s->fileTypeChoices().isEmpty());
             s->setChosenFileType(s->fileTypeChoices().front().value.toString());
             w.files->opens = {w.pemFile(QStringLiteral("logo.bmp"), QStringLiteral("X"))};
             test::await(s->chooseFileType());
             test::await(s->downFileManage());
         },
         printerA,
         {}},
        {"advanced download", [&] { w.refuse({"FileDownLoad"}); },
         [&] {
             advanced = std::make_unique<AdvancedSetState>();
             bindReports(advanced->reports(), &context);
             const int font = static_cast<int>(advanced_set_rules::Kind::font);
             w.files->opens = {w.pemFile(QStringLiteral("font.bin"), QStringLiteral("X"))};
             test::await(advanced->importFile(font));
             test::await(advanced->download(font));
         },
         printerA, [&] { EXPECT_FALSE(advanced->progressRun()); }},
        {"certificate write",
         [&] { w.refuse({"WriteAndReadDataExist"}); },
         [&] {
             auto* page = w.showPage<PortSet>(4);
             ASSERT_NE(page, nullptr);
             ASSERT_NE(page->state()->certificateController(), nullptr);
             page->state()->certificateController()->setText(QStringLiteral("EAP-TLS"));
             CertificateDownloadState* s = page->state()->certificateState();
             using T = CertificateDownloadState;
             s->setText(T::clientKeyPath, w.pemFile(QStringLiteral("key.pem"), QStringLiteral("PRIVATE KEY")));
             s->setText(T::clientCertPath, w.pemFile(QStringLiteral("cert.pem"), QStringLiteral("CERTIFICATE")));
             s->setText(T::rootCAPath, w.pemFile(QStringLiteral("ca.pem"), QStringLiteral("CERTIFICATE")));
             test::await(s->writeCertificate());
         },
         printerA,
         {}},
        {"broadcast save",
         [&] { w.sim.addFault(sim::Fault{.kind = sim::Fault::Kind::HttpStatus}); },
         [&] {
             broadcast = std::make_unique<BroadcastSetState>();
             bindReports(broadcast->reports(), &context);
             test::await(broadcast->setIPByBroadcast(QStringLiteral("10.0.0.9"), QStringLiteral("SN-A"),
                                                     QStringLiteral("255.255.255.0"), QStringLiteral("10.0.0.1"), false,
                                                     1));
         },
         QStringLiteral("SN-A"),
         {}},
        {"self test", [&] { w.refuse({"WriteAndReadData_Value_Key"}); },
         [&] {
             selfTest = std::make_unique<SelfTestPageBloc>();
             bindReports(selfTest->reports(), &context);
             test::await(selfTest->readTestPage());
         },
         printerA, [&] { EXPECT_EQ(selfTest->state().readTestPageValue, QString()); }},
        {"function test command",
         [&] { w.refuse({"WriteData"}); },
         [&] {
             auto* page = w.showPage<FunctionTest>(3);
             ASSERT_NE(page, nullptr);
             ASSERT_FALSE(page->state()->enabledFunctions().isEmpty());
             test::await(page->state()->doCommand(page->state()->enabledFunctions().front()));
         },
         printerA,
         {}},
        {"function test text print",
         [&] { w.refuse({"WriteData"}); },
         [&] {
             auto* page = w.showPage<FunctionTest>(3);
             ASSERT_NE(page, nullptr);
             page->state()->setTestText(QStringLiteral("AB"));
             test::await(page->state()->testTextPrint());
         },
         printerA,
         {}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim.clearFaults();
        row.refuse();
        const Told told = run([&] { row.operation(); });
        MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
        sim.clearFaults();
        const QStringList all = told.toasts + told.dialogs;
        const bool named =
            std::any_of(all.cbegin(), all.cend(), [&](const QString& t) { return t.contains(row.names); });
        EXPECT_TRUE(named) << "no failure names " << row.names.toStdString() << ": "
                           << all.join(QStringLiteral(" | ")).toStdString();
        for (const QString& t : told.toasts) EXPECT_FALSE(claimsSuccess(t)) << t.toStdString();
        if (row.holds) row.holds();
        for (const char* table : {"tb_group", "tb_device", "User"})
            for (const char* operation : {"INSERT", "UPDATE", "DELETE"})
                test::store_refusal::allow(store.client(), mariaDb(), QLatin1String(table), QLatin1String(operation));
    }
}

INSTANTIATE_TEST_SUITE_P(Store, FailureWalk, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::providerName);

} // namespace
} // namespace molv
