// Every routine of the device link runs with a secret in its arguments and in the replies; the secret
// must reach neither the application log nor standard output, in clear or as hex.
#include "app/request/dynamic_form.h"
#include "app/request/promise.h"
#include "app/request/read_device_info.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/codec/read_data.h"
#include "tests/app/request/device_link_fixture.h"

using namespace molv;
using Json = nlohmann::ordered_json;
using Fake = test::FakeDeviceService;

namespace {
const QString kSecret = QStringLiteral("Zq7Sentinel9");
const QString kSecretPem =
    QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----\n");

struct SecretSentinelTest : test::DeviceLinkTest {
    // Clear texts and their hex forms (byte hex and command hex share the blank-separated digits).
    QStringList forms() const {
        QStringList out;
        for (const QString& s : {kSecret, QStringLiteral("MIIEvQIBADANBgkq")}) {
            out << s << hex_transfer::strToHexString(s) << hex_transfer::strToHexString(s).remove(u' ');
        }
        return out;
    }
};
} // namespace

TEST_F(SecretSentinelTest, NoRoutineLogsOrPrintsASecret) {
    const QString secretHex = hex_transfer::strToHexString(kSecret);
    const std::string secret = kSecret.toStdString();
    const QString h = QStringLiteral("h1");
    testing::internal::CaptureStdout();

    // Replies that carry the secret as hex text, as clear text, or in a body that is not an object.
    service.setDefault(Fake::json(Json{{"code", 0},
                                       {"msg", "ok"},
                                       {"data", secretHex.toStdString()},
                                       {"custom", Json{{"printerlist", Json::array()}, {"password", secret}}}}));
    test::await(promise::printerOpen(Json{{"interface", 0}, {"password", secret}, {"sn", "S1"}}));
    test::await(promise::printerClose(h));
    test::await(promise::setDelayTime(h));
    test::await(promise::getWriteData(h, promise::strToHexStr(kSecretPem, QStringLiteral("utf8"))));
    test::await(promise::getWriteData(h, custom_instruction::setVal(QStringLiteral("pw"), kSecret)));
    test::await(promise::getResponseData(h, custom_instruction::setKey(5, 16, 1, 0, 0, kSecret), false, 1));
    test::await(promise::getResponseDataOld(h, secretHex));
    test::await(promise::getResponseDataEOF(h));
    test::await(promise::getReadData(h));
    test::await(promise::getProcess(h));
    test::await(promise::getUsablePrinterList());
    test::await(promise::getPrinterList(QStringLiteral("usb")));
    test::await(promise::broadcastSend(secretHex, 100));
    test::await(promise::broadcastRec(0, 100));
    test::await(promise::downLoadFile(h, QStringLiteral("font"), QStringLiteral("bin"), QStringLiteral("/p"), 1, 0, 0,
                                      0, QString(), QString()));
    test::await(promise::downLoadPosImageFile(h, QStringLiteral("/p")));

    // Reads and writes of text keys and value parameters.
    FormItemConfig textKey;
    textKey.functionType = 1;
    textKey.keyID = 5;
    textKey.keyType = 1;
    textKey.keyLength = 16;
    textKey.rangeType = 1;
    FormItemConfig value;
    value.functionType = 2;
    value.valID = QStringLiteral("wifi_password");
    for (const FormItemConfig& c : {textKey, value}) {
        EXPECT_EQ(test::await(dynamic_form::sendData(h, QStringLiteral("k"), c, 1, Type::read, QString())).data,
                  kSecret);
        test::await(dynamic_form::sendData(h, QStringLiteral("k"), c, 1, Type::write, kSecret));
    }
    Json item{{"IsEnable", true}, {"FunctionType", 2}, {"KeyID", 0}, {"KeyType", 1}, {"KeyLength", 0}, {"ValID", "x"}};
    EXPECT_EQ(test::await(read_data::getDeviceInfo(item, h)), kSecret);
    item["FunctionType"] = 1;
    EXPECT_EQ(test::await(read_data::getDeviceInfo(item, h)), kSecret);
    EXPECT_EQ(read_data::readKeyData(1, secretHex), kSecret);
    EXPECT_EQ(read_data::readValData(secretHex), kSecret);
    EXPECT_EQ(hex_transfer::hexToString(secretHex), kSecret);

    service.setDefault(Fake::json(Json{{"code", 0}, {"data", secret}}));
    test::await(promise::broadcastRec(0, 100));
    for (const Fake::Answer& a : {Fake::Answer(200, "not json " + secret), Fake::Answer(200, "\"" + secret + "\""),
                                  Fake::Answer(200, "[\"" + secret + "\"]"), Fake::Answer(401, secret)}) {
        service.setDefault(a);
        test::await(promise::getReadData(h));
    }

    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    const QString log = logText();
    ASSERT_FALSE(log.isEmpty());
    ASSERT_TRUE(out.contains(QStringLiteral("HttpResponse.success")));
    for (const QString& form : forms()) {
        EXPECT_FALSE(log.contains(form, Qt::CaseInsensitive)) << "log holds " << form.toStdString();
        EXPECT_FALSE(out.contains(form, Qt::CaseInsensitive)) << "stdout holds " << form.toStdString();
    }
}
