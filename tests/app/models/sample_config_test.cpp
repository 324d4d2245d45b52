// The shipped model configuration documents, as the build writes them into configAll.
#include "app/tool/device/data_converter.h"
#include "app/tool/device/fuction_type.h"
#include "app/tool/device/sort_print_dll.h"
#include "app/tool/i18n.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>
#include <set>

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

class SampleConfigTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { merged = new Json(DataConverter::processDllFiles(MOLV_TEST_BIN_DIR "/configAll")); }
    static void TearDownTestSuite() { delete merged; }

    static const Json& model(const std::string& name) {
        for (const auto& entry : merged->at("ModelList"))
            if (entry.at("ModelName") == name) return entry;
        throw std::runtime_error("no model " + name);
    }
    static std::vector<Json> formRecords(const Json& entry) {
        std::vector<Json> out;
        auto add = [&out](const Json& list) { out.insert(out.end(), list.begin(), list.end()); };
        add(entry["BasicSettingConfig"]["BasicSettingList"]);
        add(entry["PrinterInfoConfig"]["PrinterInfoList"]["ParamList"]);
        for (const auto& [name, section] : entry["ConnectSettingConfig"].items())
            if (section.is_object()) add(section["ParamList"]);
        return out;
    }
    static const Json& record(const Json& list, const std::string& paramName) {
        for (const auto& r : list)
            if (r["ParamName"] == paramName) return r;
        throw std::runtime_error("no record " + paramName);
    }

    static Json* merged;
};
Json* SampleConfigTest::merged = nullptr;

TEST_F(SampleConfigTest, TwoDocumentsMergeIntoThreeModels) {
    std::vector<std::string> names;
    for (const auto& entry : merged->at("ModelList")) names.push_back(entry["ModelName"]);
    EXPECT_EQ(names, (std::vector<std::string>{"ML-420T", "ML-GENERIC", "MR-80"}));
    EXPECT_TRUE(merged->at("SystemParam").at("AboutParam").get<std::string>().starts_with("Console"));
}

TEST_F(SampleConfigTest, EveryFormRecordCarriesTheDeviceKeysAndTextChoiceValues) {
    for (const auto& entry : merged->at("ModelList")) {
        for (const auto& r : formRecords(entry)) {
            for (const char* key : {"FunctionType", "KeyID", "KeyLength", "KeyType", "ValID", "KeyScalerType",
                                    "KeyScalerParam", "KeyEncode", "GetDPIType", "RangeType", "FollowUp", "IsAllowNull",
                                    "IsReadOnly", "ShowOrder", "ParamBindList"})
                EXPECT_TRUE(r.contains(key)) << entry["ModelName"] << " " << r["GUID"] << " " << key;
            EXPECT_TRUE(r["KeyID"].is_number_integer()) << r["GUID"];
            for (const auto& c : r.value("HashList", Json::array()))
                EXPECT_TRUE(c["HashValue"].is_string()) << r["GUID"];
        }
    }
}

TEST_F(SampleConfigTest, TheLabelModelCoversEveryKindOfField) {
    const Json& label = model("ML-420T");
    const Json& basic = label["BasicSettingConfig"]["BasicSettingList"];
    std::set<int> inputTypes;
    for (const auto& r : formRecords(label)) {
        inputTypes.insert(r["InputType"].get<int>());
        EXPECT_EQ(r["FunctionType"], 1) << "driven by keys: " << r["GUID"];
    }
    EXPECT_EQ(inputTypes, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));

    EXPECT_EQ(record(basic, "DPI")["KeyID"], 253);
    const Json& width = record(basic, "Label width");
    EXPECT_EQ(width["GetDPIType"], 1);
    EXPECT_EQ(width["RangeType"], 2);
    EXPECT_TRUE(width["Min"].is_number() && width["Max"].is_number());
    EXPECT_NE(record(basic, "Tear-off offset")["KeyScalerType"], 0);
    EXPECT_EQ(record(basic, "Menu password")["InputType"], 6);

    // A choice that shows one bound field and hides the other.
    const Json& media = record(basic, "Media type");
    EXPECT_EQ(media["ParamBindList"].size(), 2u);
    EXPECT_EQ(media["HashList"][0]["ItemBindList"].size(), 1u);
    for (const auto& guid : media["ParamBindList"]) {
        for (const auto& r : basic) {
            if (r["GUID"] == guid) {
                EXPECT_EQ(r["BindParamGUID"], media["GUID"]) << "starts hidden";
            }
        }
    }

    const Json& buzzer = record(basic, "Buzzer");
    EXPECT_EQ(buzzer["KeyID"], 219);
    EXPECT_EQ(buzzer["ParamBindList"].size(), 3u);
    for (const auto& r : basic) {
        if (r["GUID"] != buzzer["GUID"]) {
            EXPECT_NE(r["KeyID"], 219) << "only the master carries the buzzer key";
        }
    }

    const Json& connect = label["ConnectSettingConfig"];
    for (const char* section :
         {"USBSettingList", "COMSettingList", "BTSettingList", "NetSettingList", "NetSettingList1", "WiFiSettingList"})
        EXPECT_EQ(connect[section]["IsEnable"], true) << section;
    const Json& wifi = connect["WiFiSettingList"];
    EXPECT_EQ(wifi["DownloadCertificate"]["IsEnable"], true);
    const Json& encryption = record(wifi["ParamList"], "加密类型");
    std::set<QString> labels;
    for (const auto& c : encryption["HashList"])
        for (const char* locale : {"en_US", "zh_CN", "ja_JP"})
            labels.insert(i18n::getLanguageText(c["LanguageList"], locale, QString::fromStdString(c["HashName"])));
    EXPECT_TRUE(labels.contains("EAP-TLS") && labels.contains("EAP-PEAP"))
        << "the certificate panel follows these labels";
    EXPECT_NO_THROW(record(wifi["ParamList"], "WIFI名称"));

    EXPECT_EQ(label["PrinterInfoConfig"]["PrinterVersion"]["IsEnable"], true);
    EXPECT_EQ(label["PrinterInfoConfig"]["PrinterStatusParam"]["IsEnable"], true);
    EXPECT_FALSE(label["FunctionParam"]["FunctionList"].empty());
}

TEST_F(SampleConfigTest, TheReceiptModelIsDrivenByValues) {
    const Json& receipt = model("MR-80");
    for (const auto& r : formRecords(receipt)) {
        EXPECT_EQ(r["FunctionType"], 2) << r["GUID"];
        EXPECT_FALSE(r["ValID"].get<std::string>().empty()) << r["GUID"];
    }
    EXPECT_EQ(record(receipt["BasicSettingConfig"]["BasicSettingList"], "DPI")["ValID"], "dpi");
    EXPECT_EQ(receipt["FileParam"]["ImageDownloadParam"]["FunctionType"], 9);
    EXPECT_FALSE(receipt["ConnectSettingConfig"].contains("NetSettingList1"));
}

TEST_F(SampleConfigTest, DownloadSectionsNameKnownMethods) {
    for (const char* name : {"ML-420T", "ML-GENERIC", "MR-80"}) {
        const Json& m = model(name);
        EXPECT_FALSE(fuction_type::functionType(m["UpdateParam"]["PrinterUpdateParam"]["FunctionType"]).isEmpty())
            << name;
        const Json& file = m["FileParam"];
        for (const char* kind : {"FontParam", "WebFileDownloadParam", "ImageDownloadParam", "TemplateDownloadParam",
                                 "AutoTemplateDownloadParam", "VectorParam"})
            EXPECT_TRUE(file[kind].contains("IsEnable") && file[kind].contains("PackageLength")) << name << " " << kind;
    }
    const Json& label = model("ML-420T");
    EXPECT_EQ(fuction_type::functionType(label["UpdateParam"]["PrinterUpdateParam"]["FunctionType"]), "diy");
    EXPECT_EQ(fuction_type::wifiFunctionType(label["UpdateParam"]["WiFiUpdateParam"]["FunctionType"]), "diy");
    EXPECT_EQ(fuction_type::fontFunctionType(label["FileParam"]["FontParam"]["FunctionType"]), "diy");
    EXPECT_EQ(fuction_type::webFunctionType(label["FileParam"]["WebFileDownloadParam"]["FunctionType"]), "diy");
}

TEST_F(SampleConfigTest, GenericModelsAreReachedThroughTheModelMap) {
    test::ProgramDir dir;
    QDir().mkpath(dir.path() + "/data/assets");
    QFile::copy(MOLV_TEST_DATA_DIR "/assets/commonConfig.ini", dir.path() + "/data/assets/commonConfig.ini");
    for (const char* printerModel : {"ML-410", "MR-58"}) {
        const QString generic = sortPrintDll::getCommonConfigName(printerModel);
        ASSERT_FALSE(generic.isEmpty()) << printerModel;
        EXPECT_NO_THROW(model(generic.toStdString())) << printerModel;
    }
}

} // namespace
