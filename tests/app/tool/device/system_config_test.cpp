/*
 * Checks how the configuration is loaded at start-up, in the foreground or on a worker, and how a
 * batch of connected printers selects the current model entry. The section getters then answer
 * from that entry. Loading and selecting are separate steps: a reload replaces the model list but
 * leaves the current entry alone until the next selection. A failed read leaves an empty list at
 * start-up but the previous configuration at a restart.
 */
#include "app/tool/device/system_config.h"

#include "app/tool/device/data_converter.h"
#include "tests/support/notice_log.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

// Two places hold state between tests, the selected entry with its model list and the
// DataConverter cache beneath it. Both are reset before and after a test, since clearing one alone
// would leave old documents in use.
class SystemConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
        folder = dir.path() + "/configAll";
        QDir().mkpath(folder);
    }
    void TearDown() override {
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
    }

    void writeDocument(const QString& name, const Json& document) {
        test::writeFile(folder + "/" + name, QByteArray::fromStdString(document.dump()).toBase64());
    }
    static Item printer(qint64 id, const QString& model) {
        Item item;
        item.deviceRecord.id = id;
        item.deviceRecord.model = model;
        return item;
    }
    // Gives a readable marker when no entry is selected, so a failed selection cannot be mistaken
    // for an entry whose name is empty.
    static QString currentName() {
        const auto& current = system_config::currentModelConfig();
        return current ? QString::fromStdString(current->value("ModelName", "")) : QStringLiteral("<none>");
    }

    test::ProgramDir dir;
    QString folder;
    QStringList toasts;
    // Collects the notices shown to the user. It stands after toasts because its callback appends
    // to that list, which must exist first and be destroyed last.
    test::NoticeLog notices{[this](const QString& text) { toasts << text; }};
};

const Json kLabel = {{"ModelName", "ML-420T"},
                     {"BasicSettingConfig", {{"IsEnable", true}}},
                     {"ConnectSettingConfig", {{"IsEnable", true}}},
                     {"FunctionParam", {{"IsEnable", false}}},
                     {"PrinterInfoConfig", {{"PrinterStatusParam", {{"IsEnable", true}}}}},
                     {"UpdateParam", {{"FunctionType", 1}}},
                     {"FileParam", {{"FontParam", {{"IsEnable", true}}}}}};
// Differs from the entry above only in letter case and comes first in the documents, so a
// comparison that ignored case would select this one by mistake.
const Json kLowerCase = {{"ModelName", "ml-420t"}, {"BasicSettingConfig", {{"IsEnable", false}}}};

TEST_F(SystemConfigTest, SelectsTheEntryWhoseNameMatchesExactlyAndServesItsSections) {
    writeDocument("a.dll", {{"ModelList", Json::array({kLowerCase, kLabel})}});
    system_config::initSystemConfig();

    // The first id of the batch decides, not the first row: 7 stands first in the ids but second
    // in the printers, and its model is the one selected.
    system_config::getBatchPrinterConfig({7, 3}, {printer(3, "other"), printer(7, "ML-420T")});
    EXPECT_EQ(currentName(), "ML-420T");
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(system_config::getBasicConfig(), kLabel["BasicSettingConfig"]);
    EXPECT_EQ(system_config::getPortConfig(), kLabel["ConnectSettingConfig"]);
    EXPECT_EQ(system_config::getFunctionConfig(), kLabel["FunctionParam"]);
    EXPECT_EQ(system_config::getPrinterInfoConfig(), kLabel["PrinterInfoConfig"]);
    EXPECT_EQ(system_config::getUpdateConfig(), kLabel["UpdateParam"]);
    EXPECT_EQ(system_config::getFileConfig(), kLabel["FileParam"]);
    // Two getters serve the same FileParam section, so a change to one has to keep the other in
    // step.
    EXPECT_EQ(system_config::getFileParamConfig(), kLabel["FileParam"]);

    system_config::getBatchPrinterConfig({1}, {printer(1, "ml-420t")});
    EXPECT_EQ(currentName(), "ml-420t");
    EXPECT_EQ(system_config::getBasicConfig(), kLowerCase["BasicSettingConfig"]);
    EXPECT_EQ(system_config::getPortConfig(), Json::object()) << "a section the entry lacks";
}

TEST_F(SystemConfigTest, NoMatchSetsNoneAndEveryGetterGivesItsDefault) {
    writeDocument("a.dll", {{"ModelList", Json::array({kLabel})}});
    system_config::initSystemConfig();
    system_config::getBatchPrinterConfig({1}, {printer(1, "ML-420T")});
    ASSERT_EQ(currentName(), "ML-420T");

    const struct {
        const char* what;
        QList<Item> printers;
    } cases[] = {
        {"unknown model", {printer(1, "ML-999")}},
        {"letter case differs", {printer(1, "ml-420T")}},
        {"no row for the id", {printer(2, "ML-420T")}},
        {"two rows for the id", {printer(1, "ML-420T"), printer(1, "ML-420T")}},
    };
    for (const auto& c : cases) {
        // Selects a valid entry before the failing call. Otherwise the missing entry could be left
        // over from the previous case and would prove nothing.
        system_config::getBatchPrinterConfig({1}, {printer(1, "ML-420T")});
        toasts.clear();
        system_config::getBatchPrinterConfig({1}, c.printers);
        EXPECT_EQ(currentName(), "<none>") << c.what;
        EXPECT_EQ(toasts, QStringList{"获取当前连接打印机配置失败！"}) << c.what;
    }
    // With no entry selected, the getters give an empty object instead of failing, so callers can
    // look for members without checking the selection first.
    for (auto getter : {system_config::getBasicConfig, system_config::getPortConfig, system_config::getFunctionConfig,
                        system_config::getPrinterInfoConfig, system_config::getUpdateConfig,
                        system_config::getFileConfig, system_config::getFileParamConfig})
        EXPECT_EQ(getter(), Json::object());
}

TEST_F(SystemConfigTest, AnEmptyBatchToastsAndKeepsTheCurrentEntry) {
    writeDocument("a.dll", {{"ModelList", Json::array({kLabel})}});
    system_config::initSystemConfig();
    system_config::getBatchPrinterConfig({1}, {printer(1, "ML-420T")});
    // An empty id list only shows a notice. Unlike a batch that matches no model, it does not
    // clear the selection.
    system_config::getBatchPrinterConfig({}, {printer(1, "ML-420T")});
    EXPECT_EQ(currentName(), "ML-420T");
    EXPECT_EQ(toasts, QStringList{"已连接的打印机列表为空"});
}

TEST_F(SystemConfigTest, WithoutAModelListNothingCanBeSelected) {
    system_config::getBatchPrinterConfig({1}, {printer(1, "ML-420T")}); // never initialised
    EXPECT_EQ(currentName(), "<none>");
    QDir(folder).removeRecursively();
    // A plain file now occupies the folder's path, so the folder cannot be created and the loaded
    // configuration has no ModelList at all. Both selections, before and after loading, must fail
    // with one notice each.
    test::writeFile(dir.path() + "/configAll", "a file where the folder should be");
    system_config::initSystemConfig(); // no folder: the empty object
    system_config::getBatchPrinterConfig({1}, {printer(1, "ML-420T")});
    EXPECT_EQ(currentName(), "<none>");
    EXPECT_EQ(toasts.size(), 2);
}

TEST_F(SystemConfigTest, AnUnreadableDocumentAtStartUpLeavesAnEmptyModelList) {
    writeDocument("a.dll", {{"ModelList", Json::array({kLabel})}});
    // One bad document costs the whole list: the good model in a.dll is not offered either.
    test::writeFile(folder + "/b.dll", "%%% not base64 %%%");
    system_config::initSystemConfig();
    EXPECT_EQ(system_config::systemConfig(), (Json{{"ModelList", Json::array()}}));
    // Later readers of the merged configuration see the same configuration in use.
    EXPECT_EQ(DataConverter::instance().jsonData(), (Json{{"ModelList", Json::array()}}));
}

// Start-up reads the documents on a worker: a reader that asks before the read is done waits for it,
// whoever waits with whenLoaded is told once (unless gone), and a document that cannot be read is
// named afterwards.
TEST_F(SystemConfigTest, TheStartUpReadOnAWorkerServesEveryReaderAndTellsTheWaiters) {
    const struct {
        const char* what;
        bool broken;
        bool askAtOnce;
    } cases[] = {
        {"read, waited for", false, false},
        {"read, asked at once", false, true},
        {"unreadable, waited for", true, false},
        {"unreadable, asked at once", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
        // Removes the broken file of an earlier case, which would otherwise make the good cases
        // fail.
        QFile::remove(folder + "/b.dll");
        writeDocument("a.dll", {{"ModelList", Json::array({kLabel})}});
        if (c.broken) test::writeFile(folder + "/b.dll", "%%% not base64 %%%");
        QObject context;
        auto* gone = new QObject;
        int told = 0;
        bool goneTold = false;
        system_config::initSystemConfigInBackground();
        system_config::whenLoaded(&context, [&told] { ++told; });
        system_config::whenLoaded(gone, [&goneTold] { goneTold = true; });
        // Deleted before the test waits for the load or asks for the models, so the callback is
        // still pending when its context disappears. It must be dropped, as goneTold confirms at
        // the end.
        delete gone;
        if (c.askAtOnce) {
            // Asking for the models blocks until the worker is done and tells the waiters before
            // it returns. The count is therefore already 1 without the event loop having run.
            ASSERT_NE(system_config::systemModels(), nullptr);
            EXPECT_EQ(told, 1);
        } else {
            // Nothing asks for the models here, so the notification has to arrive through the
            // event loop.
            MOLV_WAIT_UNTIL(told == 1);
        }
        EXPECT_EQ(system_config::systemConfig()->at("ModelList"), c.broken ? Json::array() : Json::array({kLabel}));
        ASSERT_EQ(system_config::loadProblem().has_value(), c.broken);
        if (c.broken) {
            EXPECT_TRUE(system_config::loadProblem()->contains("b.dll: is not Base64 text"));
        }
        int late = 0;
        system_config::whenLoaded(&context, [&late] { ++late; });
        EXPECT_EQ(late, 1) << "no read pending: at once";
        // Lets anything still queued run, so that a second notification for the same load would
        // show up in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(told, 1);
        EXPECT_FALSE(goneTold);
    }
}

TEST_F(SystemConfigTest, AnUnreadableDocumentAtRestartKeepsThePreviousConfiguration) {
    writeDocument("a.dll", {{"ModelList", Json::array({kLabel})}});
    system_config::initSystemConfig();
    system_config::getBatchPrinterConfig({1}, {printer(1, "ML-420T")});

    // The good document changes together with the arrival of the broken one. Still finding the old
    // model afterwards shows that the failed reload took over nothing, not even the part that
    // could be read.
    writeDocument("a.dll", {{"ModelList", Json::array({kLowerCase})}});
    test::writeFile(folder + "/b.dll", "%%% not base64 %%%");
    system_config::initSystemConfigRestart();
    EXPECT_EQ(system_config::systemConfig()->at("ModelList"), Json::array({kLabel}));

    // Once the broken file is gone, the same call takes over the new list, so an earlier failure
    // does not block later reloads.
    QFile::remove(folder + "/b.dll");
    system_config::initSystemConfigRestart();
    EXPECT_EQ(system_config::systemConfig()->at("ModelList"), Json::array({kLowerCase}));
    // The current entry stays until the shell selects again.
    EXPECT_EQ(currentName(), "ML-420T");
}

} // namespace
