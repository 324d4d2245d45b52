/*
 * Checks that settings written through AppPreferences are answered by shared_prefernces, with
 * defaults where nothing usable is stored. The store is preferences.ini in the program directory,
 * so a ProgramDir must stand before AppPreferences::init is called. The password takes a path of
 * its own: it is protected when written and unprotected when read.
 */
#include "app/tool/app_preferences.h"
#include "app/tool/shared_prefernces.h"
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace molv;

TEST(Preferences, DefaultsOnAnEmptyStore) {
    test::ProgramDir dir;
    Settings::instance().setInitialAdminPassword("Init-Pass-1");
    AppPreferences::init();
    EXPECT_EQ(shared_prefernces::getString("userName"), QString("admin"));
    EXPECT_EQ(shared_prefernces::getString("password"), QString("Init-Pass-1"));
    // Unlike the user name and the password, these values have no default, so their absence shows
    // as nullopt.
    EXPECT_EQ(shared_prefernces::getString("User_HeadPortrait"), std::nullopt);
    EXPECT_EQ(shared_prefernces::getBool(), std::nullopt);
    EXPECT_EQ(AppPreferences::getHeadPortrait(), std::nullopt);
}

TEST(Preferences, StoredValuesAreAnswered) {
    test::ProgramDir dir;
    AppPreferences::init();
    AppPreferences::prefs().setValue("userName", "operator");
    AppPreferences::prefs().setValue("rememberPassword", false);
    AppPreferences::setHeadPortrait("/pics/me.png");
    EXPECT_EQ(shared_prefernces::getString("userName"), QString("operator"));
    // A stored false must stay distinct from a missing value, which is nullopt.
    EXPECT_EQ(shared_prefernces::getBool(), false);
    EXPECT_EQ(AppPreferences::getHeadPortrait(), QString("/pics/me.png"));
}

TEST(Preferences, ThePasswordIsStoredOnlyProtected) {
    test::ProgramDir dir;
    AppPreferences::init();
    AppPreferences::setProtectedPassword("s3cret-Pässword");
    // Changes may still be in memory only; without this sync the search below could pass on a file
    // that was never written.
    AppPreferences::prefs().sync();
    EXPECT_EQ(test::readFile(dir.file("preferences.ini")).indexOf("s3cret"), -1);
    EXPECT_EQ(shared_prefernces::getString("password"), QString("s3cret-Pässword"));

    // A value that cannot be unprotected counts as absent: the default is answered.
    Settings::instance().setInitialAdminPassword("fallback");
    AppPreferences::prefs().setValue("password", "bm15OCTsc6ZoE2CeHR==");
    EXPECT_EQ(shared_prefernces::getString("password"), QString("fallback"));

    AppPreferences::removePassword();
    EXPECT_FALSE(AppPreferences::prefs().contains("password"));
}
