#include "app/tool/device/configured_model_lookup.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

class DataConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataConverter::instance().resetForTests();
        folder = dir.path() + "/configAll";
        QDir().mkpath(folder);
    }
    void TearDown() override { DataConverter::instance().resetForTests(); }

    void writeDocument(const QString& name, const Json& document) {
        writeRaw(name, QByteArray::fromStdString(document.dump()).toBase64());
    }
    void writeRaw(const QString& name, const QByteArray& bytes) { test::writeFile(folder + "/" + name, bytes); }

    static Json model(const std::string& name) { return {{"ModelName", name}}; }
    static std::vector<std::string> names(const Json& merged) {
        std::vector<std::string> out;
        for (const auto& entry : merged.at("ModelList")) out.push_back(entry.at("ModelName"));
        return out;
    }

    test::ProgramDir dir;
    QString folder;
};

TEST_F(DataConverterTest, MergesListsAndSingleObjectsInFileNameOrderKeepingTheFirstDocumentsMembers) {
    // Written out of order: the merge must not depend on the order the folder lists them in.
    writeDocument("b.dll", {{"SystemParam", {{"AboutParam", "second"}}}, {"ModelList", model("C")}});
    writeDocument("a.dll", {{"SystemParam", {{"AboutParam", "first"}}},
                            {"ModelList", Json::array({model("A"), model("B")})},
                            {"Extra", 1}});
    writeDocument("c.dll", {{"ModelList", "not a list"}});

    const Json merged = DataConverter::processDllFiles(folder);
    EXPECT_EQ(names(merged), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(merged["SystemParam"]["AboutParam"], "first");
    EXPECT_EQ(merged["Extra"], 1);
    // The first document's member order stays (ModelList stays where it was).
    std::vector<std::string> keys;
    for (const auto& [key, value] : merged.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"SystemParam", "ModelList", "Extra"}));
}

TEST_F(DataConverterTest, OnlyFilesEndingInLowerCaseDllCount) {
    writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
    writeDocument("upper.DLL", {{"ModelList", Json::array({model("UPPER")})}});
    writeDocument("notes.txt", {{"ModelList", Json::array({model("TXT")})}});
    QDir().mkpath(folder + "/sub.dll");
    test::writeFile(folder + "/sub.dll/inner.dll",
                    QByteArray::fromStdString(Json{{"ModelList", Json::array({model("SUB")})}}.dump()).toBase64());

    EXPECT_EQ(names(DataConverter::processDllFiles(folder)), (std::vector<std::string>{"A"}));
}

TEST_F(DataConverterTest, EmptyAndMissingFolders) {
    EXPECT_EQ(DataConverter::processDllFiles(folder), (Json{{"ModelList", Json::array()}}));
    EXPECT_EQ(DataConverter::processDllFiles(folder + "/missing"), Json::object());
    EXPECT_EQ(DataConverter::processDllFiles(""), Json::object());
}

TEST_F(DataConverterTest, AnyUnreadableDocumentFailsTheWholeMerge) {
    const QByteArray goodJson = R"({"ModelList":[{"ModelName":"A"}]})";
    const struct {
        const char* what;
        QByteArray fileBytes;
    } cases[] = {
        // The plain decoder would skip the "!" and decode a damaged document.
        {"bad Base64 character", goodJson.toBase64().insert(4, '!')},
        {"line break inside", goodJson.toBase64().insert(8, '\n')},
        {"padding inside", goodJson.toBase64().insert(4, "==")},
        {"not UTF-8", QByteArray(R"({"ModelList":[{"ModelName":"\xff"}]})").toBase64()},
        {"overlong UTF-8", QByteArray("{\"ModelList\":[{\"ModelName\":\"\xc0\xaf\"}]}").toBase64()},
        {"not JSON", QByteArray("{\"ModelList\":").toBase64()},
        {"not an object", QByteArray("[1,2]").toBase64()},
        {"entry not an object", QByteArray(R"({"ModelList":[{"ModelName":"A"},3]})").toBase64()},
    };
    for (const auto& c : cases) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
        writeRaw("b.dll", c.fileBytes);
        writeDocument("c.dll", {{"ModelList", Json::array({model("C")})}});
        EXPECT_THROW(DataConverter::processDllFiles(folder), ConfigDocumentError) << c.what;
        // Loading alone fails too: no reader ever sees a configuration with a bad document in it.
        EXPECT_THROW(ModelDocuments::load(folder), ConfigDocumentError) << c.what;
    }
}

TEST_F(DataConverterTest, TheErrorNamesTheFile) {
    writeRaw("broken.dll", "@@@");
    try {
        DataConverter::processDllFiles(folder);
        FAIL();
    } catch (const ConfigDocumentError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.dll"), std::string::npos);
    }
}

TEST_F(DataConverterTest, JsonDataCachesAndRestartReloadsButKeepsTheCacheOnFailure) {
    auto& converter = DataConverter::instance();
    writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
    EXPECT_EQ(names(converter.jsonData()), (std::vector<std::string>{"A"}));

    writeDocument("b.dll", {{"ModelList", Json::array({model("B")})}});
    EXPECT_EQ(names(converter.jsonData()), (std::vector<std::string>{"A"})) << "cached";
    EXPECT_EQ(names(converter.jsonDataRestart()), (std::vector<std::string>{"A", "B"}));

    writeRaw("c.dll", "not base64!");
    EXPECT_THROW(converter.jsonDataRestart(), ConfigDocumentError);
    EXPECT_EQ(names(converter.jsonData()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DataConverterTest, GetJsonDataMakesTheFolderBesideTheProgram) {
    QDir(folder).removeRecursively();
    EXPECT_EQ(DataConverter::getJsonData(), (Json{{"ModelList", Json::array()}}));
    EXPECT_TRUE(QDir(folder).exists());
}

// The loaded documents answer a model from its own text: the same entry, in the same order, as a
// parse of the whole documents holds.
TEST_F(DataConverterTest, AModelAskedForIsTheEntryTheFullMergeHolds) {
    const Json tricky = {{"ModelName", "T"},
                         {"Note", "braces } and { in a text, a \"quote\""},
                         {"Nested", {{"ModelList", Json::array({1})}, {"ModelName", "inner"}}},
                         {"Numbers", Json::array({1, 2.5, -3})},
                         {"Last", 7}};
    writeDocument("a.dll", {{"SystemParam", 1},
                            {"ModelList", Json::array({model("A"), {{"ModelName", "X"}, {"v", 1}}, tricky})}});
    writeDocument("b.dll", {{"ModelList", {{"ModelName", "B"}, {"Size", {1, 2}}}}});
    writeDocument("c.dll", {{"ModelList", Json::array({{{"ModelName", "X"}, {"v", 2}}, model("x"), {{"v", 3}}})}});
    // A member named twice counts with its last value, as in a parsed object.
    writeRaw("d.dll", QByteArray(R"({"ModelList":[{"ModelName":"bad"}, 1],)"
                                 R"( "ModelList":[{"ModelName":"old","ModelName":"D"}, {"ModelName":"\u00e9"}]})")
                          .toBase64());

    const Json list = Json::array({model("A"),
                                   {{"ModelName", "X"}, {"v", 1}},
                                   tricky,
                                   {{"ModelName", "B"}, {"Size", {1, 2}}},
                                   {{"ModelName", "X"}, {"v", 2}},
                                   model("x"),
                                   {{"v", 3}},
                                   model("D"),
                                   model("\xc3\xa9")});
    const Json full = {{"SystemParam", 1}, {"ModelList", list}};
    EXPECT_EQ(DataConverter::processDllFiles(folder), full);
    const ModelDocuments models = ModelDocuments::load(folder);
    ASSERT_EQ(models.size(), full.at("ModelList").size());
    for (std::size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(models.entry(i), full["ModelList"][i]) << i;
        const auto name = full["ModelList"][i].find("ModelName");
        EXPECT_EQ(models.modelName(i) ? *models.modelName(i) : Json("absent"),
                  name == full["ModelList"][i].end() ? Json("absent") : *name)
            << i;
    }
    EXPECT_EQ(models.merged(), full);

    const struct {
        std::string model;
        Json expected;
    } cases[] = {
        {"B", full["ModelList"][3]}, // the single object of the second document
        {"T", tricky},
        {"X", {{"ModelName", "X"}, {"v", 1}}}, // named twice: the first in file-name order
        {"x", model("x")}, // letter case counts
        {"D", model("D")},
        {R"(\u00e9)", Json()},
        {"\xc3\xa9", model("\xc3\xa9")},
        {"old", Json()},
        {"bad", Json()},
        {"inner", Json()},
        {"missing", Json()},
    };
    for (const auto& c : cases) {
        const Json* found = models.find(c.model);
        EXPECT_EQ(found ? *found : Json(), c.expected) << c.model;
        std::vector<Json> all;
        for (const Json& e : list)
            if (e.is_object() && e.value("ModelName", Json()) == c.model) all.push_back(e);
        EXPECT_EQ(models.entriesNamed(c.model), all) << c.model;
    }
}

TEST_F(DataConverterTest, AModelAskedForTwiceIsParsedOnce) {
    writeDocument("a.dll", {{"ModelList", Json::array({model("A"), model("B")})}});
    const ModelDocuments models = ModelDocuments::load(folder);
    const Json* first = models.find("B");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(models.find("B"), first);
    EXPECT_EQ(&models.entry(1), first);
}

TEST_F(DataConverterTest, ModelsCachesTheIndexAndACacheSetFromAMergeAnswersTheSame) {
    auto& converter = DataConverter::instance();
    writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
    const auto loaded = converter.models();
    EXPECT_EQ(converter.models(), loaded);
    ASSERT_NE(loaded->find("A"), nullptr);

    converter.setCache({{"ModelList", Json::array({3, model("Z"), model("Z")})}});
    EXPECT_EQ(converter.models()->size(), 3u);
    EXPECT_EQ(converter.models()->modelName(0), nullptr);
    EXPECT_EQ(converter.models()->find("Z"), &converter.models()->entry(1));
}

// The printer readers' look-up: the asked model's entries of the documents in use, which a
// download's restart replaces; an unreadable configuration lists no model.
TEST_F(DataConverterTest, TheLookupAnswersAModelsEntriesFromTheDocumentsInUse) {
    ConfiguredModelLookup lookup;
    writeDocument("a.dll", {{"ModelList", Json::array({model("A"), {{"ModelName", "X"}, {"v", 1}}})}});
    writeDocument("b.dll", {{"ModelList", Json::array({{{"ModelName", "X"}, {"v", 2}}})}});
    EXPECT_EQ(test::await(lookup.modelEntries(QStringLiteral("X"))),
              (std::vector<Json>{{{"ModelName", "X"}, {"v", 1}}, {{"ModelName", "X"}, {"v", 2}}}));
    EXPECT_TRUE(test::await(lookup.modelEntries(QStringLiteral("a"))).empty());

    writeDocument("a.dll", {{"ModelList", Json::array({model("Y")})}});
    DataConverter::instance().modelsRestart();
    EXPECT_EQ(test::await(lookup.modelEntries(QStringLiteral("Y"))), std::vector<Json>{model("Y")});
    EXPECT_EQ(test::await(lookup.modelEntries(QStringLiteral("X"))).size(), 1u);

    DataConverter::instance().resetForTests();
    writeRaw("c.dll", "not base64 JSON");
    EXPECT_TRUE(test::await(lookup.modelEntries(QStringLiteral("Y"))).empty());
}

} // namespace
