#include "app/request/dynamic_form.h"
#include "app/tool/codec/codec_error.h"
#include "platform/core/translator.h"
#include "tests/app/request/device_link_fixture.h"

using namespace molv;
using namespace molv::dynamic_form;
using Json = nlohmann::ordered_json;
using Fake = test::FakeDeviceService;

namespace {
FormItemConfig keyConfig(int keyID, int keyType, int scalerType = 0, int scalerParam = 0) {
    FormItemConfig c;
    c.functionType = 1;
    c.keyID = keyID;
    c.keyType = keyType;
    c.keyLength = 2;
    c.keyScalerType = scalerType;
    c.keyScalerParam = scalerParam;
    return c;
}
FormItemConfig valueConfig(QString valID) {
    FormItemConfig c;
    c.functionType = 2;
    c.valID = std::move(valID);
    return c;
}

struct DynamicFormTest : test::DeviceLinkTest {
    Result read(FormItemConfig c) {
        return test::awaitOrThrow(sendData(QStringLiteral("h"), QStringLiteral("item"), c, 1, Type::read, QString()));
    }
    Result write(FormItemConfig c, QString value) {
        return test::awaitOrThrow(sendData(QStringLiteral("h"), QStringLiteral("item"), c, 0, Type::write, value));
    }
};
} // namespace

TEST_F(DynamicFormTest, UnknownFunctionTypeSendsNothing) {
    for (int ft : {0, 3}) {
        FormItemConfig c;
        c.functionType = ft;
        EXPECT_EQ(read(c),
                  (Result{QStringLiteral("item"), false, QString(), QStringLiteral("非法的 FunctionType"), QString()}));
        EXPECT_EQ(write(c, QStringLiteral("1")), (Result{QStringLiteral("item"), false, QString(),
                                                         QStringLiteral("非法的 FunctionType"), QStringLiteral("0")}));
    }
    EXPECT_EQ(service.count(), 0);
}

TEST_F(DynamicFormTest, ReadsKeepTheServicesMessage) {
    struct Case {
        Json reply;
        int rangeType;
        bool ok;
        const char* data;
        const char* message;
    };
    const std::vector<Case> cases{
        {Json{{"code", 0}, {"data", "2c 01"}, {"msg", "m"}}, 0, true, "300", "成功"},
        {Json{{"code", 0}, {"data", "2c 01"}, {"msg", "m"}}, 2, true, "300", "m"},
        {Json{{"code", 0}, {"msg", "m"}}, 1, true, "", "m"},
        {Json{{"code", 601}, {"msg", "busy"}}, 0, false, "", "busy"},
        {Json{{"code", 601}}, 0, false, "", "失败"},
        {Json{{"code", "0"}, {"data", "2c 01"}}, 0, false, "", "失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        service.setDefault(Fake::json(c.reply));
        FormItemConfig config = keyConfig(10, 103);
        config.rangeType = c.rangeType;
        const Result r = read(config);
        EXPECT_EQ(r.succeeded, c.ok);
        EXPECT_EQ(r.data, QString::fromUtf8(c.data));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.mark, QString());
    }
    service.setDefault(Fake::Answer(500, ""));
    EXPECT_EQ(read(keyConfig(10, 103)).message, QStringLiteral("失败"));
}

TEST_F(DynamicFormTest, ReadsBuildTheRightCommand) {
    service.setDefault(Fake::json(Json{{"code", 0}, {"data", "5f 41 42 00"}}));
    EXPECT_EQ(read(valueConfig(QStringLiteral("dpi"))).data, QStringLiteral("AB"));
    EXPECT_EQ(service.lastRequest()["params"],
              (Json{{"data", "1b 1c 26 20 56 31 20 67 65 74 76 61 6c 20 22 64 70 69 22 0d 0a "},
                    {"clearbuffer", 1},
                    {"type", "value"}}));
    // The buzzer keys come back as raw hex, whatever the function type.
    for (int key : {219, 251}) {
        FormItemConfig c = valueConfig(QStringLiteral("buzzer"));
        c.keyID = key;
        EXPECT_EQ(read(c).data, QStringLiteral("5f 41 42 00"));
        EXPECT_EQ(read(keyConfig(key, 103)).data, QStringLiteral("5f 41 42 00"));
    }
    // A reply that cannot be decoded reaches the caller.
    EXPECT_THROW(read(keyConfig(10, 103, 9, 1)), CodecError);
}

TEST_F(DynamicFormTest, WritesAreJudgedByCodeWithTheErrorTable) {
    test::useBuiltTranslations();
    service.setDefault(Fake::json(Json{{"code", 0}}));
    EXPECT_EQ(write(valueConfig(QStringLiteral("name")), QStringLiteral("x")),
              (Result{QStringLiteral("item"), true, QString(), QStringLiteral("成功"), QStringLiteral("0")}));
    EXPECT_EQ(service.lastRequest()["funcname"], "WriteData");

    service.setDefault(Fake::json(Json{{"code", 601}, {"msg", "ignored"}}));
    const Result failed = write(keyConfig(10, 103), QStringLiteral("300"));
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.message, Translator::instance().tr(QStringLiteral("parFailure")));
    const Json params = service.lastRequest()["params"];
    EXPECT_EQ(service.lastRequest()["funcname"], "WriteAndReadData_Value_Key");
    EXPECT_EQ(params["type"], "key");
    EXPECT_EQ(params["clearbuffer"], 0);
    EXPECT_TRUE(params["data"].get<std::string>().ends_with("01 0a 00 02 2c 01"));

    service.setDefault(Fake::Answer(500, ""));
    EXPECT_EQ(write(keyConfig(10, 103), QStringLiteral("1")).message, QStringLiteral("失败"));
    EXPECT_THROW(write(keyConfig(10, 103), QStringLiteral("abc")), CodecError);
    FormItemConfig noScaler = keyConfig(10, 103);
    noScaler.keyScalerType.reset();
    EXPECT_THROW(write(noScaler, QStringLiteral("1")), CodecError);
}

TEST_F(DynamicFormTest, AValueThatWouldEndItsQuoteIsNotSent) {
    test::useBuiltTranslations();
    service.setDefault(Fake::json(Json{{"code", 0}}));
    for (const char* value : {"home\"&#013;&#010;&#027;&#028;& V1 do \"reset_printer", "a&quot;b", "a\nb"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(write(valueConfig(QStringLiteral("wifi_ssid")), QString::fromUtf8(value)),
                  (Result{QStringLiteral("item"), false, QString(),
                          Translator::instance().tr(QStringLiteral("commandValueRefused")), QStringLiteral("0")}));
    }
    EXPECT_EQ(service.count(), 0);
}
