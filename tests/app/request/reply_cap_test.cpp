// The size limit of a reply read whole into memory, through the real clients against the
// update-service stand-in: a limit far beyond any reply.
#include "app/request/http_get_config.h"
#include "app/request/reply_cap.h"

#include "app/tool/log_utils.h"
#include "platform/engine/settings.h"
#include "platform/update_service/update_service.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <limits>

using namespace molv;
using namespace molv::http_getConfig;
using sim::UpdateService;

namespace {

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
