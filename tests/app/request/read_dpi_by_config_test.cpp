/*
 * Runs readDpiByConfig against a simulated printer and checks the text it completes with. useModel
 * first loads a model configuration, then connects the printer and makes the model current. The
 * dpi entry of that model decides how the printer is asked, which the recorded requests show.
 */
#include "app/request/read_dpi_by_config.h"

#include "app/tool/device/data_converter.h"
#include "app/tool/device/system_config.h"
#include "tests/app/request/sim_link_fixture.h"

#include <QDir>

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

struct ReadDpiTest : test::SimLinkTest {
    ReadDpiTest() {
        // The configuration and the converter outlive a test, so they are reset here and again in
        // the destructor; otherwise one test's model would leak into the next.
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
    }
    ~ReadDpiTest() override {
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
    }

    // Makes the model current with these basic settings and opens its printer at 600 dpi.
    QString useModel(const Json& basicList) {
        const QString folder = dir.path() + "/configAll";
        QDir().mkpath(folder);
        const Json model = {{"ModelName", "ML-420T"},
                            {"BasicSettingConfig", {{"IsEnable", true}, {"BasicSettingList", basicList}}}};
        // The file holds the JSON as base64 text and must be in place before initSystemConfig
        // loads it.
        test::writeFile(folder + "/m.dll",
                        QByteArray::fromStdString(Json{{"ModelList", Json::array({model})}}.dump()).toBase64());
        system_config::initSystemConfig();
        sim::Printer p = netPrinter("a", 9101);
        p.dpi = 600;
        sim.addPrinter(p);
        startSim();
        const QString handle = connect(netItem(1, 9101));
        system_config::getBatchPrinterConfig({1}, HttpApi::printerAllList());
        // Drops the requests of the set-up so that a test sees only its own.
        sim.clearRequests();
        return handle;
    }
    static Json dpiEntry(int functionType, const char* name = "dpi") {
        return {{"ParamName", name}, {"FunctionType", functionType}, {"KeyType", 103}, {"GetDPIType", 0}};
    }
};

} // namespace

TEST_F(ReadDpiTest, KeyReplyBytesAreReadLittleEndianAndTheDataStaysOutOfTheLog) {
    // The Speed entry comes first to show that dpi is found by name. The reply bytes 58 02, low
    // byte first, are 0x0258, which is 600.
    const QString handle = useModel(Json::array({{{"ParamName", "Speed"}}, dpiEntry(1)}));
    EXPECT_EQ(test::await(readDpiByConfig(handle)), "600");
    const auto asks = sim.requests("WriteAndReadData_Value_Key");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].params["type"], "key");
    EXPECT_EQ(asks[0].params["clearbuffer"], 1);
    EXPECT_FALSE(test::readFile(LogUtils::logFilePath()).contains("58 02"));
}

TEST_F(ReadDpiTest, ValueEntriesAskGetvalAndDecodeTheText) {
    // The capital in Dpi shows that the name is found in this spelling too.
    const QString handle = useModel(Json::array({dpiEntry(2, "Dpi")}));
    EXPECT_EQ(test::await(readDpiByConfig(handle)), "600");
    EXPECT_EQ(sim.requests("WriteAndReadData_Value_Key").at(0).params["type"], "value");
}

TEST_F(ReadDpiTest, EmptyDataGivesZeroAFailureOrNoEntryTheEmptyText) {
    const QString handle = useModel(Json::array({dpiEntry(1)}));
    // With count = 1 the fault hits a single ask, so the next call meets the next fault.
    sim.addFault({.kind = sim::Fault::Kind::Code, .funcname = "WriteAndReadData_Value_Key", .count = 1, .code = 0});
    EXPECT_EQ(test::await(readDpiByConfig(handle)), "0");
    sim.addFault({.kind = sim::Fault::Kind::Code, .funcname = "WriteAndReadData_Value_Key", .count = 1, .code = 601});
    EXPECT_EQ(test::await(readDpiByConfig(handle)), "");
    sim.addFault({.kind = sim::Fault::Kind::HttpStatus, .funcname = "WriteAndReadData_Value_Key"});
    EXPECT_EQ(test::await(readDpiByConfig(handle)), "");

    // The empty text alone cannot tell this from a failed ask, so the log line is checked as well.
    system_config::resetForTests(); // no current model configuration
    EXPECT_EQ(test::await(readDpiByConfig(handle)), "");
    EXPECT_TRUE(test::readFile(LogUtils::logFilePath()).contains("未配置DPI"));
}
