/*
 * Writes Base64-encoded JSON documents into a temporary configAll folder and checks how they are
 * merged, indexed, cached and looked up by model name. The same folder is read as one merged
 * object and as an index that parses an entry only on request, and the two must agree.
 * DataConverter is a process-wide instance holding the configuration in use, so a changed file
 * shows only after a restart call or a reset. The last test needs no folder: it feeds raw text to
 * the quick scan and the parser scan and compares their answers.
 */
#include "app/tool/device/configured_model_lookup.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/device/model_documents_scan.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

// Gives a test its own program folder with an empty configAll in it. The calls that take no path,
// such as jsonData and models, read that folder, so writing into it is enough to set up the
// configuration.
class DataConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance outlives a single test, so a cache filled by an earlier one would answer
        // here and the new folder would not be read.
        DataConverter::instance().resetForTests();
        folder = dir.path() + "/configAll";
        QDir().mkpath(folder);
    }
    void TearDown() override { DataConverter::instance().resetForTests(); }

    // Stores a document in the form the loader accepts: JSON text, then padded Base64 with no line
    // breaks. Tests that need damaged or unusual bytes go through writeRaw instead.
    void writeDocument(const QString& name, const Json& document) {
        writeRaw(name, QByteArray::fromStdString(document.dump()).toBase64());
    }
    void writeRaw(const QString& name, const QByteArray& bytes) { test::writeFile(folder + "/" + name, bytes); }

    static Json model(const std::string& name) { return {{"ModelName", name}}; }
    // Lists the model names in merged order. at() throws when ModelList or a ModelName is absent,
    // so this suits only lists in which the entries are named objects.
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
    // This document sorts first, so its SystemParam wins over the one in b.dll, and its ModelList
    // sits between SystemParam and Extra. Only the lists are joined: A and B from here, then C,
    // which b.dll gives as a bare object.
    writeDocument("a.dll", {{"SystemParam", {{"AboutParam", "first"}}},
                            {"ModelList", Json::array({model("A"), model("B")})},
                            {"Extra", 1}});
    // A text as ModelList adds no entry and is no error, unlike an array that contains something
    // other than an object.
    writeDocument("c.dll", {{"ModelList", "not a list"}});

    const Json merged = DataConverter::processDllFiles(folder);
    EXPECT_EQ(names(merged), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(merged["SystemParam"]["AboutParam"], "first");
    EXPECT_EQ(merged["Extra"], 1);
    // The first document's member order stays (ModelList stays where it was).
    std::vector<std::string> keys;
    // ordered_json iterates in insertion order, so this sees where the merge left each member. A
    // merge that removed ModelList and added it again would yield SystemParam, Extra, ModelList.
    for (const auto& [key, value] : merged.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"SystemParam", "ModelList", "Extra"}));
}

TEST_F(DataConverterTest, OnlyFilesEndingInLowerCaseDllCount) {
    writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
    writeDocument("upper.DLL", {{"ModelList", Json::array({model("UPPER")})}});
    writeDocument("notes.txt", {{"ModelList", Json::array({model("TXT")})}});
    // A folder whose name ends in .dll must be neither read as a document nor searched, so the
    // model SUB inside it stays out of the result.
    QDir().mkpath(folder + "/sub.dll");
    test::writeFile(folder + "/sub.dll/inner.dll",
                    QByteArray::fromStdString(Json{{"ModelList", Json::array({model("SUB")})}}.dump()).toBase64());

    EXPECT_EQ(names(DataConverter::processDllFiles(folder)), (std::vector<std::string>{"A"}));
}

// An existing folder without documents still yields a ModelList, though an empty one, while a
// missing folder or an empty path yields an object with no members. Callers can tell the two apart
// by whether ModelList is present.
TEST_F(DataConverterTest, EmptyAndMissingFolders) {
    EXPECT_EQ(DataConverter::processDllFiles(folder), (Json{{"ModelList", Json::array()}}));
    EXPECT_EQ(DataConverter::processDllFiles(folder + "/missing"), Json::object());
    EXPECT_EQ(DataConverter::processDllFiles(""), Json::object());
}

TEST_F(DataConverterTest, AnyUnreadableDocumentFailsTheWholeMerge) {
    // This text is 33 bytes, so its Base64 is 44 characters with no padding. Inserting at 4 or 8
    // lands between two four-character groups, which leaves the remaining groups intact: a decoder
    // that skips foreign characters would still produce valid JSON, and the fault would go
    // unnoticed.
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
        // Starts the case from an empty folder, so that the damaged document is the only possible
        // cause of the exception.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
        // The bad document lies between two good ones. The merge may neither skip it and return A
        // and C nor stop there and return A alone.
        writeRaw("b.dll", c.fileBytes);
        writeDocument("c.dll", {{"ModelList", Json::array({model("C")})}});
        EXPECT_THROW(DataConverter::processDllFiles(folder), ConfigDocumentError) << c.what;
        // Loading alone fails too: no reader ever sees a configuration with a bad document in it.
        EXPECT_THROW(ModelDocuments::load(folder), ConfigDocumentError) << c.what;
    }
}

TEST_F(DataConverterTest, TheErrorNamesTheFile) {
    // The at sign is outside the Base64 alphabet, so this fails at decoding, before any JSON is
    // read.
    writeRaw("broken.dll", "@@@");
    try {
        DataConverter::processDllFiles(folder);
        // FAIL returns from the test, so reaching it means that no exception came. An exception of
        // another type would pass the handler below and fail the test as well.
        FAIL();
    } catch (const ConfigDocumentError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.dll"), std::string::npos);
    }
}

TEST_F(DataConverterTest, JsonDataCachesAndRestartReloadsButKeepsTheCacheOnFailure) {
    auto& converter = DataConverter::instance();
    writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
    EXPECT_EQ(names(converter.jsonData()), (std::vector<std::string>{"A"}));

    // The new file is on disk, yet jsonData keeps answering from its cache. Only jsonDataRestart
    // reads the folder again and puts the new result in the cache.
    writeDocument("b.dll", {{"ModelList", Json::array({model("B")})}});
    EXPECT_EQ(names(converter.jsonData()), (std::vector<std::string>{"A"})) << "cached";
    EXPECT_EQ(names(converter.jsonDataRestart()), (std::vector<std::string>{"A", "B"}));

    writeRaw("c.dll", "not base64!");
    // The failed reload must throw before it touches the cache. The next call therefore still
    // gives A and B, the result of the last reload that succeeded.
    EXPECT_THROW(converter.jsonDataRestart(), ConfigDocumentError);
    EXPECT_EQ(names(converter.jsonData()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DataConverterTest, GetJsonDataMakesTheFolderBesideTheProgram) {
    // With the folder gone, processDllFiles would give an object without members. getJsonData
    // creates the folder first and so gives the result of an empty one.
    QDir(folder).removeRecursively();
    EXPECT_EQ(DataConverter::getJsonData(), (Json{{"ModelList", Json::array()}}));
    EXPECT_TRUE(QDir(folder).exists());
}

// The loaded documents answer a model from its own text: the same entry, in the same order, as a
// parse of the whole documents holds.
TEST_F(DataConverterTest, AModelAskedForIsTheEntryTheFullMergeHolds) {
    // Built to mislead a scan that only counts braces or searches for member names: braces and
    // escaped quotes inside a text, and a nested ModelName and ModelList that must not count as
    // the entry's own. The member after them shows that the end of the entry was found correctly.
    const Json tricky = {{"ModelName", "T"},
                         {"Note", "braces } and { in a text, a \"quote\""},
                         {"Nested", {{"ModelList", Json::array({1})}, {"ModelName", "inner"}}},
                         {"Numbers", Json::array({1, 2.5, -3})},
                         {"Last", 7}};
    writeDocument("a.dll", {{"SystemParam", 1},
                            {"ModelList", Json::array({model("A"), {{"ModelName", "X"}, {"v", 1}}, tricky})}});
    // A single object instead of an array counts as one entry. It takes position 3, after the
    // three entries of a.dll.
    writeDocument("b.dll", {{"ModelList", {{"ModelName", "B"}, {"Size", {1, 2}}}}});
    // Repeats the name X from a.dll, adds x in lower case, and ends with an entry that has no
    // name. That last one keeps its position in the list although no look-up can reach it.
    writeDocument("c.dll", {{"ModelList", Json::array({{{"ModelName", "X"}, {"v", 2}}, model("x"), {{"v", 3}}})}});
    // A member named twice counts with its last value, as in a parsed object.
    writeRaw("d.dll", QByteArray(R"({"ModelList":[{"ModelName":"bad"}, 1],)"
                                 R"( "ModelList":[{"ModelName":"old","ModelName":"D"}, {"ModelName":"\u00e9"}]})")
                          .toBase64());

    // The expected list in file-name order: a.dll fills positions 0 to 2, b.dll 3, c.dll 4 to 6
    // and d.dll 7 and 8. The first ModelList of d.dll is replaced by its second, so neither its
    // model nor the number 1, which would otherwise be refused, has any effect.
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
        // modelName gives a null pointer for an entry without a name, as at position 6. Both sides
        // turn that into the text "absent" so that they can be compared.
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
    // Names are compared after JSON escapes are decoded. The six characters of a written-out
    // escape therefore find nothing, while the two UTF-8 bytes of the letter find the entry at
    // position 8.
    for (const auto& c : cases) {
        const Json* found = models.find(c.model);
        EXPECT_EQ(found ? *found : Json(), c.expected) << c.model;
        std::vector<Json> all;
        // Works out the expected answer by walking the whole list. For X that gives positions 1
        // and 4, in this order, whereas find stops at the first of them.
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
    // Compares addresses, not contents: a second parse would give an equal value in another place.
    // Access by name and access by position must share the one parsed entry.
    EXPECT_EQ(models.find("B"), first);
    EXPECT_EQ(&models.entry(1), first);
}

// The index keeps where the entries are, not their text: an entry is read from its file when first
// asked for, and a file replaced since the load gives none of its new text under the old index. A
// document that only Qt's decoder reads (no "=" at its end) keeps its text.
TEST_F(DataConverterTest, EntriesAreReadFromTheirFilesWhenAskedAndAReplacedFileGivesNone) {
    writeDocument("a.dll", {{"ModelList", Json::array({model("A"), {{"ModelName", "B"}, {"v", 1}}})}});
    const QByteArray unpadded = QByteArray::fromStdString(Json{{"ModelList", Json::array({model("CC")})}}.dump());
    // Guards the premise of the case. The text is 34 bytes, which leaves a remainder of 1, so its
    // Base64 would normally end in two equals signs. At a multiple of three there would be no
    // padding to omit.
    ASSERT_NE(unpadded.size() % 3, 0);
    writeRaw("b.dll", unpadded.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
    const ModelDocuments models = ModelDocuments::load(folder);
    ASSERT_EQ(models.size(), 3u);
    // Parses A while its file is still unchanged. The later check on A depends on this, since an
    // entry not parsed by then can no longer be had.
    ASSERT_NE(models.find("A"), nullptr);

    // Same length, other models: what the old index points at is no longer there.
    writeDocument("a.dll", {{"ModelList", Json::array({model("X"), {{"ModelName", "B"}, {"v", 2}}})}});
    // With its file removed, CC can be answered only from text held in memory.
    QFile::remove(folder + "/b.dll");
    EXPECT_EQ(models.find("B"), nullptr);
    EXPECT_EQ(models.entry(1), Json());
    EXPECT_EQ(models.find("A"), &models.entry(0)) << "parsed before the file changed";
    ASSERT_NE(models.find("CC"), nullptr);
    EXPECT_EQ(*models.find("CC"), model("CC"));
    // A fresh load indexes the new text, so the refusal above belongs to the old index and not to
    // the file.
    EXPECT_EQ(ModelDocuments::load(folder).find("B")->at("v"), 2);
}

TEST_F(DataConverterTest, ModelsCachesTheIndexAndACacheSetFromAMergeAnswersTheSame) {
    auto& converter = DataConverter::instance();
    writeDocument("a.dll", {{"ModelList", Json::array({model("A")})}});
    const auto loaded = converter.models();
    // Compares the pointers: the second call must hand out the index that is already loaded rather
    // than build another.
    EXPECT_EQ(converter.models(), loaded);
    ASSERT_NE(loaded->find("A"), nullptr);

    // A cache set directly may hold an entry that is not an object, which reading a document would
    // refuse. It keeps position 0 and has no name, so the first Z is found at position 1.
    converter.setCache({{"ModelList", Json::array({3, model("Z"), model("Z")})}});
    EXPECT_EQ(converter.models()->size(), 3u);
    EXPECT_EQ(converter.models()->modelName(0), nullptr);
    EXPECT_EQ(converter.models()->find("Z"), &converter.models()->entry(1));
}

// The printer readers' look-up: the asked model's entries of the documents in use, which a
// download's restart replaces; an unreadable configuration lists no model.
TEST_F(DataConverterTest, TheLookupAnswersAModelsEntriesFromTheDocumentsInUse) {
    // Created once, before any document is written, and used throughout. It must therefore ask for
    // the configuration in use at each call instead of keeping what it first saw.
    ConfiguredModelLookup lookup;
    writeDocument("a.dll", {{"ModelList", Json::array({model("A"), {{"ModelName", "X"}, {"v", 1}}})}});
    writeDocument("b.dll", {{"ModelList", Json::array({{{"ModelName", "X"}, {"v", 2}}})}});
    EXPECT_EQ(test::await(lookup.modelEntries(QStringLiteral("X"))),
              (std::vector<Json>{{{"ModelName", "X"}, {"v", 1}}, {{"ModelName", "X"}, {"v", 2}}}));
    EXPECT_TRUE(test::await(lookup.modelEntries(QStringLiteral("a"))).empty());

    writeDocument("a.dll", {{"ModelList", Json::array({model("Y")})}});
    // Without this call the old index would stay in use and Y would not be found. Afterwards X is
    // left with one entry, the one from b.dll, because a.dll no longer lists it.
    DataConverter::instance().modelsRestart();
    EXPECT_EQ(test::await(lookup.modelEntries(QStringLiteral("Y"))), std::vector<Json>{model("Y")});
    EXPECT_EQ(test::await(lookup.modelEntries(QStringLiteral("X"))).size(), 1u);

    // Drops the loaded configuration so that the next look-up has to read the folder. The broken
    // c.dll then makes that read fail, and the caller gets an empty list instead of an exception.
    DataConverter::instance().resetForTests();
    writeRaw("c.dll", "not base64 JSON");
    EXPECT_TRUE(test::await(lookup.modelEntries(QStringLiteral("Y"))).empty());
}

// What loading learns of a document: the quick scan either answers exactly as the parser's pass or
// leaves the document to it, and never takes a document that the parser refuses.
std::string describe(const std::optional<model_scan::Found>& found) {
    if (!found) return "none";
    std::string out = found->rootIsObject ? "object" : "not an object";
    if (found->badEntry) out += ", bad entry";
    for (const ModelDocuments::Entry& e : found->entries) {
        out += "; " + std::to_string(e.document) + ":" + std::to_string(e.begin) + "-" + std::to_string(e.end);
        if (e.nameIsStructured) out += " structured name";
        // The type is written out because equal text can hide a difference: the parser reads -0 as
        // a signed integer that prints as 0, just as an unsigned zero does.
        if (e.name) out += " " + e.name->dump() + " of type " + std::to_string(static_cast<int>(e.name->type()));
    }
    return out;
}

// Number cases sit on both sides of the limits. A 1 with 320 zeros and the exponent -20 is 1e300
// and is read quickly; 0.001e309 is only 1e306 but is left to the parser; a 1 with 400 zeros is
// beyond a double and is refused. 2e-400 is no error, as it merely underflows.
TEST(ModelDocumentScanTest, TheQuickScanAgreesWithTheParser) {
    using namespace std::string_view_literals;
    // Passes the length explicitly, because a QByteArray built from a plain pointer ends at the
    // first NUL and would lose the part of the case that matters.
    const auto bytes = [](std::string_view text) { return QByteArray(text.data(), qsizetype(text.size())); };
    enum Outcome { Quick, Parser, Refused }; // who answers; Refused: the parser refuses the document
    const struct {
        QByteArray text;
        Outcome outcome;
    } cases[] = {
        {R"({"ModelList":[{"ModelName":"A"},{"v":1,"ModelName":"B","w":[{"ModelName":"C"}]}]})", Quick},
        {" \t\r\n{ \"ModelList\" :\n[ { \"ModelName\" : \"A\" } ,\t{ } ] }\r\n ", Quick},
        {R"({})", Quick},
        {R"({"ModelList":[]})", Quick},
        {R"({"Other":[{"ModelName":"O"}],"ModelList":{"ModelName":"S","ModelList":[{"ModelName":"in"}]}})", Quick},
        // Members named twice count with their last value; a text, number or null as ModelList
        // leaves no entry; a later list ends what an earlier one found, its bad entries too.
        {R"({"ModelList":[{"ModelName":"bad"},1],"ModelList":[{"ModelName":"old","ModelName":"D"}]})", Quick},
        {R"({"ModelList":[{"ModelName":"A"}],"ModelList":"none"})", Quick},
        {R"({"ModelList":[{"ModelName":"A"}],"ModelList":null,"Other":[1]})", Quick},
        {R"({"ModelList":[[{"ModelName":"A"}],{"ModelName":"B"},"x",true]})", Quick},
        {R"({"ModelList":[{"ModelName":"A","ModelName":{"x":1}},{"ModelName":[1],"ModelName":"B"}]})", Quick},
        {R"({"ModelList":[{"ModelName":true},{"ModelName":false},{"ModelName":null},{"k":{"ModelName":"no"}}]})",
         Quick},
        {R"({"a":[[[[{"ModelList":[]}]]]],"ModelList":[{"k":[[[{}]]],"ModelName":"Deep"}]})", Quick},
        // Escapes and UTF-8 (of the names, of the keys, of texts elsewhere).
        {R"({"ModelList":[{"ModelName":"a\"b\\c\/d\b\f\n\r\t"},{"ModelName":"x\u0000y"}]})", Quick},
        {R"({"ModelList":[{"ModelName":"\u00e9\u4e2D\uD83D\uDE00\uffff"}]})", Quick},
        {R"({"Model\u004cist":[{"Model\u004eame":"E"}],"x\"}":"{"})", Quick},
        {"{\"ModelList\":[{\"ModelName\":\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xed\x9f\xbf\xef\xbf\xbf"
         "\xf4\x8f\xbf\xbf\x7f\"}]}",
         Quick},
        // Numbers: the value the parser reads, of the type it reads.
        {R"({"ModelList":[{"ModelName":-0},{"ModelName":1e5},{"ModelName":1.5E-3},{"ModelName":0.0},)"
         R"({"ModelName":18446744073709551616},{"ModelName":-9223372036854775809},{"ModelName":7},)"
         R"({"ModelName":-12},{"ModelName":1E+2},{"ModelName":2e-400}],"v":[1e307,-9.9e306]})",
         Quick},
        {"{\"v\":1" + QByteArray(320, '0') + "e-20}", Quick},
        // The root need not be an object to be JSON.
        {R"([{"ModelList":[{"ModelName":"A"}]}])", Quick},
        {R"("text")", Quick},
        {"5", Quick},
        {"null", Quick},
        // The parser's own reading: a byte-order mark, a NUL byte as the end, numbers beyond the
        // quick scan's sure range.
        {"\xef\xbb\xbf{\"ModelList\":[{\"ModelName\":\"A\"}]}", Parser},
        {bytes("{\"ModelList\":[{\"ModelName\":\"A\"}]}\0junk"sv), Parser},
        {R"({"ModelList":[{"ModelName":0.001e309},{"ModelName":0e999}],"v":1.7e308})", Parser},
        // Not JSON.
        {"", Refused},
        {" \n", Refused},
        {"\xef\xbb{}", Refused},
        {"\xef\xbb\xbf", Refused},
        {R"({"ModelList":[]} x)", Refused},
        {R"({}{})", Refused},
        {R"({},)", Refused},
        {"{}\xc3\xa9", Refused},
        {R"({"ModelList":[{"ModelName":"A"},]})", Refused},
        {R"({"a":1,})", Refused},
        {R"({"ModelList":[)", Refused},
        {R"({"a")", Refused},
        {R"({"a":})", Refused},
        {R"({"a" 1})", Refused},
        {R"({1:2})", Refused},
        {R"({'a':1})", Refused},
        {R"({/*c*/})", Refused},
        {R"({"a":[1 2]})", Refused},
        {R"({"a":"open)", Refused},
        {R"({"a":"open\")", Refused},
        {R"({"v":01})", Refused},
        {R"({"v":1.})", Refused},
        {R"({"v":.5})", Refused},
        {R"({"v":-})", Refused},
        {R"({"v":+1})", Refused},
        {R"({"v":1e})", Refused},
        {R"({"v":1e+})", Refused},
        {R"({"v":0x10})", Refused},
        {R"({"v":1e400})", Refused},
        {R"({"v":-1e309})", Refused},
        {"{\"v\":1" + QByteArray(400, '0') + "}", Refused},
        {R"({"v":NaN})", Refused},
        {R"({"v":-Infinity})", Refused},
        {R"({"v":tru})", Refused},
        {R"({"v":True})", Refused},
        {R"({"v":nul})", Refused},
        {R"({"v":falsey})", Refused},
        {R"({"v":"\x"})", Refused},
        {R"({"v":"\u12"})", Refused},
        {R"({"v":"\u12G4"})", Refused},
        {R"({"v":"\ud800"})", Refused},
        {R"({"v":"\ud800x"})", Refused},
        {R"({"v":"\ud800\u0041"})", Refused},
        {R"({"v":"\ud800\n"})", Refused},
        {R"({"v":"\udc00"})", Refused},
        {R"({"v":"\uDBFF\uDBFF"})", Refused},
        {"{\"v\":\"a\tb\"}", Refused},
        {"{\"v\":\"a\nb\"}", Refused},
        {bytes("{\"v\":\"a\0b\"}"sv), Refused},
        {"{\"v\":\"\xff\"}", Refused},
        {"{\"v\":\"\x80\"}", Refused},
        {"{\"v\":\"\xc0\xaf\"}", Refused},
        {"{\"v\":\"\xc3\"}", Refused},
        {"{\"v\":\"\xe0\x80\x80\"}", Refused},
        {"{\"v\":\"\xed\xa0\x80\"}", Refused},
        {"{\"v\":\"\xe4\xb8\"}", Refused},
        {"{\"v\":\"\xf0\x8f\xbf\xbf\"}", Refused},
        {"{\"v\":\"\xf4\x90\x80\x80\"}", Refused},
        {"{\"v\":\"\xf5\x80\x80\x80\"}", Refused},
        {"{\"\xff\":1}", Refused},
    };
    for (const auto& c : cases) {
        const char* begin = c.text.constData();
        // The end is one past the last byte, so the empty text gives an empty range. The scans get
        // the length from it and not from a terminating NUL.
        const char* end = begin + c.text.size();
        std::string error;
        // The 4 is an arbitrary document number. Both scans must copy it into the entries they
        // find, where describe prints it.
        const auto parsed = model_scan::parserScan(begin, end, 4, error);
        const auto quick = model_scan::quickScan(begin, end, 4);
        // The two checks together fix the three outcomes: Quick means both scans answer, Parser
        // means only the parser does, and Refused means neither. A quick answer to a document the
        // parser refuses would let a bad file through.
        EXPECT_EQ(parsed.has_value(), c.outcome != Refused) << c.text.toStdString() << ": " << error;
        EXPECT_EQ(quick.has_value(), c.outcome == Quick) << c.text.toStdString();
        if (quick) {
            // An answer from the quick scan is used in place of the parser's, so entry bounds,
            // names and number types must all match, not just the number of entries.
            EXPECT_EQ(describe(quick), describe(parsed)) << c.text.toStdString();
        }
    }
}

} // namespace
