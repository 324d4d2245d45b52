// The model configuration the readers see after the application's own start-up: the documents of
// configAll and the model map, read again after a download replaced the cache.
#include "app/tool/device/configured_model_lookup.h"

#include "app/main.h"
#include "app/request/http_client.h"
#include "app/request/promise.h"
#include "app/request/read_device_info.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace molv;

namespace {

sim::Printer usbPrinter(const std::string& id, const std::string& model, const std::string& firmware) {
    sim::Printer p;
    p.id = id;
    p.kind = sim::PrinterKind::Usb;
    p.sn = "SN-" + id;
    p.model = model;
    p.firmware = firmware;
    return p;
}

struct ConfiguredLookup : ::testing::Test {
    test::ProgramDir dir;
    sim::DeviceSimulator sim{{usbPrinter("a", "ML-420T", "V2.1.4"), usbPrinter("b", "ML-410", "V1.3.0")}};
    std::unique_ptr<QWidget> root;

    ConfiguredLookup() {
        Settings::instance().setTimeoutMs("navigatorTransition", 0);
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            Settings::instance().setTimeoutMs(QLatin1String(name), 3000);
        LogUtils::resetForTests();
        DataConverter::instance().resetForTests();
        system_config::resetForTests();
        QFile::link(QStringLiteral(MOLV_TEST_DATA_DIR), dir.file("data"));
        QDir().mkpath(dir.file("configAll"));
        copyDocument("label_printers.dll");
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
        root.reset(main::main({}));
    }
    ~ConfiguredLookup() override {
        root.reset();
        sim.stop();
        setModelConfigLookup(nullptr);
        DataConverter::instance().resetForTests();
        system_config::resetForTests();
        setErrorHandler({});
        setEventErrorHandler({});
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), 19999);
        Translator::instance().setLocale("en_US");
        LogUtils::resetForTests();
    }
    void copyDocument(const char* name) const {
        ASSERT_TRUE(QFile::copy(QStringLiteral(MOLV_TEST_BIN_DIR "/configAll/") + QLatin1String(name),
                                dir.file(QStringLiteral("configAll/") + QLatin1String(name))));
    }
    QString open(const std::string& sn) {
        const auto reply = test::await(promise::printerOpen({{"interface", 0}, {"sn", sn}}));
        return QString::fromStdString(reply.value("printerid", std::string()));
    }
};

} // namespace

TEST_F(ConfiguredLookup, StartUpGivesTheReadersTheDocumentsAndTheModelMap) {
    struct Case {
        const char* model;
        const char* tag;
    } cases[] = {{"ML-420T", "ML-420T"}, {"ML-410", "ML-GENERIC"}, {"MR-80S", "MR-80"}, {"KL-000", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(test::await(read_data::getShowVersionTag(QString::fromLatin1(c.model))), c.tag) << c.model;
    EXPECT_EQ(test::await(read_data::getSnVersion("ML-420T", open("SN-a"))).version, "V2.1.4");
    // The generic configuration answers for a mapped model under its own name.
    EXPECT_EQ(test::await(read_data::getSnVersion("ML-GENERIC", open("SN-b"))).version, "V1.3.0");
    // No entry of its own and no document of the map's name: nothing is asked.
    EXPECT_EQ(test::await(read_data::getSnVersion("MR-80", open("SN-b"))).version, "");
}

TEST_F(ConfiguredLookup, ADownloadsRestartIsSeenByTheNextRead) {
    const QString handle = open("SN-a");
    EXPECT_EQ(test::await(read_data::getShowVersionTag("MR-80")), "");
    EXPECT_EQ(test::await(read_data::getSnVersion("MR-80", handle)).version, "");
    copyDocument("receipt_printers.dll");
    system_config::initSystemConfigRestart();
    EXPECT_EQ(test::await(read_data::getShowVersionTag("MR-80")), "MR-80");
    EXPECT_EQ(test::await(read_data::getSnVersion("MR-80", handle)).version, "V2.1.4");
}

// A connect that comes while the start-up still reads the documents: its version read waits for the
// read in the event loop, and the window goes on meanwhile.
TEST_F(ConfiguredLookup, AVersionReadDuringTheStartUpReadWaitsWithoutHoldingTheThread) {
    const QString handle = open("SN-a");
    DataConverter::instance().resetForTests();
    system_config::resetForTests();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->waitForDone();
    pool->setMaxThreadCount(1);
    QSemaphore release;
    // Holds the worker, so the read cannot be done before the version is asked. Bounded: a read
    // that held the thread would otherwise wait on this forever.
    pool->start([&release] { release.tryAcquire(1, 20000); });
    system_config::initSystemConfigInBackground();
    QCoro::Task<SnVersion> read = read_data::getSnVersion("ML-420T", handle);
    int turns = 0;
    QTimer::singleShot(0, [&turns] { ++turns; });
    QCoreApplication::processEvents();
    EXPECT_EQ(turns, 1);
    EXPECT_FALSE(read.isReady()) << "the read waited on the thread for the documents";
    release.release();
    EXPECT_EQ(test::await(std::move(read)).version, "V2.1.4");
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
}
