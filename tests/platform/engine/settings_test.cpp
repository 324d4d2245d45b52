// The settings file as the runner reads it: what each key allows, what is refused and said, and a
// file that cannot be read.
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// All tests work on the one Settings::instance(), so what a load leaves there is visible to the
// next. The folder and the file counter are new for each test.
struct SettingsFile : ::testing::Test {
    molv::test::ProgramDir dir;
    int files = 0;
    QString path() const { return dir.file(QStringLiteral("settings%1.ini").arg(files)); }
    // A new file each time: QSettings keeps what it read of a file and reads it again only when its
    // time or size changed, and two cases written within one second can have the same size.
    Settings& load(const QByteArray& text) {
        // Counted up before path() is used, so that the write and the load below name the same new
        // file.
        ++files;
        molv::test::writeFile(path(), text);
        Settings::instance().load(path());
        return Settings::instance();
    }
};

TEST_F(SettingsFile, AValueOutOfRangeOrOfTheWrongKindIsRefusedByNameAndTheDefaultKept) {
    // One settings text and what must follow from it. For a refused value, allowed is a part of
    // the message that tells the user what may be entered; for a value that is taken it is not
    // looked at. The function kept checks the setting in force afterwards, be it the file's value
    // or the default.
    struct Case {
        const char* file;
        const char* refusedKey; // nullptr: taken
        const char* allowed;
        std::function<bool(const Settings&)> kept;
    };
    // Each call builds a check for one expected number. The inner lambda copies the number, since
    // the parameter is gone when the check runs.
    const auto port = [](int p) { return [p](const Settings& s) { return s.deviceServicePort() == p; }; };
    // The 60000 is the default handed in by the caller. A refused value gives it back, while a 0
    // in the file is a valid timeout and must come back as 0.
    const auto timeout = [](int ms) {
        return [ms](const Settings& s) { return s.timeoutMs("deviceService.receive", 60000) == ms; };
    };
    // The cases sit on both sides of each bound. A size limit of 4294967296 is taken and
    // 4294967297 is refused; cut to 32 bits, the latter would become 1 and look valid. Zero is
    // allowed for a timeout but not for a port or a size limit. QSettings reads an unquoted comma
    // as a list, so a,b is refused as one text, while the same in quotes is taken.
    const std::vector<Case> cases = {
        {"[device_service]\nport=8080\n", nullptr, "", port(8080)},
        {"[device_service]\nport=70000\n", "device_service/port", "a whole number from 1 to 65535", port(19999)},
        {"[device_service]\nport=abc\n", "device_service/port", "a whole number from 1 to 65535", port(19999)},
        {"[device_service]\nport=0\n", "device_service/port", "a whole number from 1 to 65535", port(19999)},
        {"[device_service]\nport=80.5\n", "device_service/port", "a whole number from 1 to 65535", port(19999)},
        {"[device_service]\nport=1,2\n", "device_service/port", "a whole number from 1 to 65535", port(19999)},
        {"[device_service]\nhost=\n", "device_service/host", "a host name or address",
         [](const Settings& s) { return s.deviceServiceHost() == "127.0.0.1"; }},
        {"[timeouts]\ndeviceService.receive=0\n", nullptr, "", timeout(0)},
        {"[timeouts]\ndeviceService.receive=-1\n", "timeouts/deviceService.receive",
         "a whole number from 0 to 2147483647", timeout(60000)},
        {"[timeouts]\ndeviceService.receive=99999999999\n", "timeouts/deviceService.receive",
         "a whole number from 0 to 2147483647", timeout(60000)},
        {"[limits]\ndeviceService.reply=0\n", "limits/deviceService.reply", "a whole number from 1 to",
         [](const Settings& s) { return s.sizeLimit("deviceService.reply", 7) == 7; }},
        {"[limits]\ndeviceService.reply=4096\n", nullptr, "",
         [](const Settings& s) { return s.sizeLimit("deviceService.reply", 7) == 4096; }},
        {"[limits]\nhelp.installer=4294967296\n", nullptr, "",
         [](const Settings& s) { return s.sizeLimit("help.installer", 7) == 4294967296; }},
        {"[limits]\nconfigList.reply=4294967297\n", "limits/configList.reply", "a whole number from 1 to 4294967296",
         [](const Settings& s) { return s.sizeLimit("configList.reply", 7) == 7; }},
        {"[limits]\nconfigList.reply=68719476736\n", "limits/configList.reply", "a whole number from 1 to 4294967296",
         [](const Settings& s) { return s.sizeLimit("configList.reply", 7) == 7; }},
        {"[limits]\nconfigList.reply=9223372036854775807\n", "limits/configList.reply",
         "a whole number from 1 to 4294967296",
         [](const Settings& s) { return s.sizeLimit("configList.reply", 7) == 7; }},
        {"[update_service]\nbase=ftp://host/\n", "update_service/base", "an http or https address",
         [](const Settings& s) { return s.updateServiceBase().isEmpty(); }},
        {"[update_service]\nbase=http://127.0.0.1:19990\n", nullptr, "",
         [](const Settings& s) { return s.updateServiceBase() == "http://127.0.0.1:19990"; }},
        {"[test_mode]\nmarker=short\n", "test_mode/marker", "a text of 12 characters",
         [](const Settings& s) { return s.testModeMarker().isEmpty(); }},
        {"[admin]\ninitial_password=a,b\n", "admin/initial_password", "one text",
         [](const Settings& s) { return s.initialAdminPassword().isEmpty(); }},
        {"[admin]\ninitial_password=\"a,b\"\n", nullptr, "",
         [](const Settings& s) { return s.initialAdminPassword() == "a,b"; }},
        {"[program]\ndir=relative/folder\n", "program/dir", "an absolute path",
         [&](const Settings& s) { return s.programDir() == dir.path(); }},
    };
    for (const Case& c : cases) {
        // Set before every load because each case ends with reset(). The last case needs it: a
        // relative folder is refused and the program folder set here must remain.
        Settings::instance().setProgramDir(dir.path());
        const Settings& s = load(c.file);
        const QStringList problems = s.problems();
        if (!c.refusedKey) {
            EXPECT_EQ(problems, QStringList()) << c.file;
        } else {
            // Stops the test if the count is wrong, as the lines below read the first problem.
            // Exactly one is expected, so a refused value must not be reported twice.
            ASSERT_EQ(problems.size(), 1) << c.file;
            EXPECT_TRUE(problems[0].contains(QStringLiteral("settings: the value of %1 is refused").arg(c.refusedKey)))
                << problems[0].toStdString();
            EXPECT_TRUE(problems[0].contains(QLatin1String(c.allowed))) << problems[0].toStdString();
            EXPECT_TRUE(problems[0].contains("the default is used")) << problems[0].toStdString();
        }
        EXPECT_TRUE(c.kept(s)) << c.file;
        Settings::instance().reset();
    }
}

TEST_F(SettingsFile, ASecretIsNeverQuotedInAProblem) {
    // The comma makes the password a list and so a refused value. Its message must say so without
    // repeating any of the text, as problems are meant to be shown.
    const Settings& s = load("[admin]\ninitial_password=Sentinel,Secret\n");
    ASSERT_EQ(s.problems().size(), 1);
    EXPECT_FALSE(s.problems()[0].contains("Sentinel"));
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsSaidAndEverySettingHasItsDefault) {
    // A folder where the file belongs; a missing file is the normal case of no settings.
    ASSERT_TRUE(QDir().mkpath(path()));
    // Calls Settings directly, since the fixture's load() would count on to another name and write
    // a file there. No file was counted yet, so path() still gives the name ending in 0 that the
    // folder was made with.
    Settings::instance().load(path());
    ASSERT_EQ(Settings::instance().problems().size(), 1);
    EXPECT_TRUE(Settings::instance().problems()[0].contains(path() + " is a folder"))
        << Settings::instance().problems()[0].toStdString();
    EXPECT_EQ(Settings::instance().deviceServicePort(), 19999);

    // Loading again also clears the list: the problem of the folder is gone, and the missing file
    // adds none.
    Settings::instance().load(dir.file("missing.ini"));
    EXPECT_EQ(Settings::instance().problems(), QStringList());
}

} // namespace
