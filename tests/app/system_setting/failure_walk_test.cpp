// Every operation an operator starts from the menu, once against a store that refuses it (a trigger,
// or a table gone, on SQLite and on the test MariaDB) and against a printer that fails it at each of
// its steps in each way a device service can (a refusal, a reply that is not JSON, a garbled one
// after the printer did the work, a cut one, a dropped connection); a batch once more with two
// printers of which only one fails. Each must end with a failure that names its record or printer,
// with no success claimed (a toast of the success kind, a result dialog of successes only) unless it
// names what succeeded, with no busy overlay left, and with the page showing what the store or the
// printer holds. An operation added to the tables without its failure notice fails here.
#include "tests/app/system_setting/printer_page_fixture.h"
#include "tests/app/widgets/store_refusal.h"
#include "tests/support/wait.h"

#include "app/authentication/current_user.h"
#include "app/authentication/password_hash.h"
#include "app/request/http_get_config.h"
#include "app/system_setting/advanced_set/advanced_set_state.h"
#include "app/system_setting/auto_set/broadcast_set_state.h"
#include "app/system_setting/auto_set/self_test_page_bloc.h"
#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/basic_set/basic_set_state.h"
#include "app/system_setting/device_list/add_group_state.h"
#include "app/system_setting/device_list/group_item_state.h"
#include "app/system_setting/function_test/function_test.h"
#include "app/system_setting/function_test/function_test_state.h"
#include "app/system_setting/help/help_logs.h"
#include "app/system_setting/help/help_logs_state.h"
#include "app/system_setting/port_set/certificate_download_state.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/system_setting/port_set/port_set_state.h"
#include "app/system_setting/tools/tools.h"
#include "app/system_setting/tools/tools_rules.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/system_setting/user/user_state.h"
#include "app/tool/cache_utils.h"
#include "app/widgets/add_printer/add_printer_state.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/config_download/config_download_dialog.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/dynamic_form/form_field_model.h"
#include "app/widgets/report/report_binder.h"
#include "app/widgets/toast.h"
#include "platform/update_service/update_service.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

// Its own namespace: the tests are compiled in batches of files, whose anonymous namespaces are one.
namespace molv::failure_walk {
namespace {

using Json = nlohmann::ordered_json;

// A toast with the kind of what it tells.
struct Toast {
    ToastKind kind;
    QString text;
};

// A dialog the operation opened: every text it shows, and whether it is a result list of
// successes only (which claims success as a success toast does).
struct ShownDialog {
    QStringList texts;
    bool onlySuccesses = false;
};

// What the operator was shown by one operation.
struct Told {
    QList<Toast> toasts;
    QList<ShownDialog> dialogs;

    QStringList texts() const {
        QStringList out;
        for (const Toast& t : toasts) out << t.text;
        for (const ShownDialog& d : dialogs) out << d.texts;
        return out;
    }
};

// What a result row says when its printer did what was asked.
bool isSuccessText(const QString& text) {
    for (const char* key :
         {"connectSuccess", "closeSuccess", "readSuccess", "writeSuccess", "downSuccess", "设置成功"}) {
        const QString success = molv::tr(QLatin1String(key));
        if (text == success || text.endsWith(QStringLiteral(": ") + success)) return true;
    }
    return false;
}

// Every text a dialog shows (its labels and the cells of its lists) and whether all of its result
// rows tell successes.
ShownDialog shownDialog(QWidget* root) {
    ShownDialog out;
    for (const QLabel* label : root->findChildren<QLabel*>()) out.texts << label->text();
    for (const QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model) continue;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) out.texts << model->index(r, c).data().toString();
    }
    int rows = 0, successes = 0;
    for (const InfoList* list : root->findChildren<InfoList*>())
        for (const InfoItem& item : list->items()) {
            ++rows;
            if (isSuccessText(item.msg)) ++successes;
        }
    out.onlySuccesses = rows > 0 && successes == rows;
    return out;
}

// The ways a printer's reply fails, each at every step of an operation (as the simulator's control
// form names them): the printer refuses it; the reply is not JSON; the printer does the work and
// the reply comes garbled; the reply is cut after its headers; the request is read and the connection
// closed before any reply byte.
struct FaultCase {
    const char* name;
    const char* kind;
};
constexpr FaultCase kFaultCases[] = {
    {"refused", "code"}, {"not JSON", "non_json"}, {"garbled", "garbled"}, {"cut", "cut_off"}, {"dropped", "drop"},
};

// One operation against the store.
struct StoreRow {
    const char* name;
    // Where the refusal comes from, once the page is ready.
    std::function<void()> refuse;
    // Starts what the operator starts and waits for its end; prepares its page first.
    std::function<void()> operation;
    // The record that the failure must name.
    QString names;
    // What the page shows equals what the store holds (checked after the refusal).
    std::function<void()> holds;
};

// What a printer did of an operation: nothing (refused before the work), the work with its reply
// lost (garbled after it), or the work.
enum class Took { nothing, lostReply, work };

// One operation on printers.
struct PrinterRow {
    const char* name;
    // The device-service functions that fail for the failing printer; the first does the work.
    std::vector<std::string> funcnames;
    // Works on every selected printer: run once more with two, of which only one fails.
    bool batch;
    // Starts what the operator starts and waits for its end; prepares its page first (with the
    // faults lifted: Walk::arm() puts them back).
    std::function<void()> operation;
    // What the page shows equals what this printer holds after it did what `took` says.
    std::function<void(const std::string& printer, Took took)> holds;
    // What the failure must name; none: the failing printer's name.
    QString names = {};
    // The requests name no printer (a broadcast): the faults hit them all.
    bool anyPrinter = false;
};

class FailureWalk : public test::PrinterPageTest {
protected:
    void SetUp() override {
        PrinterPageTest::SetUp();
        if (IsSkipped()) return;
        CacheUtils::init();
        Settings::instance().setTimeoutMs(QStringLiteral("form.setting_pause"), 1);
        Settings::instance().setTimeoutMs(QStringLiteral("form.reopen_delay"), 600000);
        Settings::instance().setTimeoutMs(QLatin1String(ToolsState::kRereadDelay), 1);
        setKindToastHandler([this](ToastKind kind, const QString& text) {
            toasts << text;
            told_.toasts.append(Toast{kind, text});
        });
        for (const char* id : {"A", "B"}) fixturePrinters_[id] = sim.printer(id);
    }
    void TearDown() override {
        // The states go while the window and the device link they report to still stand.
        editor.reset();
        groups.reset();
        userDialog.reset();
        users.reset();
        selfTest.reset();
        broadcast.reset();
        advanced.reset();
        adding.reset();
        PrinterPageTest::TearDown();
    }

    // A and B with stored files and answering ZPL when asked; the rest as the console fixture has
    // them; and a network printer that is in no group yet.
    std::vector<sim::Printer> fleet() const override {
        std::vector<sim::Printer> printers = PrinterPageTest::fleet();
        for (int i : {0, 1}) {
            printers[std::size_t(i)].files = {{"labels", {"shipping", "price"}}, {"fonts", {"simsun.ttf"}}};
            printers[std::size_t(i)].commandLanguage = 0;
        }
        sim::Printer dock = test::usbPrinter("N", "ML-420T");
        dock.kind = sim::PrinterKind::NetLabel;
        dock.ip = "10.0.0.5";
        dock.port = 9100;
        printers.push_back(dock);
        return printers;
    }

    // Runs the operation to its end (a page may hand its last step on, under its busy overlay) and
    // gathers what it showed: the toasts, and the dialogs, which it then closes.
    Told run(const std::function<void()>& operation) {
        toasts.clear();
        told_ = {};
        operation();
        EXPECT_TRUE(QTest::qWaitFor([] { return !OverlayHost::isLoadingShown(); }, test::kWaitMs));
        QCoreApplication::processEvents();
        while (QWidget* dialog = nav.topDialog()) {
            told_.dialogs << shownDialog(dialog);
            nav.closeDialog(dialog);
            QCoreApplication::processEvents();
        }
        return told_;
    }

    // Puts the faults of the case under way (back) in place; what the printers receive and what the
    // operator is told from now on is what the case judges.
    void arm() {
        sim.clearRequests();
        toasts.clear();
        told_.toasts.clear();
        if (!failing_) return;
        for (const std::string& f : failing_->funcnames)
            sim.addFault(
                sim::faultFromJson({{"kind", failing_->kind},
                                    {"funcname", f},
                                    {"printer", failing_->printer},
                                    {"code", 704},
                                    {"msg", "refused"},
                                    {"body", failing_->kind == "garbled" ? "garbage{" : "<html>busy</html>"}}));
    }
    // Whether the printer was sent the row's work and ran it: a request that no fault answered (a
    // garbled reply is given after the work).
    bool ran(const PrinterRow& row, const std::string& printer) const {
        for (const sim::RecordedRequest& r : sim.requests(row.funcnames.front()))
            if (!r.faulted && (row.anyPrinter || r.printer == printer)) return true;
        return false;
    }
    // No request reached the printer more often than the console sends it: the same request at
    // most three times, an open at most three attempts of three sends.
    void expectDeliveries(const PrinterRow& row, const std::string& printer) const {
        std::map<std::string, int> same;
        int opens = 0;
        for (const sim::RecordedRequest& r : sim.requests()) {
            if (!row.anyPrinter && r.printer != printer) continue;
            if (r.funcname == "PrinterOpen")
                ++opens;
            else if (std::find(row.funcnames.cbegin(), row.funcnames.cend(), r.funcname) != row.funcnames.cend())
                ++same[r.body.dump()];
        }
        EXPECT_LE(opens, 9) << printer << " opened " << opens << " times";
        for (const auto& [body, count] : same) EXPECT_LE(count, 3) << printer << " received " << count << "x " << body;
    }
    // Nothing of what the printer holds changed: it was not asked by another road either.
    void expectUntouched(const std::string& printer) const {
        const sim::Printer now = sim.printer(printer);
        const sim::Printer& was = fixturePrinter(printer);
        EXPECT_EQ(now.name, was.name);
        EXPECT_EQ(now.ip, was.ip);
        EXPECT_EQ(now.keys, was.keys);
        EXPECT_EQ(now.values, was.values);
        EXPECT_EQ(now.files, was.files);
        EXPECT_EQ(now.installed, was.installed);
        EXPECT_EQ(now.certificates, was.certificates);
        EXPECT_EQ(now.received, was.received);
    }

    // The operator was told of the failure by name, and of no success but those of `succeeded`.
    void expectFailureTold(const Told& told, const QString& names, const QStringList& succeeded) {
        const QStringList all = told.texts();
        EXPECT_TRUE(std::any_of(all.cbegin(), all.cend(), [&](const QString& t) { return t.contains(names); }))
            << "no failure names " << names.toStdString() << ": " << all.join(QStringLiteral(" | ")).toStdString();
        const auto namesSucceeded = [&](const QString& text) {
            return std::any_of(succeeded.cbegin(), succeeded.cend(),
                               [&](const QString& n) { return text.contains(n); });
        };
        for (const Toast& t : told.toasts) {
            if (t.kind == ToastKind::success) {
                EXPECT_TRUE(namesSucceeded(t.text)) << "a success claimed: " << t.text.toStdString();
            }
        }
        for (const ShownDialog& d : told.dialogs) {
            if (d.onlySuccesses) {
                EXPECT_TRUE(namesSucceeded(d.texts.join(u'\n')))
                    << "a dialog of successes: " << d.texts.join(QStringLiteral(" | ")).toStdString();
            }
        }
        EXPECT_FALSE(OverlayHost::isLoadingShown());
    }

    void walk(const StoreRow& row) {
        SCOPED_TRACE(row.name);
        sim.clearFaults();
        row.refuse();
        const Told told = run(row.operation);
        MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
        expectFailureTold(told, row.names, {});
        if (row.holds) row.holds();
        for (const char* table : {"tb_group", "tb_device", "User"})
            for (const char* operation : {"INSERT", "UPDATE", "DELETE"})
                test::store_refusal::allow(store.client(), mariaDb(), QLatin1String(table), QLatin1String(operation));
    }

    // The row once with `failing` failing in this way while `succeeding` do the work; each printer
    // begins as the fixture made it.
    void walk(const PrinterRow& row, const FaultCase& fault, const std::string& failing,
              const std::vector<std::string>& succeeding) {
        SCOPED_TRACE(std::string(row.name) + ", " + fault.name + " by " + failing);
        for (const auto& [id, printer] : fixturePrinters_)
            sim.updatePrinter(id, [&p = printer](sim::Printer& now) { now = p; });
        sim.clearFaults();
        failing_ = Failing{fault.kind, row.anyPrinter ? std::string() : failing, row.funcnames};
        arm();
        const Told told = run(row.operation);
        MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
        sim.clearFaults();
        failing_.reset();
        QStringList succeeded;
        for (const std::string& id : succeeding) succeeded << QString::fromStdString(fixturePrinter(id).name);
        expectFailureTold(told, row.names.isEmpty() ? QString::fromStdString(fixturePrinter(failing).name) : row.names,
                          succeeded);
        // A broadcast polls with equal requests and keeps its own count of tries.
        if (!row.anyPrinter) {
            expectDeliveries(row, failing);
            for (const std::string& id : succeeding) expectDeliveries(row, id);
        }
        if (!row.holds) return;
        row.holds(failing, ran(row, failing) ? Took::lostReply : Took::nothing);
        for (const std::string& id : succeeding) {
            EXPECT_TRUE(ran(row, id)) << id << " was not asked";
            row.holds(id, Took::work);
        }
    }

    const Told& lastTold() const { return told_; }
    bool mariaDb() const { return GetParam() == PrismaProvider::mysql; }
    QString pemFile(const QString& name, const QString& label) {
        const QString path = dir.file(name);
        // Each file its own content: two equal requests would count as one sent twice.
        test::writeFile(path, QStringLiteral("-----BEGIN %1-----\n%2\n-----END %1-----\n")
                                  .arg(label, QString::fromLatin1(name.toUtf8().toBase64()))
                                  .toUtf8());
        return path;
    }
    const sim::Printer& fixturePrinter(const std::string& id) const { return fixturePrinters_.at(id); }

    // A row's refusal: the store refuses the operation on the table from then on.
    std::function<void()> refusing(const char* table, const char* operation) {
        return [this, table, operation] {
            test::store_refusal::refuse(store.client(), mariaDb(), QLatin1String(table), QLatin1String(operation));
        };
    }
    QStringList groupNames() {
        QStringList names;
        for (const TbGroup& g : test::await(store.client().tbGroup().findMany())) names << g.name;
        return names;
    }
    QStringList userNames() {
        QStringList names;
        for (const User& u : store.users()) names << u.userName;
        return names;
    }

    std::vector<StoreRow> storeRows();
    std::vector<PrinterRow> printerRows();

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
    FormData formBefore;

private:
    struct Failing {
        std::string kind;
        std::string printer; // empty: every request
        std::vector<std::string> funcnames;
    };
    std::optional<Failing> failing_;
    Told told_;
    std::map<std::string, sim::Printer> fixturePrinters_;
};

std::vector<StoreRow> FailureWalk::storeRows() {
    auto& w = *this;
    return {
        {"group add", w.refusing("tb_group", "INSERT"),
         [&w] {
             w.editor = std::make_unique<GroupItemState>([](const QString&) {}, std::nullopt);
             bindReports(w.editor->reports(), &w.context);
             w.editor->setName(QStringLiteral("Hall"));
             test::await(w.editor->submitAdd());
         },
         QStringLiteral("Hall"),
         [&w] {
             EXPECT_FALSE(w.groupNames().contains(QStringLiteral("Hall")));
             EXPECT_FALSE(w.editor->isClosed());
             EXPECT_EQ(w.editor->form().name, QStringLiteral("Hall"));
         }},
        {"group edit", w.refusing("tb_group", "UPDATE"),
         [&w] {
             std::optional<TbGroup> line2;
             for (const TbGroup& g : test::await(w.store.client().tbGroup().findMany()))
                 if (g.id == w.line2) line2 = g;
             ASSERT_TRUE(line2.has_value());
             w.editor = std::make_unique<GroupItemState>([](const QString&) {}, line2);
             bindReports(w.editor->reports(), &w.context);
             w.editor->setName(QStringLiteral("Hall"));
             test::await(w.editor->submitAdd());
         },
         QStringLiteral("Hall"),
         [&w] {
             EXPECT_TRUE(w.groupNames().contains(QStringLiteral("Line 2")));
             EXPECT_FALSE(w.editor->isClosed());
         }},
        {"group delete", w.refusing("tb_group", "DELETE"),
         [&w] {
             w.groups = std::make_unique<AddGroupState>();
             bindReports(w.groups->reports(), &w.context);
             test::await(w.groups->getGroupList());
             for (int i = 0; i < int(w.groups->groups().size()); ++i)
                 if (w.groups->groups()[std::size_t(i)]->name == QLatin1String("Line 2")) w.groups->table()->toggle(i);
             test::await(w.groups->delGroup());
         },
         QStringLiteral("Line 2"),
         [&w] {
             QStringList shown;
             for (const auto& g : w.groups->groups()) shown << g->name;
             EXPECT_EQ(shown, w.groupNames());
         }},
        {"printer add",
         [&w] {
             w.lan = w.store.addGroup(QStringLiteral("LAN"), add_printer::kEthernet).id;
             w.refusing("tb_device", "INSERT")();
         },
         [&w] {
             w.adding = std::make_unique<AddPrinterState>([](const QString&) {});
             bindReports(w.adding->reports(), &w.context);
             test::await(w.adding->getGroupList());
             w.adding->getJsonData();
             w.adding->chooseGroup(w.lan);
             w.adding->form().ip = QStringLiteral("10.0.0.5");
             w.adding->form().name = QStringLiteral("Dock");
             test::await(w.adding->submitAdd());
         },
         QStringLiteral("Dock"),
         [&w] {
             for (const TbDevice& d : w.store.devices()) EXPECT_NE(d.name, QStringLiteral("Dock"));
             EXPECT_EQ(w.adding->form().name, QStringLiteral("Dock"));
         }},
        {"printer delete", w.refusing("tb_device", "DELETE"),
         [&w] {
             w.tick({"B"});
             test::await(w.list().deleteSelected());
         },
         QStringLiteral("Printer B"),
         [&w] {
             EXPECT_TRUE(w.storedRow("B").has_value());
             EXPECT_TRUE(w.list().shownIds().contains(w.rows.at("B")));
             w.list().tick(w.rows.at("B"), false);
         }},
        {"user add", w.refusing("User", "INSERT"),
         [&w] {
             w.userDialog = std::make_unique<AddUser>([](const QString&) {}, std::nullopt);
             w.userDialog->show();
             test::await(w.userDialog->getGroupList());
             QTest::keyClicks(w.userDialog->userInput()->field(), QStringLiteral("bo"));
             QTest::keyClicks(w.userDialog->passwordInput()->field(), QStringLiteral("123456"));
             test::await(w.userDialog->submitAdd());
         },
         QStringLiteral("bo"),
         [&w] {
             EXPECT_FALSE(w.userNames().contains(QStringLiteral("bo")));
             EXPECT_FALSE(w.userDialog->isClosed());
         }},
        {"user edit", w.refusing("User", "UPDATE"),
         [&w] {
             w.userDialog = std::make_unique<AddUser>([](const QString&) {}, w.store.users().front());
             w.userDialog->show();
             test::await(w.userDialog->getGroupList());
             w.userDialog->passwordInput()->field()->clear();
             QTest::keyClicks(w.userDialog->passwordInput()->field(), QStringLiteral("654321"));
             test::await(w.userDialog->submitAdd());
         },
         QStringLiteral("admin"),
         [&w] {
             EXPECT_EQ(w.store.users().front().password, CurrentUser::row()->password);
             EXPECT_FALSE(w.userDialog->isClosed());
         }},
        {"user delete",
         [&w] {
             const QString hash = password_hash::hashWithSalt(QStringLiteral("secret-1"), "0123456789abcdef", 1000);
             test::await(w.store.client().user().create(
                 UserCreateInput{QStringLiteral("cy"), hash, QString(), 2, 0, 0, QString()}));
             w.refusing("User", "DELETE")();
         },
         [&w] {
             w.users = std::make_unique<user_page::UserState>();
             bindReports(w.users->reports(), &w.context);
             test::await(w.users->getUserList());
             for (int i = 0; i < w.users->table()->rowCount(); ++i)
                 if (w.users->users()[std::size_t(i)]->userName == QLatin1String("cy")) w.users->table()->toggle(i);
             test::await(w.users->delUser());
         },
         QStringLiteral("cy"),
         [&w] {
             QStringList shown;
             for (const auto& u : w.users->users()) shown << u->userName;
             EXPECT_EQ(shown, w.userNames());
         }},

    };
}

std::vector<PrinterRow> FailureWalk::printerRows() {
    auto& w = *this;
    using T = CertificateDownloadState;
    const auto toolsPage = [&w] { return qobject_cast<Tools*>(w.shell->pageArea()->pageWidget(6)); };
    // Every stored-file list the tools page shows is the printer's.
    const auto toolsListsHold = [&w, toolsPage](const std::string& printer) {
        Tools* page = toolsPage();
        ASSERT_NE(page, nullptr);
        const sim::Printer held = w.sim.printer(printer);
        for (const tools_rules::FileKind& kind : tools_rules::fileKinds()) {
            const QStringList shown = page->state()->list(kind.listName);
            if (shown.isEmpty()) continue;
            QStringList stored;
            if (const auto it = held.files.find(kind.listName.toStdString()); it != held.files.end())
                for (const std::string& f : it->second) stored << QString::fromStdString(f);
            EXPECT_EQ(shown, stored) << kind.listName.toStdString();
        }
    };
    // A print reached the paper of a printer that did the work and of no other.
    const auto printedIf = [&w](const std::string& printer, Took took) {
        if (took == Took::nothing)
            w.expectUntouched(printer);
        else
            EXPECT_NE(w.sim.printer(printer).received, w.fixturePrinter(printer).received);
    };
    // The field and value the form set typed, for its check.
    const auto typed = std::make_shared<std::pair<QString, Json>>();
    return {
        {"form set",
         {"WriteData", "WriteAndReadData_Value_Key", "WriteAndReadDataExist"},
         true,
         [&w, typed] {
             auto* page = w.showPage<BasicSet>(2);
             ASSERT_NE(page, nullptr);
             w.sim.clearFaults();
             test::await(page->state()->read());
             MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());
             w.arm();
             // A name goes to one printer only; several get a field that may go to all.
             if (HttpApi::batchIdsList().size() > 1) {
                 const Json darkness = page->state()->formData().value(QStringLiteral("b-dark"));
                 *typed = {QStringLiteral("b-dark"), Json(darkness == Json(17) ? 18 : 17)};
             } else {
                 *typed = {QStringLiteral("b-name"), Json("Line 7")};
             }
             page->state()->formData().insert(typed->first, typed->second);
             test::await(page->state()->setting());
             // The page hands the write on to its form once the printers are open again.
             MOLV_WAIT_UNTIL(!page->form()->state()->isWriting());
         },
         [&w, typed](const std::string& printer, Took took) {
             // The printer holds the value when it did the write; the form keeps what was typed and,
             // while a printer lacks it, no longer counts it as sent, so that the next Set sends it
             // again.
             auto* page = qobject_cast<BasicSet*>(w.shell->pageArea()->pageWidget(2));
             ASSERT_NE(page, nullptr);
             const auto& [key, value] = *typed;
             EXPECT_EQ(page->state()->formData().value(key), value);
             const sim::Printer now = w.sim.printer(printer);
             const sim::Printer& before = w.fixturePrinter(printer);
             if (key == QStringLiteral("b-name"))
                 EXPECT_EQ(now.name, took == Took::nothing ? before.name : "Line 7");
             else
                 EXPECT_EQ(now.keys == before.keys, took == Took::nothing) << printer << " holds the darkness";
             if (took != Took::work) {
                 EXPECT_NE(page->form()->state()->oldValues().value(key), value);
             }
         }},
        {"form read",
         {"WriteAndReadData_Value_Key"},
         false,
         [&w] {
             auto* page = w.showPage<BasicSet>(2);
             ASSERT_NE(page, nullptr);
             w.formBefore = page->state()->formData();
             test::await(page->state()->read());
         },
         [&w](const std::string&, Took) {
             // A read that failed shows no value the printer did not give: every field stays as it was.
             auto* page = qobject_cast<BasicSet*>(w.shell->pageArea()->pageWidget(2));
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->state()->formData(), w.formBefore);
         }},
        {"tools text print",
         {"WriteData"},
         false,
         [&w] {
             auto* page = w.showPage<Tools>(6);
             ASSERT_NE(page, nullptr);
             w.sim.clearFaults();
             test::await(page->state()->getListAll(QStringLiteral("fonts")));
             w.arm();
             page->state()->select(QStringLiteral("fonts"), 0);
             page->state()->setTestText(QStringLiteral("AB"));
             page->state()->setChosenCharacterSet(QStringLiteral("gbk"));
             test::await(page->state()->testTextPrint(page->state()->textPrintInput()));
         },
         printedIf},
        {"tools delete",
         {"WriteData"},
         false,
         [&w] {
             auto* page = w.showPage<Tools>(6);
             ASSERT_NE(page, nullptr);
             w.sim.clearFaults();
             test::await(page->state()->getListAll(QStringLiteral("fonts")));
             w.arm();
             page->state()->select(QStringLiteral("fonts"), 0);
             test::await(page->state()->deleteSelect(QStringLiteral("fonts")));
         },
         [&w, toolsPage, toolsListsHold](const std::string& printer, Took took) {
             toolsListsHold(printer);
             if (took == Took::nothing) {
                 EXPECT_EQ(w.sim.printer(printer).files, w.fixturePrinter(printer).files);
                 EXPECT_EQ(toolsPage()->state()->list(QStringLiteral("fonts")),
                           QStringList{QStringLiteral("simsun.ttf")});
             }
         }},
        {"tools download",
         {"FileDownLoad"},
         false,
         [&w] {
             auto* page = w.showPage<Tools>(6);
             ASSERT_NE(page, nullptr);
             ToolsState* s = page->state();
             ASSERT_FALSE(s->fileTypeChoices().isEmpty());
             s->setChosenFileType(s->fileTypeChoices().front().value.toString());
             w.files->opens = {w.pemFile(QStringLiteral("logo.bmp"), QStringLiteral("X"))};
             test::await(s->chooseFileType());
             test::await(s->downFileManage());
         },
         [&w, toolsListsHold](const std::string& printer, Took) {
             // The download never finished on the printer: it holds no new file, and the page shows none.
             toolsListsHold(printer);
             EXPECT_EQ(w.sim.printer(printer).files, w.fixturePrinter(printer).files);
         }},
        {"advanced download",
         {"FileDownLoad"},
         true,
         [&w] {
             w.advanced = std::make_unique<AdvancedSetState>();
             bindReports(w.advanced->reports(), &w.context);
             const int font = static_cast<int>(advanced_set_rules::Kind::font);
             w.files->opens = {w.pemFile(QStringLiteral("font.bin"), QStringLiteral("X"))};
             test::await(w.advanced->importFile(font));
             test::await(w.advanced->download(font));
             // A printer that took it downloads on until its last poll.
             MOLV_WAIT_UNTIL(!w.advanced->progressRun() || w.advanced->progressRun()->allRowsEnded());
         },
         [&w](const std::string& printer, Took took) {
             const sim::Printer held = w.sim.printer(printer);
             if (took == Took::work) {
                 // A printer that took the download holds the font, or downloads on unfollowed when
                 // another printer refused its request (such a batch follows no printer).
                 EXPECT_TRUE(held.installed.count("font") == 1 || held.download.active) << printer;
             } else {
                 EXPECT_EQ(held.installed, w.fixturePrinter(printer).installed);
             }
         }},
        {"certificate write",
         {"WriteAndReadDataExist"},
         true,
         [&w] {
             auto* page = w.showPage<PortSet>(4);
             ASSERT_NE(page, nullptr);
             ASSERT_NE(page->state()->certificateController(), nullptr);
             page->state()->certificateController()->setText(QStringLiteral("EAP-TLS"));
             CertificateDownloadState* s = page->state()->certificateState();
             s->setText(T::clientKeyPath, w.pemFile(QStringLiteral("key.pem"), QStringLiteral("PRIVATE KEY")));
             s->setText(T::clientCertPath, w.pemFile(QStringLiteral("cert.pem"), QStringLiteral("CERTIFICATE")));
             s->setText(T::rootCAPath, w.pemFile(QStringLiteral("ca.pem"), QStringLiteral("CERTIFICATE")));
             test::await(s->writeCertificate());
         },
         [&w](const std::string& printer, Took took) {
             // The printer holds the certificates it took, and the page keeps the files for the
             // next write.
             const auto held = w.sim.printer(printer).certificates;
             if (took == Took::nothing) {
                 EXPECT_TRUE(held.empty());
             } else if (took == Took::work) {
                 EXPECT_EQ(held.size(), 3U);
             }
             auto* page = qobject_cast<PortSet*>(w.shell->pageArea()->pageWidget(4));
             ASSERT_NE(page, nullptr);
             for (const T::Text part : {T::clientKeyPath, T::clientCertPath, T::rootCAPath})
                 EXPECT_FALSE(page->state()->certificateState()->text(part).isEmpty());
         }},
        {"broadcast save",
         {"BroadcastSend", "BroadcastRecv"},
         false,
         [&w] {
             w.broadcast = std::make_unique<BroadcastSetState>();
             bindReports(w.broadcast->reports(), &w.context);
             test::await(w.broadcast->setIPByBroadcast(QStringLiteral("10.0.0.9"), QStringLiteral("SN-A"),
                                                       QStringLiteral("255.255.255.0"), QStringLiteral("10.0.0.1"),
                                                       false, 1));
         },
         [&w](const std::string& printer, Took took) {
             if (took == Took::nothing) w.expectUntouched(printer);
         },
         QStringLiteral("SN-A"),
         true},
        {"self test",
         {"WriteAndReadData_Value_Key"},
         false,
         [&w] {
             w.selfTest = std::make_unique<SelfTestPageBloc>();
             bindReports(w.selfTest->reports(), &w.context);
             test::await(w.selfTest->readTestPage());
         },
         [&w](const std::string&, Took) { EXPECT_EQ(w.selfTest->state().readTestPageValue, QString()); }},
        {"function test command",
         {"WriteData"},
         true,
         [&w] {
             auto* page = w.showPage<FunctionTest>(3);
             ASSERT_NE(page, nullptr);
             ASSERT_FALSE(page->state()->enabledFunctions().isEmpty());
             test::await(page->state()->doCommand(page->state()->enabledFunctions().front()));
         },
         [&w](const std::string& printer, Took took) {
             if (took == Took::nothing) w.expectUntouched(printer);
         }},
        {"function test text print",
         {"WriteData"},
         true,
         [&w] {
             auto* page = w.showPage<FunctionTest>(3);
             ASSERT_NE(page, nullptr);
             page->state()->setTestText(QStringLiteral("AB"));
             test::await(page->state()->testTextPrint());
         },
         printedIf},
    };
}

TEST_P(FailureWalk, EveryOperationTellsItsFailureByName) {
    connectPrinters({"A"}, "adminTools");
    ASSERT_EQ(HttpApi::batchIdsList(), ids({"A"}));
    for (const StoreRow& row : storeRows()) walk(row);
    for (const PrinterRow& row : printerRows())
        for (const FaultCase& fault : kFaultCases) walk(row, fault, "A", {});
}

// A batch where one printer fails part-way ends on that printer's failure, and the other holds
// what it was sent.
TEST_P(FailureWalk, ABatchEndsOnThePrinterThatFailed) {
    connectPrinters({"A", "B"}, "adminTools");
    // The opens end in either order.
    auto connected = HttpApi::batchIdsList();
    std::sort(connected.begin(), connected.end());
    ASSERT_EQ(connected, ids({"A", "B"}));
    for (const PrinterRow& row : printerRows())
        if (row.batch)
            for (const FaultCase& fault : kFaultCases) walk(row, fault, "B", {"A"});
}

INSTANTIATE_TEST_SUITE_P(Store, FailureWalk, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::providerName);

// Failures beyond the printers: a basic-settings import of a bad file, an update check and a
// configuration update against a failing update service, and a group added to a user whose group
// list is full.
class OtherFailureWalk : public FailureWalk {
protected:
    void SetUp() override {
        FailureWalk::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(updates.start());
        auto& s = Settings::instance();
        s.setUpdateServiceBase(QString::fromStdString(updates.baseUrl()));
        s.setTimeoutMs(QLatin1String(HelpLogsState::kPackageInfoTimeout), 2000);
        for (const char* name : {http_getConfig::kListSendTimeout, http_getConfig::kListReceiveTimeout,
                                 http_getConfig::kDocumentConnectTimeout, http_getConfig::kDocumentReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 1000);
        s.setTimeoutMs(QLatin1String(http_getConfig::kRetryPause), 1);
        ConfigDownloadDialog::install();
        HelpLogsState::resetQuitForTests();
    }
    void TearDown() override {
        // The failed update checks are logged as errors, as they should be.
        errors.removeIf([](const QString& e) { return e.startsWith(QLatin1String("the update ")); });
        help.reset();
        http_getConfig::setConfigDownloadReporter(nullptr);
        HelpLogsState::resetQuitForTests();
        updates.stop();
        FailureWalk::TearDown();
    }

    // The failures that the update service can give a reply.
    static std::vector<std::pair<const char*, sim::UpdateFault>> updateFaults() {
        using F = sim::UpdateFault;
        return {{"server error", F::serverError()},
                {"not JSON", F::badJson()},
                {"endless", F::endless()},
                {"cut", F::truncated()}};
    }

    std::vector<StoreRow> importRows();
    std::vector<StoreRow> updateRows();

    sim::UpdateService updates;
    std::unique_ptr<HelpLogs> help;
};

std::vector<StoreRow> OtherFailureWalk::importRows() {
    auto& w = *this;
    auto* page = w.showPage<BasicSet>(2);
    if (!page) return {};
    const auto labelOf = [page](const char* key) {
        const FormFieldModel* f = page->form() ? page->form()->state()->field(QLatin1String(key)) : nullptr;
        return f ? f->label : QString::fromLatin1(key);
    };
    const auto config = [](const Json& values) {
        return QByteArray::fromStdString(Json{{"support", Json::array({"ML-420T"})}, {"config", values}}.dump());
    };
    // Imports this file and keeps the form's values from before.
    const auto importing = [&w](QByteArray content) {
        return [&w, content] {
            auto* page = w.showPage<BasicSet>(2);
            ASSERT_NE(page, nullptr);
            const QString path = w.dir.file(QStringLiteral("settings.json"));
            QFile::remove(path);
            QDir(path).removeRecursively();
            if (content.isNull())
                QDir().mkpath(path); // a file that cannot be read
            else
                test::writeFile(path, content);
            w.formBefore = page->state()->formData();
            w.files->opens = {path};
            test::await(page->state()->load());
        };
    };
    const auto keptExcept = [&w](std::map<QString, Json> taken) {
        return [&w, taken] {
            auto* page = qobject_cast<BasicSet*>(w.shell->pageArea()->pageWidget(2));
            ASSERT_NE(page, nullptr);
            FormData expected = w.formBefore;
            for (const auto& [key, value] : taken) expected.insert(key, value);
            EXPECT_EQ(page->state()->formData(), expected);
        };
    };
    const QString file = QStringLiteral("settings.json");
    return {
        {"import of a file that cannot be read", [] {}, importing(QByteArray()), file, keptExcept({})},
        {"import of a file that is not UTF-8", [] {}, importing(QByteArray("{\"config\":\"\xff\xfe\"}")), file,
         keptExcept({})},
        {"import of JSON too deep", [] {}, importing(QByteArray(100000, '[')), file, keptExcept({})},
        {"import of entries of the wrong type", [] {},
         importing(config({{"b-dark", {{"x", 1}}}, {"b-width", {1, 2}}, {"b-name", "Kept"}})), labelOf("b-dark"),
         keptExcept({{QStringLiteral("b-name"), Json("Kept")}})},
        {"import of a name with control characters", [] {}, importing(config({{"b-name", "<b>X</b>\u0007"}})),
         labelOf("b-name"), keptExcept({})},
    };
}

std::vector<StoreRow> OtherFailureWalk::updateRows() {
    auto& w = *this;
    std::vector<StoreRow> rows;
    for (const auto& [name, fault] : updateFaults()) {
        // The check has no record to name; it must not say "latest" for an answer it did not get.
        rows.push_back({"update check",
                        [&w, fault = fault] {
                            w.updates.clearFaults();
                            w.updates.setRelease("V1.0.9", "same");
                            ASSERT_TRUE(w.updates.setFault(sim::Endpoint::AppDownload, fault));
                        },
                        [&w] {
                            // The page's own check, then one awaited to its end.
                            w.help = std::make_unique<HelpLogs>();
                            MOLV_WAIT_UNTIL(!w.updates.requests(sim::UpdateService::appDownloadPath).empty());
                            try {
                                test::await(w.help->state()->getPackageInfo());
                            } catch (const std::exception&) {
                            }
                            QCoreApplication::processEvents();
                            QCoreApplication::processEvents();
                        },
                        QString(),
                        [&w] { EXPECT_FALSE(w.help->shownTexts().contains(molv::tr(QStringLiteral("latest")))); }});
        // The list failed: the notice says that the update service did not give it.
        rows.push_back({"configuration update",
                        [&w, fault = fault] {
                            w.updates.clearFaults();
                            ASSERT_TRUE(w.updates.setFault(sim::Endpoint::List, fault));
                        },
                        [&w] { test::await(http_getConfig::downLoadConfig(&w.context, false)); }, QString(),
                        [&w] {
                            const QStringList texts = w.lastTold().texts();
                            EXPECT_FALSE(texts.isEmpty());
                            EXPECT_FALSE(texts.contains(molv::tr(QStringLiteral("writeFail"))))
                                << "a bare failure: " << texts.join(QStringLiteral(" | ")).toStdString();
                        }});
    }
    return rows;
}

TEST_P(OtherFailureWalk, ImportsUpdatesAndAFullGroupListTellTheirFailures) {
    connectPrinters({"A"}, "adminTools");
    for (const StoreRow& row : importRows()) walk(row);
    for (const StoreRow& row : updateRows()) walk(row);
    if (mariaDb()) {
        // A list of ids that fills its 191 characters: no other id has room.
        QStringList ids{QStringLiteral("1"), QString::number(line2)};
        qsizetype room = 191 - ids.join(u',').size();
        for (; room > 10; room -= 5) ids << QStringLiteral("9999");
        ids << QString(room - 1, u'9');
        UserUpdateInput data;
        data.groupIds = StringFieldUpdateOperationsInput{ids.join(u',')};
        test::await(store.client().user().update(data, UserWhereUniqueInput{store.users().front().id}));
        walk(StoreRow{"group add with the group list full", [] {},
                      [this] {
                          editor = std::make_unique<GroupItemState>([](const QString&) {}, std::nullopt);
                          bindReports(editor->reports(), &context);
                          editor->setName(QStringLiteral("Hall"));
                          test::await(editor->submitAdd());
                      },
                      QStringLiteral("Hall"),
                      [this] {
                          EXPECT_FALSE(groupNames().contains(QStringLiteral("Hall")));
                          EXPECT_FALSE(editor->isClosed());
                      }});
    }
}

INSTANTIATE_TEST_SUITE_P(Store, OtherFailureWalk, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::providerName);

} // namespace
} // namespace molv::failure_walk
