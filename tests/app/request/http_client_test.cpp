#include "app/request/http_client.h"
#include "app/request/promise.h"
#include "platform/engine/settings.h"
#include "tests/app/request/device_link_fixture.h"

#include <QNetworkProxyFactory>
#include <QThread>

using namespace molv;
using Json = nlohmann::ordered_json;
using Answer = test::FakeDeviceService::Answer;

namespace {

const QString kFailure = QStringLiteral("请求异常----------------------------------");
const QString kStart = QStringLiteral("*** tryRequest ***  meet exception,try time start");
const QString kEnd = QStringLiteral("*** tryRequest *** meet exception,try time end");
QString countLine(int n) {
    return QStringLiteral("*** tryRequest ***meet exception，try count:") + QString::number(n);
}

Json sampleRequest() {
    return Json{{"taskid", "123"},
                {"printerid", "h1"},
                {"funcname", "GetProcess"},
                {"params", Json::object()},
                {"custom", Json::object()}};
}

struct TransportTest : test::DeviceLinkTest {
    HttpResponse send() { return test::await(promise::tryRequest(sampleRequest())); }
    static void freshLog() {
        LogUtils::resetForTests();
        LogUtils::init();
        QFile::remove(LogUtils::logFilePath());
    }
    qsizetype linesStartingWith(const QString& prefix) const {
        qsizetype n = 0;
        for (const QString& l : logLines()) n += l.startsWith(prefix);
        return n;
    }
};

} // namespace

TEST_F(TransportTest, ServiceNotRunningGivesThreeSendsAndTwoRepeatLines) {
    service.stop();
    const HttpResponse r = send();
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.data.is_null());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith(kFailure));
    EXPECT_EQ(lines.mid(1, 4), (QStringList{kStart, countLine(0), lines[3], kEnd}));
    EXPECT_TRUE(lines[3].startsWith(kFailure));
    EXPECT_EQ(lines.mid(5, 2), (QStringList{kStart, countLine(1)}));
    EXPECT_TRUE(lines[7].startsWith(kFailure));
    EXPECT_EQ(lines[8], kEnd);
}

TEST_F(TransportTest, FirstSendFailsSecondSucceeds) {
    service.queue(test::FakeDeviceService::status(500));
    service.queue(test::FakeDeviceService::json(Json{{"code", 0}, {"msg", "fine"}}));
    const HttpResponse r = send();
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.data["msg"], "fine");
    EXPECT_EQ(service.count(), 2);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(kFailure + QStringLiteral("HTTP status 500")));
    EXPECT_EQ(lines[1], kStart);
    EXPECT_EQ(lines[2], countLine(0));
    EXPECT_EQ(lines[3], QStringLiteral("HttpResponse.success: {\"code\":0,\"msg\":\"fine\"}"));
    EXPECT_EQ(lines[4], kEnd);
}

// Every kind of failed exchange is repeated at once, twice at most, and gives result false.
TEST_F(TransportTest, FailedExchangesAreSentThreeTimes) {
    struct Case {
        const char* name;
        Answer answer;
        const char* failure;
    };
    const std::vector<Case> cases{
        {"401", Answer{401, "{\"code\":0}"}, "HTTP status 401"},
        {"500", Answer{500, "{\"code\":0}"}, "HTTP status 500"},
        {"redirect", Answer{302, "", 0, false, "/moved"}, "HTTP status 302"},
        {"cut after headers", Answer{200, "{\"code\":0,\"data\":\"00\"}", 0, true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeDeviceService fake;
        fake.setDefault(c.answer);
        freshLog();

        const HttpResponse r = send();
        EXPECT_FALSE(r.result);
        EXPECT_TRUE(r.data.is_null());
        EXPECT_EQ(fake.count(), 3);
        EXPECT_EQ(fake.count("/moved"), 0); // redirects are never followed
        EXPECT_EQ(linesStartingWith(kFailure + QLatin1String(c.failure)), 3);
        EXPECT_EQ(linesStartingWith(kStart), 2);
        EXPECT_FALSE(logText().contains(QStringLiteral("secret")));
    }
}

// A whole 2xx reply that is not JSON: the service ran the operation, so it is not sent again; the
// caller gets a failed result without data, and the log says why, without the body.
TEST_F(TransportTest, AWholeReplyThatIsNotJsonFailsOnceAndIsNotSentAgain) {
    for (const char* body : {"<html>secret</html>", "", "{\"code\":0,"}) {
        SCOPED_TRACE(body);
        test::FakeDeviceService fake;
        fake.setDefault(Answer{200, body});
        freshLog();

        const HttpResponse r = send();
        EXPECT_FALSE(r.result);
        EXPECT_TRUE(r.data.is_null());
        EXPECT_EQ(fake.count(), 1);
        EXPECT_EQ(logLines(), QStringList{kFailure + QStringLiteral("the reply body is not JSON")});
        EXPECT_FALSE(logText().contains(QStringLiteral("secret")));
    }
}

TEST_F(TransportTest, ReplyWithNonZeroCodeIsPassedOnOnce) {
    service.setDefault(test::FakeDeviceService::json(Json{{"code", 601}, {"msg", "bad"}, {"data", "41"}}));
    const HttpResponse r = send();
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.data, (Json{{"code", 601}, {"msg", "bad"}, {"data", "41"}}));
    EXPECT_EQ(service.count(), 1);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral(
                              "HttpResponse.success: {\"code\":601,\"msg\":\"bad\",\"data\":\"<hidden>\"}")});
}

// A JSON body that is not an object is a reply (the operations read it by key); its text is masked.
TEST_F(TransportTest, JsonThatIsNoObjectIsAReplyWithItsTextMasked) {
    service.setDefault(Answer{200, "\"S3cret\""});
    const HttpResponse r = send();
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.data, Json("S3cret"));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("HttpResponse.success: <hidden>")});
}

TEST_F(TransportTest, ReceiveTimeOutComesFromTheSettingsAndIsRepeated) {
    setTimeouts(150);
    service.setDefault(Answer{200, "{\"code\":0}", 5000});
    const HttpResponse r = send();
    EXPECT_FALSE(r.result);
    EXPECT_EQ(service.count(), 3);
    EXPECT_EQ(linesStartingWith(kFailure + QStringLiteral("receive time-out after 150 ms")), 3);
}

TEST_F(TransportTest, AReplyPastTheSizeLimitOfTheSettingsFailsEachTime) {
    Settings::instance().setSizeLimit(QStringLiteral("deviceService.reply"), 64);
    service.setDefault(test::FakeDeviceService::json(Json{{"code", 0}, {"msg", std::string(100, 'x')}}));
    const HttpResponse r = send();
    EXPECT_FALSE(r.result);
    EXPECT_EQ(linesStartingWith(kFailure + QStringLiteral("the reply is larger than the limit of 64 bytes")), 3);
}

TEST_F(TransportTest, PostsTheObjectAsJsonInItsKeyOrder) {
    send();
    EXPECT_EQ(service.lastBody(),
              R"({"taskid":"123","printerid":"h1","funcname":"GetProcess","params":{},"custom":{}})");
    EXPECT_EQ(service.lastContentType(), "application/json; charset=utf-8");
}

// A user's proxy setting must not divert loopback traffic.
TEST_F(TransportTest, IgnoresTheUsersProxy) {
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("HTTP_PROXY", "http://127.0.0.1:9");
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const HttpResponse r = send();
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    EXPECT_TRUE(r.result);
    EXPECT_EQ(service.count(), 1);
}

namespace {
class ClientThread : public QThread {
public:
    void run() override {
        try {
            HttpClient::instance();
        } catch (const std::logic_error&) {
            refusedWithoutOwner = true;
        }
        HttpClientOwner owner;
        client = &HttpClient::instance();
        ownerGivesIt = &owner.client() == client;
        response = test::await(owner.client().request(sampleRequest()));
    }
    bool refusedWithoutOwner = false;
    bool ownerGivesIt = false;
    HttpClient* client = nullptr;
    HttpResponse response;
};
} // namespace

TEST_F(TransportTest, AWorkerThreadUsesItsOwnClientThroughAnOwner) {
    ClientThread worker;
    worker.start();
    worker.wait();
    EXPECT_TRUE(worker.refusedWithoutOwner);
    EXPECT_TRUE(worker.ownerGivesIt);
    EXPECT_NE(worker.client, &HttpClient::instance());
    EXPECT_TRUE(worker.response.result);
}
