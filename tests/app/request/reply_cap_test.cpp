// The size limit of a reply read whole into memory, through the real clients against the
// update-service stand-in: what a reply that never ends holds however busy the UI thread is, and a
// limit far beyond any reply.
#include "app/request/http_get_config.h"
#include "app/request/reply_cap.h"

#include "app/tool/log_utils.h"
#include "platform/engine/settings.h"
#include "platform/update_service/update_service.h"
#include "tests/support/test_env.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t), void (*)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void*);
}
#endif

using namespace molv;
using namespace molv::http_getConfig;
using sim::Endpoint;
using sim::UpdateFault;
using sim::UpdateService;

namespace {

// The most heap that all threads together held at once beyond what they held when `start` was
// called, counted at every allocation and release (the process's resident size would count
// AddressSanitizer's quarantine of released memory too).
class HeapPeak {
public:
    static bool available() {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }
    static void start() {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &released) != 0;
        (void)installed;
#endif
        live_ = 0;
        peak_ = 0;
        counting_ = true;
    }
    static qint64 stop() {
        counting_ = false;
        return peak_;
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static void allocated(const volatile void*, size_t size) {
        if (!counting_) return;
        const qint64 now = live_ += qint64(size);
        qint64 seen = peak_;
        while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
        }
    }
    static void released(const volatile void* ptr) {
        if (counting_) live_ -= qint64(__sanitizer_get_allocated_size(const_cast<const void*>(ptr)));
    }
#endif
    static inline std::atomic<bool> counting_{false};
    static inline std::atomic<qint64> live_{0};
    static inline std::atomic<qint64> peak_{0};
};

struct ReplyCapTest : ::testing::Test {
    test::ProgramDir dir;
    UpdateService service;

    ReplyCapTest() {
        LogUtils::init();
        EXPECT_TRUE(service.start());
        auto& s = Settings::instance();
        s.setUpdateServiceBase(QString::fromStdString(service.baseUrl()));
        // A loaded machine may leave long pauses between the bytes: only the size may end a reply.
        for (const char* name : {kListSendTimeout, kListReceiveTimeout, kListWholeTimeout, kDocumentConnectTimeout,
                                 kDocumentReceiveTimeout, kDocumentWholeTimeout})
            s.setTimeoutMs(QLatin1String(name), 60000);
        s.setTimeoutMs(QLatin1String(kRetryPause), 1);
        service.addDocument("KL-420",
                            UpdateService::toDocument({{"ModelList", Json::array({{{"ModelName", "KL-420"}}})}}));
    }
    ~ReplyCapTest() override {
        service.stop();
        LogUtils::resetForTests();
    }
};

// A list or a document that never ends, on a fresh connection and on one kept alive from the
// exchange before, while the UI thread is held for a long time again and again (as a loaded
// machine holds it): the console never holds much more than the limit, at the production limits.
TEST_F(ReplyCapTest, AnEndlessReplyHoldsLittleMoreThanItsLimitHoweverBusyTheUiThreadIs) {
    if (!HeapPeak::available()) GTEST_SKIP() << "counts the heap through AddressSanitizer";
    struct Case {
        const char* name;
        Endpoint endpoint;
        bool keptAlive; // a good exchange with the service first
        qint64 limit;
    };
    const std::vector<Case> cases{
        {"list", Endpoint::List, false, kDefaultListMaxBytes},
        {"list on a kept-alive connection", Endpoint::List, true, kDefaultListMaxBytes},
        {"document", Endpoint::Document, false, kDefaultDocumentMaxBytes},
        {"document on a kept-alive connection", Endpoint::Document, true, kDefaultDocumentMaxBytes},
    };
    // What the test itself, the stand-in's threads and the network layer's own parts take, far less
    // than what an endless reply brings while the UI thread is held.
    constexpr qint64 kSlack = qint64{6} * 1024 * 1024;
    const Json document = Json{{"qj_name", "KL-420"}, {"dll_url", service.documentUrl("KL-420")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearFaults();
        if (c.keptAlive) {
            ASSERT_EQ(test::await(readAllConfigFormWeb()).size(), 1u);
        }
        ASSERT_TRUE(service.setFault(c.endpoint, UpdateFault::endless()));
        QTimer load;
        QObject::connect(&load, &QTimer::timeout, [] { QThread::msleep(100); });
        load.start(1);
        HeapPeak::start();
        if (c.endpoint == Endpoint::List)
            EXPECT_TRUE(test::await(readAllConfigFormWeb()).empty());
        else
            EXPECT_FALSE(test::await(downloadDllFile(document)));
        const qint64 peak = HeapPeak::stop();
        load.stop();
        EXPECT_LT(peak, c.limit + kSlack) << peak / 1024 << " KiB";
        EXPECT_TRUE(test::readFile(LogUtils::logFilePath())
                        .contains(QStringLiteral("the reply is larger than the limit of %1 bytes").arg(c.limit)));
    }
}

// A list is asked for uncompressed, and one that comes compressed anyway is refused: unpacked, a
// compressed body has no bound.
TEST_F(ReplyCapTest, ACompressedListIsRefused) {
    ASSERT_TRUE(service.setFault(Endpoint::List, UpdateFault::gzip()));
    EXPECT_TRUE(test::await(readAllConfigFormWeb()).empty());
    EXPECT_TRUE(test::readFile(LogUtils::logFilePath()).contains(QStringLiteral("the reply is compressed")));
}

// A limit that no reply comes near takes no memory of its own: the list is read whole.
TEST_F(ReplyCapTest, ALimitFarBeyondTheReplyReadsOnlyWhatCame) {
    for (const qint64 limit : {qint64{64} * 1024 * 1024 * 1024, std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(limit);
        Settings::instance().setSizeLimit(QLatin1String(kListMaxBytes), limit);
        const Json list = test::await(readAllConfigFormWeb());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["qj_name"], "KL-420");
    }
}

} // namespace
