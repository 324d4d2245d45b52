/*
 * Checks the lookup of texts by key, the switching and saving of the locale, and reading from a
 * second thread. Translator is one shared instance, so the fixture points it at a fresh folder
 * with two small language files and puts the locale back afterwards.
 */
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QSettings>
#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace molv;

namespace {
struct TranslatorTest : ::testing::Test {
    test::ProgramDir dir;
    TranslatorTest() {
        QDir().mkpath(dir.file("lang"));
        // The key only_en is missing from the Chinese file so that the fallback to English can be
        // seen.
        test::writeFile(dir.file("lang/en-US.json"),
                        R"({"hello":"Hello","only_en":"English only","named":"Failed: {name}"})");
        test::writeFile(dir.file("lang/zh-CN.json"), R"({"hello":"你好","named":"失败：{name}"})");
        // The folder is set before the locale, so that the locale's texts are looked up among the
        // files just written.
        Translator::instance().setLanguageDir(dir.file("lang"));
        Translator::instance().setLocale("en_US");
    }
    // The instance outlives the fixture, so a locale left behind would reach the next test.
    ~TranslatorTest() override { Translator::instance().setLocale("en_US"); }
};
} // namespace

TEST_F(TranslatorTest, LooksUpWithFallbackToEnglishThenTheKey) {
    Translator& t = Translator::instance();
    QSignalSpy changed(&t, &Translator::localeChanged);
    // A hyphen is accepted and stored as an underscore, and the switch is signalled once.
    ASSERT_TRUE(t.setLocale("zh-CN"));
    EXPECT_EQ(t.locale(), "zh_CN");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tr("hello"), "你好");
    EXPECT_EQ(tr("only_en"), "English only");
    EXPECT_EQ(tr("missing_key"), "missing_key");
    EXPECT_EQ(tr("named", {{"name", "clientKey、rootCA"}}), "失败：clientKey、rootCA");
    // Locales without a file fall back to English too.
    ASSERT_TRUE(t.setLocale("ko_KR"));
    EXPECT_EQ(tr("hello"), "Hello");
}

TEST_F(TranslatorTest, EverySwitchIsSavedAndUnknownLocalesAreRefused) {
    Translator& t = Translator::instance();
    EXPECT_EQ(Translator::savedLocale(), "en_US");
    t.setLocale("ja_JP");
    EXPECT_EQ(preferences().value("locale").toString(), "ja_JP");
    EXPECT_EQ(Translator::savedLocale(), "ja_JP");
    // A refused locale changes nothing: ja_JP stays in force.
    EXPECT_FALSE(t.setLocale("fr_FR"));
    EXPECT_EQ(t.locale(), "ja_JP");
    // A stored value may be one that isn't supported; reading it yields en_US.
    preferences().setValue("locale", "xx_YY");
    EXPECT_EQ(Translator::savedLocale(), "en_US");
}

TEST_F(TranslatorTest, ReadsAreSafeWhileTheLocaleSwitches) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            const QString s = tr("hello");
            // While 200 switches run, each read must give one of the two complete texts. The bare
            // key would mean that a table was caught half loaded.
            if (s != "Hello" && s != "你好") ++bad;
        }
    });
    for (int i = 0; i < 200; ++i) Translator::instance().setLocale(i % 2 ? "zh_CN" : "en_US");
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}
