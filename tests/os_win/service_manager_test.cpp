// The real service control manager starting the stand-in device service that the test script
// installed in this wine prefix as "KWD" (stopped, start-pending for a while when started).
#include "platform/os/service_control.h"

#include <windows.h>
#include <gtest/gtest.h>

using namespace molv::os;
using namespace std::chrono_literals;

namespace {
std::optional<ServiceState> stateOf(const char* name) {
    auto control = makeSystemServiceControl();
    if (!control->openManager() || !control->openService(name)) return std::nullopt;
    return control->queryState();
}
} // namespace

TEST(ServiceManager, StartsTheStoppedServiceAndLeavesARunningOneAlone) {
    ASSERT_EQ(stateOf("KWD"), ServiceState::Stopped) << "the stand-in service is not installed or not stopped";

    // Services end with the last process of the prefix, so both cases run in this one process.
    auto control = makeSystemServiceControl();
    EXPECT_TRUE(StartServiceAndWait(*control, "KWD"));
    EXPECT_EQ(stateOf("KWD"), ServiceState::Running);

    EXPECT_FALSE(StartServiceAndWait(*control, "KWD"));
    EXPECT_EQ(stateOf("KWD"), ServiceState::Running);
}

TEST(ServiceManager, BackgroundStartOfAServiceThatIsNotInstalledIsSilent) {
    auto started = startServiceInBackground("molv-not-installed", makeSystemServiceControl);
    ASSERT_EQ(started.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(started.get());
}
