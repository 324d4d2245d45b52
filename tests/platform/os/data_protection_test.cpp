/*
 * Seals strings with protectData and checks that unprotectData returns the original text, or
 * nullopt once the sealed bytes or the key have changed. The key lives in a file below
 * XDG_CONFIG_HOME, which has to be set when these tests run.
 */
#include "platform/os/data_protection.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace molv::os;

TEST(DataProtection, RoundTripsAndRejectsTampering) {
    const std::string secret = "pässword with spaces & symbols";
    const auto sealed = protectData(secret);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find("pässword"), std::string::npos);
    EXPECT_EQ(unprotectData(*sealed), secret);
    EXPECT_NE(*protectData(secret), *sealed); // a fresh nonce each time

    std::string tampered = *sealed;
    // Flipping one bit keeps the length, so only a check of the content can refuse the result.
    tampered[tampered.size() / 2] ^= 0x01;
    EXPECT_EQ(unprotectData(tampered), std::nullopt);
    EXPECT_EQ(unprotectData(""), std::nullopt);
    EXPECT_EQ(unprotectData("garbage"), std::nullopt);
    EXPECT_EQ(unprotectData(*protectData("")), "");
}

TEST(DataProtection, TheKeyFileIsTheUsersOnly) {
    // Sealing something first makes sure the key file exists before its mode is read.
    ASSERT_TRUE(protectData("x"));
    const std::filesystem::path key =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "molv_console/protect.key";
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);

    // Another user's key (here: a replaced key) cannot read what was protected before.
    const auto sealed = protectData("secret");
    std::filesystem::remove(key);
    EXPECT_EQ(unprotectData(*sealed), std::nullopt);
}
