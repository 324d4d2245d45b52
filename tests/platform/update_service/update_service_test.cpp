/*
 * Drives the update service simulator over real HTTP on loopback, checking what a client would
 * see. The fixture fills a simulator with two documents, an installer and a release, starts it,
 * and then sends requests through short-lived clients. Faults are set on the running simulator,
 * either directly or through its control endpoint, and the next reply shows their effect. Tests
 * that need an empty, stopped or folder-fed simulator build their own instead of using the
 * fixture. The port is read only after start() has succeeded.
 */
#include "platform/update_service/update_service.h"
#include "tests/support/listen_backlog.h"

#include <httplib.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace molv::sim;
using Json = nlohmann::ordered_json;

namespace {

const std::string listBody = R"({"qj_name":""})";
const std::string appBody =
    R"({"language":"en_US","app_type":"1","app_package_name":"MolvLink_Windows","version":"1.0.0"})";

// The false switches exceptions off, so malformed text comes back as a discarded value that tests
// can check with is_discarded().
Json parse(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

// Decodes strictly: nullopt when the text is not Base64.
std::optional<std::string> fromBase64(const std::string& text) {
    // Qt's default decoding skips characters outside the alphabet, which would let a damaged
    // document pass. The abort option makes such input an error, and the result then converts to
    // false.
    const auto result =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return result.decoded.toStdString();
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before a simulator reads it. Binary mode keeps line endings unchanged.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class UpdateServiceTest : public ::testing::Test {
protected:
    // Content is in place before start(), so the first request already finds it. If the assertion
    // fails here, GoogleTest skips the test body, and no test runs against a port that was not
    // opened.
    void SetUp() override {
        // P1 lists one model and P2 none, yet both carry the ModelList key that the list test
        // looks for after decoding.
        sim.addDocument("P1", UpdateService::toDocument({{"ModelList", Json::array({{{"ModelName", "P1"}}})}}));
        sim.addDocument("P2", UpdateService::toDocument({{"ModelList", Json::array()}}));
        sim.setInstaller(installer);
        sim.setRelease("V2.0.1", "faster printing");
        ASSERT_TRUE(sim.start());
    }

    // A new client for each call means no connection or setting carries over between requests. The
    // ten second read limit turns a reply that hangs into a failed result rather than a stuck
    // test.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", sim.port());
        c.set_read_timeout(10, 0);
        return c;
    }

    // The document name matters only for Endpoint::Document. The result is empty when the transfer
    // itself fails, while an HTTP error such as 500 still counts as a reply, so callers test the
    // result first and the status second.
    httplib::Result request(Endpoint endpoint, const std::string& document = "P1") {
        auto c = client();
        switch (endpoint) {
        case Endpoint::List:
            return c.Post(UpdateService::listPath, {{"language", "en_US"}}, listBody, "application/json");
        case Endpoint::Document: return c.Get("/configs/" + document + ".dll");
        case Endpoint::AppDownload: return c.Post(UpdateService::appDownloadPath, appBody, "application/json");
        case Endpoint::Installer: return c.Get(UpdateService::installerPath);
        }
        // Reached only by a value that has no case above; it also gives every path a return value.
        return c.Get("/");
    }

    // The explicit length is needed because the text holds a NUL: 4 leading bytes, 9 for
    // "installer", 1 space and 5 for "bytes" make 19. Without it the string would end after "MZ",
    // and the tests could not show that binary content arrives whole.
    const std::string installer = std::string("MZ\0\x01installer bytes", 19);
    // Each test gets its own simulator, so faults, documents and recorded requests do not leak
    // into the next one. The fixture has no explicit stop, so the server's life ends with this
    // member.
    UpdateService sim;
};

TEST_F(UpdateServiceTest, ListNamesEveryDocumentWithAnAddressThatServesIt) {
    // This entry has a link but no document behind it. The address must appear in the list exactly
    // as given, after the two documents.
    sim.addListEntry("FOREIGN", "ftp://example.invalid/x.dll");
    const auto reply = request(Endpoint::List);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    const Json body = parse(reply->body);
    const Json& list = body["data"]["list"];
    ASSERT_EQ(list.size(), 3u);
    // ordered_json keeps keys in the order received, so comparing the dumped text checks the key
    // order as well as the values.
    EXPECT_EQ(list[0].dump(), R"({"qj_name":"P1","dll_url":")" + sim.documentUrl("P1") + R"("})");
    EXPECT_EQ(list[1]["qj_name"], "P2");
    EXPECT_EQ(list[2].dump(), R"({"qj_name":"FOREIGN","dll_url":"ftp://example.invalid/x.dll"})");

    for (const char* name : {"P1", "P2"}) {
        const std::string url = list[name == std::string("P1") ? 0 : 1]["dll_url"];
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // address begins with the base URL. The next line cuts that prefix off, since the client
        // takes a path.
        ASSERT_EQ(url.rfind(sim.baseUrl(), 0), 0u) << url;
        const auto doc = client().Get(url.substr(sim.baseUrl().size()));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->status, 200);
        const auto text = fromBase64(doc->body);
        ASSERT_TRUE(text);
        EXPECT_TRUE(parse(*text).contains("ModelList"));
    }
    EXPECT_EQ(request(Endpoint::Document, "MISSING")->status, 404);
}

TEST_F(UpdateServiceTest, ListensWithABacklogThatHoldsManyClientsAtOnce) {
    // Connections beyond the backlog can be refused or delayed while the server is busy accepting,
    // so the queue must hold at least 1000.
    EXPECT_GE(molv::test::listenBacklog(sim.port()), 1000);
}

TEST_F(UpdateServiceTest, ListRefusesABodyThatIsNoJsonObject) {
    // The body is form text, which does not parse as JSON, and the reply must be 400 rather than
    // an ordinary list.
    EXPECT_EQ(client().Post(UpdateService::listPath, "qj_name=", "text/plain")->status, 400);
}

TEST_F(UpdateServiceTest, NamesThatAreNoPathSegmentStillReachTheirDocument) {
    // The fixture's P1 and P2 have to go, or the count of 5 below would be 7.
    sim.clearDocuments();
    // The names cover a climb out of the folder, an inner slash, a space, non-ASCII letters and a
    // device name reserved on Windows. The document is plain text here, which shows that
    // addDocument serves its bytes as given and does not encode them.
    for (const std::string name : {"../up", "a/b", "sp ace", "ünï", "con"}) sim.addDocument(name, "doc of " + name);
    const Json list = parse(request(Endpoint::List)->body)["data"]["list"];
    ASSERT_EQ(list.size(), 5u);
    for (const auto& entry : list) {
        const std::string name = entry["qj_name"];
        const std::string url = entry["dll_url"];
        const std::string path = url.substr(sim.baseUrl().size());
        // The search starts at index 1 to skip the leading slash. The next slash must then be at
        // index 8, the length of "/configs".
        EXPECT_EQ(path.find('/', 1), std::string("/configs").size()) << path; // one segment below /configs
        const auto doc = client().Get(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->body, "doc of " + name);
    }
}

// The files are written in reverse order of name, so the order of the list cannot come from the
// order of creation. The text file and the directory ending in .dll must both be left out.
TEST(UpdateServiceFolder, ServesTheDllFilesOfAFolderInOrderOfName) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    writeFile(root / "ZX-2.dll", "zx");
    writeFile(root / "AB-1.dll", "ab");
    writeFile(root / "notes.txt", "not a document");
    std::filesystem::create_directory(root / "folder.dll");

    UpdateService sim;
    EXPECT_EQ(sim.loadConfigs(root.string()), 2);
    // A missing folder gives -1, not 0, and leaves the two documents loaded before it in place, as
    // the list below confirms.
    EXPECT_EQ(sim.loadConfigs((root / "missing").string()), -1);
    ASSERT_TRUE(sim.start());
    httplib::Client c("127.0.0.1", sim.port());
    const Json list = parse(c.Post(UpdateService::listPath, listBody, "application/json")->body)["data"]["list"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["qj_name"], "AB-1");
    EXPECT_EQ(list[1]["qj_name"], "ZX-2");
    EXPECT_EQ(c.Get("/configs/ZX-2.dll")->body, "zx");
}

TEST(UpdateServiceDocument, IsBase64OfTheUtf8JsonText) {
    // The JSON is written without spaces: {"ModelList":[]} is 16 bytes, which Base64 turns into 24
    // characters ending in two padding signs.
    EXPECT_EQ(UpdateService::toDocument({{"ModelList", Json::array()}}), "eyJNb2RlbExpc3QiOltdfQ==");
    // The three padding cases: "\"a\"" "\"ab\"" "\"abc\"" are 3, 4 and 5 bytes long.
    EXPECT_EQ(UpdateService::toDocument("a"), "ImEi");
    // Four bytes are one full group of three plus one byte, so the last group has two characters
    // and two padding signs. Five bytes leave two over and need only one sign, as the next line
    // shows.
    EXPECT_EQ(UpdateService::toDocument("ab"), "ImFiIg==");
    EXPECT_EQ(UpdateService::toDocument("abc"), "ImFiYyI=");
    EXPECT_EQ(fromBase64(UpdateService::toDocument({{"n", "机型"}})), R"({"n":"机型"})");
}

TEST_F(UpdateServiceTest, AppDownloadNamesTheReleaseAndItsInstaller) {
    const auto reply = request(Endpoint::AppDownload);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(parse(reply->body).dump(), R"({"data":{"version":"V2.0.1","describe":"faster printing","file_url":")" +
                                             sim.installerUrl() + R"("}})");
    // The path is taken from the announced address rather than from installerPath, so this proves
    // that the link in the reply really leads to the installer.
    const auto file = client().Get(sim.installerUrl().substr(sim.baseUrl().size()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, installer);

    // A package name other than the one in appBody is not an error: the reply has the data key
    // with null. The "[1]" below is valid JSON but not an object, and that is refused with 400.
    const auto other =
        client().Post(UpdateService::appDownloadPath, R"({"app_package_name":"Other"})", "application/json");
    EXPECT_EQ(parse(other->body).dump(), R"({"data":null})");
    EXPECT_EQ(client().Post(UpdateService::appDownloadPath, "[1]", "application/json")->status, 400);
}

// With no installer set the path answers 404, and loading from a path that does not exist reports
// false.
TEST(UpdateServiceInstaller, IsNotFoundUntilOneIsGiven) {
    UpdateService sim;
    ASSERT_TRUE(sim.start());
    httplib::Client c("127.0.0.1", sim.port());
    EXPECT_EQ(c.Get(UpdateService::installerPath)->status, 404);
    EXPECT_FALSE(sim.loadInstaller("/nonexistent/QLV_install.exe"));
}

// What a client sees of each fault: status, and whether the body is the normal one, none or damaged.
TEST_F(UpdateServiceTest, EachFaultChangesTheReplyAsItSays) {
    // The kinds differ in how strictly they are checked. Error asks only that the body differs
    // from the normal one, NotJson that it does not parse, NotADocument that it decodes as Base64
    // but is not JSON inside, and Cut that no complete reply arrives.
    enum class Body { Normal, Empty, Error, NotJson, EmptyList, Damaged, NotADocument, Cut };
    struct Case {
        Endpoint endpoint;
        UpdateFault fault;
        int status;
        Body body;
    };
    // A status of 0 marks the truncated rows and is not compared, because the loop leaves such a
    // row before the status check.
    const Case cases[] = {
        {Endpoint::List, UpdateFault::serverError(), 500, Body::Error},
        {Endpoint::List, UpdateFault::otherSuccess(204), 204, Body::Empty},
        {Endpoint::List, UpdateFault::otherSuccess(201), 201, Body::Normal},
        {Endpoint::List, UpdateFault::badJson(), 200, Body::NotJson},
        {Endpoint::List, UpdateFault::emptyList(), 200, Body::EmptyList},
        {Endpoint::List, UpdateFault::truncated(), 0, Body::Cut},
        {Endpoint::Document, UpdateFault::serverError(), 500, Body::Error},
        {Endpoint::Document, UpdateFault::otherSuccess(206), 206, Body::Normal},
        {Endpoint::Document, UpdateFault::badJson(), 200, Body::NotADocument},
        {Endpoint::Document, UpdateFault::corrupt(), 200, Body::Damaged},
        {Endpoint::Document, UpdateFault::truncated(), 0, Body::Cut},
        {Endpoint::AppDownload, UpdateFault::serverError(), 500, Body::Error},
        {Endpoint::AppDownload, UpdateFault::otherSuccess(204), 204, Body::Empty},
        {Endpoint::AppDownload, UpdateFault::badJson(), 200, Body::NotJson},
        {Endpoint::AppDownload, UpdateFault::truncated(), 0, Body::Cut},
        {Endpoint::Installer, UpdateFault::serverError(), 500, Body::Error},
        {Endpoint::Installer, UpdateFault::otherSuccess(201), 201, Body::Normal},
        {Endpoint::Installer, UpdateFault::corrupt(), 200, Body::Damaged},
        {Endpoint::Installer, UpdateFault::truncated(), 0, Body::Cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "endpoint " << int(c.endpoint) << " kind " << int(c.fault.kind));
        // The normal body is fetched before the fault is set, so each row compares against what
        // this endpoint really serves.
        const std::string normal = request(c.endpoint)->body;
        ASSERT_TRUE(sim.setFault(c.endpoint, c.fault));
        const auto reply = request(c.endpoint);
        // Cleared straight after the reply, before any check can leave the iteration. These faults
        // carry no count, so one left behind would also spoil the next row's normal body.
        sim.clearFaults();
        if (c.body == Body::Cut) {
            // The announced length is never delivered: the client sees a broken transfer.
            EXPECT_FALSE(reply);
            continue;
        }
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        switch (c.body) {
        case Body::Normal: EXPECT_EQ(reply->body, normal); break;
        case Body::Empty: EXPECT_EQ(reply->body, ""); break;
        case Body::Error: EXPECT_NE(reply->body, normal); break;
        case Body::NotJson: EXPECT_TRUE(parse(reply->body).is_discarded()) << reply->body; break;
        case Body::EmptyList: EXPECT_EQ(reply->body, R"({"data":{"list":[]}})"); break;
        case Body::Damaged:
            // The length stays the same, so a client that checks only the size would accept this
            // body; the content has to give the damage away.
            EXPECT_EQ(reply->body.size(), normal.size());
            EXPECT_NE(reply->body, normal);
            // A damaged document must fail strict Base64 decoding. The installer is raw bytes with
            // no encoding to break, so for it the comparison above is the whole check.
            if (c.endpoint == Endpoint::Document) {
                EXPECT_FALSE(fromBase64(reply->body));
            }
            break;
        case Body::NotADocument: {
            const auto text = fromBase64(reply->body);
            ASSERT_TRUE(text);
            EXPECT_TRUE(parse(*text).is_discarded());
            break;
        }
        case Body::Cut: break;
        }
        EXPECT_EQ(request(c.endpoint)->body, normal); // cleared: normal again
    }
}

// The installer without a size or under a compression header, and update replies that lack a part.
TEST_F(UpdateServiceTest, InstallerAndReleaseFaultsKeepTheRestOfTheReply) {
    // Without a Content-Length the client cannot know the size in advance, yet it must still
    // receive the whole body.
    ASSERT_TRUE(sim.setFault(Endpoint::Installer, UpdateFault::noSize()));
    auto unsized = request(Endpoint::Installer);
    ASSERT_TRUE(unsized);
    EXPECT_EQ(unsized->body, installer);
    EXPECT_FALSE(unsized->has_header("Content-Length"));
    // Set over the previous fault without clearing it; the new one takes effect on the next
    // request.
    ASSERT_TRUE(sim.setFault(Endpoint::Installer, UpdateFault::gzip()));
    auto raw = client();
    raw.set_decompress(false); // the body is not really compressed
    auto packed = raw.Get(UpdateService::installerPath);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");

    struct Case {
        UpdateFault fault;
        std::string expected;
    };
    const std::string url = sim.installerUrl();
    // Each fault drops one part and leaves the others in their usual order, so the exact text
    // would also reveal a null left in place of a missing key.
    const Case cases[] = {
        {UpdateFault::noData(), R"({})"},
        {UpdateFault::noVersion(), R"({"data":{"describe":"faster printing","file_url":")" + url + R"("}})"},
        {UpdateFault::noFileUrl(), R"({"data":{"version":"V2.0.1","describe":"faster printing"}})"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sim.setFault(Endpoint::AppDownload, c.fault));
        EXPECT_EQ(parse(request(Endpoint::AppDownload)->body).dump(), c.expected);
    }
    // The last row's noFileUrl is still in force and would remove the very field that the next
    // check reads.
    sim.clearFaults();
    sim.setReleaseFileUrl("ftp://127.0.0.1/QLV_install.exe");
    EXPECT_EQ(parse(request(Endpoint::AppDownload)->body)["data"]["file_url"], "ftp://127.0.0.1/QLV_install.exe");
    // Some faults belong to one endpoint. A missing size applies to the installer and missing data
    // to the release reply, so swapping them is refused.
    EXPECT_FALSE(sim.setFault(Endpoint::AppDownload, UpdateFault::noSize()));
    EXPECT_FALSE(sim.setFault(Endpoint::Installer, UpdateFault::noData()));
}

TEST_F(UpdateServiceTest, ADelayOutlastsAShortClientWaitAndThenAnswersNormally) {
    ASSERT_TRUE(sim.setFault(Endpoint::List, UpdateFault::delay(60000)));
    auto impatient = client();
    // The arguments are seconds and microseconds: 100 * 1000 microseconds are 100 ms, far less
    // than the 60000 ms delay, so the client gives up first.
    impatient.set_read_timeout(0, 100 * 1000);
    EXPECT_FALSE(impatient.Post(UpdateService::listPath, listBody, "application/json"));

    // Replacing the fault affects new requests at once, even though the first request is still
    // being held by the old delay.
    ASSERT_TRUE(sim.setFault(Endpoint::List, UpdateFault::delay(1)));
    const auto reply = request(Endpoint::List);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(parse(reply->body)["data"]["list"].size(), 2u);
    // The first request still waits out its minute: stopping must not wait for it (TearDown).
}

TEST_F(UpdateServiceTest, AFaultThatCountsRequestsFailsThatOftenThenSucceeds) {
    // once() limits the fault to a single request, so the second one succeeds without a call to
    // clearFaults(). count(2) below works the same way for two requests.
    ASSERT_TRUE(sim.setFault(Endpoint::List, UpdateFault::serverError().once()));
    EXPECT_EQ(request(Endpoint::List)->status, 500);
    EXPECT_EQ(request(Endpoint::List)->status, 200);

    ASSERT_TRUE(sim.setFault(Endpoint::Installer, UpdateFault::otherSuccess(204).count(2)));
    EXPECT_EQ(request(Endpoint::Installer)->status, 204);
    EXPECT_EQ(request(Endpoint::Installer)->status, 204);
    EXPECT_EQ(request(Endpoint::Installer)->status, 200);
}

TEST_F(UpdateServiceTest, AFaultOnOneDocumentLeavesTheOthersAndWinsOverTheGeneralOne) {
    ASSERT_TRUE(sim.setFault(Endpoint::Document, UpdateFault::serverError().once(), "P1"));
    // The request for P2 must not use up the single failure reserved for P1, which the next line
    // still expects.
    EXPECT_EQ(request(Endpoint::Document, "P2")->status, 200);
    EXPECT_EQ(request(Endpoint::Document, "P1")->status, 500);
    EXPECT_EQ(request(Endpoint::Document, "P1")->status, 200);

    ASSERT_TRUE(sim.setFault(Endpoint::Document, UpdateFault::otherSuccess(204)));
    // With both faults set, P2 gets its own 500 while P1 falls back to the general 204. Removing
    // P2's fault below uncovers the general one instead of restoring 200.
    ASSERT_TRUE(sim.setFault(Endpoint::Document, UpdateFault::serverError(), "P2"));
    EXPECT_EQ(request(Endpoint::Document, "P1")->status, 204);
    EXPECT_EQ(request(Endpoint::Document, "P2")->status, 500);
    ASSERT_TRUE(sim.setFault(Endpoint::Document, UpdateFault{}, "P2")); // none: removes that one
    EXPECT_EQ(request(Endpoint::Document, "P2")->status, 204);
}

// setFault reports a refusal by returning false, and it can be called before the simulator is
// started.
TEST(UpdateServiceFaults, ThoseThatMakeNoSenseOnAnEndpointAreRefused) {
    UpdateService sim;
    EXPECT_FALSE(sim.setFault(Endpoint::Document, UpdateFault::emptyList()));
    EXPECT_FALSE(sim.setFault(Endpoint::List, UpdateFault::corrupt()));
    EXPECT_FALSE(sim.setFault(Endpoint::Installer, UpdateFault::badJson()));
    // 200 is the normal status and 302 is a redirect, so neither counts as another success;
    // elsewhere 201, 204 and 206 are accepted.
    EXPECT_FALSE(sim.setFault(Endpoint::List, UpdateFault::otherSuccess(200)));
    EXPECT_FALSE(sim.setFault(Endpoint::List, UpdateFault::otherSuccess(302)));
    EXPECT_FALSE(sim.setFault(Endpoint::List, UpdateFault::delay(-1)));
    // A negative delay, a count of zero and a document name on an endpoint other than Document are
    // each refused.
    EXPECT_FALSE(sim.setFault(Endpoint::List, UpdateFault::serverError().count(0)));
    EXPECT_FALSE(sim.setFault(Endpoint::List, UpdateFault::serverError(), "P1"));
    EXPECT_TRUE(sim.setFault(Endpoint::Installer, UpdateFault::corrupt()));
}

TEST_F(UpdateServiceTest, TheControlEndpointSetsAndResetsFaults) {
    auto c = client();
    // Sends one control request and returns just its status: 200 when the fault was accepted, 400
    // when it was refused.
    const auto control = [&](const std::string& body) {
        return c.Post(UpdateService::faultPath, body, "application/json")->status;
    };
    // The JSON form of otherSuccess(201).once(): one request gets 201 and the next is back to 200.
    EXPECT_EQ(control(R"({"endpoint":"list","kind":"other_success","status":201,"times":1})"), 200);
    EXPECT_EQ(request(Endpoint::List)->status, 201);
    EXPECT_EQ(request(Endpoint::List)->status, 200);

    // Faults on different endpoints stand side by side. P2 is damaged and the release reply is
    // delayed by 1 ms, while P1 stays untouched.
    EXPECT_EQ(control(R"({"endpoint":"document","document":"P2","kind":"corrupt"})"), 200);
    EXPECT_EQ(control(R"({"endpoint":"appDownload","kind":"delay","delay_ms":1})"), 200);
    EXPECT_EQ(request(Endpoint::Document, "P1")->status, 200);
    EXPECT_FALSE(fromBase64(request(Endpoint::Document, "P2")->body));
    EXPECT_EQ(request(Endpoint::AppDownload)->status, 200);

    // Covers text that is not JSON, an unknown endpoint or kind, combinations that setFault
    // refuses as well, and a status given as a string instead of a number.
    for (const char* bad :
         {"not json", R"({"endpoint":"elsewhere","kind":"server_error"})", R"({"endpoint":"list","kind":"explode"})",
          R"({"endpoint":"list","document":"P1","kind":"server_error"})",
          R"({"endpoint":"installer","kind":"empty_list"})", R"({"endpoint":"list","kind":"server_error","times":0})",
          R"({"endpoint":"list","kind":"other_success","status":"201"})"})
        EXPECT_EQ(control(bad), 400) << bad;

    // P2's damage has no count and would last; that it decodes again afterwards shows that the
    // reset removed it.
    EXPECT_EQ(c.Post(UpdateService::resetPath, "", "application/json")->status, 200);
    EXPECT_TRUE(fromBase64(request(Endpoint::Document, "P2")->body));
}

TEST_F(UpdateServiceTest, RecordsWhatClientsSentButNotTheControlRequests) {
    auto c = client();
    ASSERT_TRUE(c.Post(UpdateService::listPath, {{"language", "zh_CN"}}, listBody, "application/json"));
    // This request must not be recorded, which is why four requests are sent but three are
    // expected.
    ASSERT_TRUE(c.Post(UpdateService::faultPath, R"({"endpoint":"list","kind":"none"})", "application/json"));
    ASSERT_TRUE(c.Get("/configs/P2.dll?x=1"));
    // A path that the simulator does not serve is still recorded. The assertion needs only some
    // reply, whatever its status.
    ASSERT_TRUE(c.Get("/somewhere/else"));

    const auto all = sim.requests();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].method, "POST");
    EXPECT_EQ(all[0].path, UpdateService::listPath);
    EXPECT_EQ(all[0].body, listBody);
    EXPECT_EQ(all[0].header("language"), "zh_CN");
    // The lookup uses lower case although clients usually send Content-Type, so header names have
    // to match regardless of case.
    EXPECT_EQ(all[0].header("content-type"), "application/json");
    // httplib can add the peer's address to a request as if it were a header. The client did not
    // send it, so it must not show up in the record.
    EXPECT_EQ(all[0].headers.count("remote_addr"), 0u);
    EXPECT_EQ(all[1].method, "GET");
    EXPECT_EQ(all[1].path, "/configs/P2.dll");
    EXPECT_EQ(all[2].path, "/somewhere/else");

    // The recorded path leaves out the query, so filtering by the bare path finds the request sent
    // with "?x=1".
    EXPECT_EQ(sim.requests("/configs/P2.dll").size(), 1u);
    sim.clearRequests();
    EXPECT_TRUE(sim.requests().empty());
}

TEST(UpdateServiceLifetime, StoppingCutsAWaitingDelayShort) {
    UpdateService sim;
    ASSERT_TRUE(sim.setFault(Endpoint::List, UpdateFault::delay(600000)));
    ASSERT_TRUE(sim.start());
    // The client waits 600 s, as long as the 600000 ms delay, so it does not give up early. The
    // main thread goes on once the request is recorded, which happens before the delay ends;
    // stopping earlier could miss the waiting request and prove nothing.
    std::thread waiting([port = sim.port()] {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(600, 0);
        c.Post(UpdateService::listPath, listBody, "application/json");
    });
    while (sim.requests().empty()) std::this_thread::yield();
    sim.stop(); // would take ten minutes if the delay were not cut short
    // A std::thread that is still joinable when destroyed ends the program, so the client has to
    // be joined after stop() releases it.
    waiting.join();
}

TEST(UpdateServiceLifetime, ListensOnLoopbackOnly) {
    UpdateService sim;
    EXPECT_FALSE(sim.start("0.0.0.0"));
    struct Case {
        const char* host;
        bool loopback;
    };
    for (const auto& c : {Case{"127.0.0.1", true}, Case{"127.1.2.3", true}, Case{"localhost", true}, Case{"::1", true},
                          Case{"0.0.0.0", false}, Case{"10.0.0.1", false}, Case{"127.0.0", false},
                          Case{"127.0.0.256", false}, Case{"127.0.0.1.5", false}, Case{"", false},
                          Case{"127.0.0.1 ", false}, Case{"example.com", false}, Case{"::", false}})
        EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
}

} // namespace
