#include "app/request/read_device_info.h"
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/device/model_config_lookup.h"
#include "app/tool/device/model_documents.h"
#include "tests/app/request/device_link_fixture.h"

using namespace molv;
using namespace molv::read_data;
using Json = nlohmann::ordered_json;

TEST(ReadValData, DropsControlsAndOneLeadingUnderscore) {
    const std::vector<std::pair<const char*, QString>> cases{
        {"5f 41 42 00", QStringLiteral("AB")},
        {"41 0a 42", QStringLiteral("AB")},
        {"41 1a 42", QStringLiteral("A\x1a"
                                    "B")},
        {"41 1b 42", QStringLiteral("A\x1b"
                                    "B")},
        {"7f", QString()},
        {"", QString()},
        {"00", QString()},
        {"5f 5f 41", QStringLiteral("_A")},
        {"e4 b8 ad", QStringLiteral("中")},
    };
    for (const auto& [hex, text] : cases) EXPECT_EQ(readValData(QString::fromLatin1(hex)), text) << hex;
}

TEST(ReadKeyData, DecodesByKeyTypeAndScaler) {
    struct Case {
        int keyType;
        const char* hex;
        std::optional<int> scalerType, scalerParam;
        const char* text;
    };
    const std::vector<Case> cases{
        {2, "0a 01 a8 c0", {}, {}, "192.168.1.10"},
        {108, "c0 a8 01 0a", {}, {}, "192.168.1.10"},
        {3, "aa bb cc dd ee ff", {}, {}, "aa:bb:cc:dd:ee:ff"},
        {1, "41 0d 42 00", {}, {}, "AB"},
        {103, "2c 01", 0, 0, "300"},
        {103, "fe ff", 0, 0, "-2"},
        {104, "fe ff", 0, 0, "65534"},
        {101, "ff", 0, 0, "-1"},
        {102, "ff", 0, 0, "255"},
        {105, "ff ff ff ff", 0, 0, "-1"},
        {106, "ff ff ff ff", 0, 0, "4294967295"},
        {103, "19", 3, 10, "2"},
        {103, "e7 ff", 3, 10, "-2"},
        {103, "14", 1, 5, "25"},
        {103, "14", 2, 5, "15"},
        {103, "14", 4, 5, "100"},
        {103, "", 0, 0, ""},
        {77, "00 80", 0, 0, "-32768"},
        {77, "ff 7f", 0, 0, "32767"},
        // Every byte counts, whatever the key's width; 64 bits still decode.
        {101, "00 01", 0, 0, "0"},
        {106, "ff ff ff ff ff ff ff ff", 0, 0, "18446744073709551615"},
        {106, "ff ff ff ff ff ff ff ff", 3, -1, "-18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readKeyData(c.keyType, QString::fromLatin1(c.hex), c.scalerType, c.scalerParam),
                  QString::fromLatin1(c.text))
            << c.keyType << " " << c.hex;
}

TEST(ReadKeyData, RefusesNumbersItCannotDecode) {
    EXPECT_THROW(readKeyData(103, QStringLiteral("01"), 0, std::nullopt), CodecError);
    EXPECT_THROW(readKeyData(103, QStringLiteral("01"), 5, 1), CodecError);
    EXPECT_THROW(readKeyData(103, QStringLiteral("01"), std::nullopt, 1), CodecError);
    EXPECT_THROW(readKeyData(103, QStringLiteral("01"), 3, 0), CodecError);
    EXPECT_THROW(readKeyData(103, QStringLiteral("zz"), 0, 0), CodecError);
    EXPECT_THROW(readKeyData(106, QStringLiteral("01 ff ff ff ff ff ff ff ff"), 0, 0), CodecError);
    EXPECT_THROW(readKeyData(106, QStringLiteral("ff ff ff ff ff ff ff ff"), 4, 2), CodecError);
}

TEST(CountDataSum, SignedReadingByKeyType) {
    EXPECT_EQ(countDataSum(101, 0x80), (SignedNumber{true, 128}));
    EXPECT_EQ(countDataSum(101, 0x7f), (SignedNumber{false, 127}));
    EXPECT_EQ(countDataSum(103, 0x8000), (SignedNumber{true, 32768}));
    EXPECT_EQ(countDataSum(105, 0xffffffff), (SignedNumber{true, 1}));
    EXPECT_EQ(countDataSum(106, 0xffffffff), (SignedNumber{false, 0xffffffff}));
    EXPECT_EQ(countDataSum(9, 0x10000), (SignedNumber{false, 0}));
}

namespace {
// A small stand-in for the model configuration until the configuration subsystem provides it.
class FixtureLookup final : public ModelConfigLookup {
public:
    Json config;
    QHash<QString, QString> map;
    QCoro::Task<std::vector<Json>> modelEntries(QString model) override {
        co_return ModelDocuments::fromMerged(config).entriesNamed(model.toStdString());
    }
    QCoro::Task<QString> commonConfigName(QString model) override { co_return map.value(model); }
};

Json versionItem(int functionType) {
    return Json{{"IsEnable", true}, {"FunctionType", functionType}, {"KeyID", 12}, {"KeyType", 1},
                {"KeyLength", 16},  {"ValID", "fw_version"}};
}

struct ReadersTest : test::DeviceLinkTest {
    ReadersTest() { setModelConfigLookup(&lookup); }
    ~ReadersTest() override { setModelConfigLookup(nullptr); }
    FixtureLookup lookup;
};
} // namespace

TEST_F(ReadersTest, FirmwareVersionIsReadThroughTheModelsItem) {
    Json list = Json::array();
    for (const auto& [name, functionType] : {std::pair{"LP-1", 2}, std::pair{"LP-2", 1}}) {
        Json entry = Json::object();
        entry["ModelName"] = name;
        entry["PrinterInfoConfig"]["PrinterVersion"] = versionItem(functionType);
        list.push_back(entry);
    }
    lookup.config["ModelList"] = list;
    service.setDefault(test::FakeDeviceService::json(Json{{"code", 0}, {"data", "5f 31 2e 32 00"}}));
    EXPECT_EQ(test::await(getSnVersion(QStringLiteral("LP-1"), QStringLiteral("h"))),
              (SnVersion{QString(), QStringLiteral("1.2")}));
    EXPECT_EQ(service.lastRequest()["params"]["type"], "value");
    EXPECT_EQ(test::await(readVersion(QStringLiteral("LP-2"), QStringLiteral("h"))), QStringLiteral("_1.2"));
    EXPECT_EQ(service.lastRequest()["params"]["type"], "key");
    EXPECT_TRUE(logLines().contains(
        QStringLiteral("********getVersion********End read Version. version > _1.2 printerId > h")));

    // Not configured: no request, empty texts.
    const int sent = service.count();
    EXPECT_EQ(test::await(getSnVersion(QStringLiteral("lp-1"), QStringLiteral("h"))), SnVersion{});
    EXPECT_EQ(test::await(readVersion(QStringLiteral("X"), QStringLiteral("h"))), QString());
    EXPECT_EQ(service.count(), sent);
    EXPECT_TRUE(logLines().contains(
        QStringLiteral("********getSnVersion******** no lp-1 in configAll.read sn fail then return ")));

    // A printer that does not answer.
    service.setDefault(test::FakeDeviceService::Answer(500, ""));
    EXPECT_EQ(test::await(getSnVersion(QStringLiteral("LP-1"), QStringLiteral("h"))).version, QString());
}

TEST_F(ReadersTest, DeviceInfoNeedsAllItsKeysAndTextData) {
    Json item = versionItem(1);
    item.erase("ValID");
    EXPECT_THROW(test::awaitOrThrow(getDeviceInfo(item, QStringLiteral("h"))), std::invalid_argument);
    service.setDefault(test::FakeDeviceService::json(Json{{"code", 0}}));
    EXPECT_THROW(test::awaitOrThrow(getDeviceInfo(versionItem(1), QStringLiteral("h"))), std::runtime_error);
    Json disabled = versionItem(1);
    disabled["IsEnable"] = false;
    EXPECT_EQ(test::awaitOrThrow(getDeviceInfo(disabled, QStringLiteral("h"))), std::nullopt);
    lookup.config = Json{{"ModelList", Json::array({Json{{"ModelName", "A"}}, Json{{"ModelName", "A"}}})}};
    EXPECT_THROW(test::awaitOrThrow(getSnVersion(QStringLiteral("A"), QStringLiteral("h"))), std::runtime_error);
}

TEST_F(ReadersTest, ModelNameQueryAndConfigurationName) {
    service.setDefault(test::FakeDeviceService::json(Json{{"code", 0}, {"data", "4c 50 2d 31 00 00"}}));
    EXPECT_EQ(test::await(getDeviceModelTypeInfo(QStringLiteral("h"))), QStringLiteral("LP-1"));
    EXPECT_EQ(service.lastRequest()["params"]["data"], "1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a 00 04 00 20");

    lookup.config = Json{{"ModelList", Json::array({Json{{"ModelName", "LP-1"}}})}};
    lookup.map = {{QStringLiteral("LP-1"), QStringLiteral("Generic")},
                  {QStringLiteral("LP-9"), QStringLiteral("Generic")}};
    EXPECT_EQ(test::await(getShowVersionTag(QStringLiteral("LP-1"))), QStringLiteral("LP-1"));
    EXPECT_EQ(test::await(getShowVersionTag(QStringLiteral("LP-9"))), QStringLiteral("Generic"));
    EXPECT_EQ(test::await(getShowVersionTag(QStringLiteral("LP-0"))), QString());
}
