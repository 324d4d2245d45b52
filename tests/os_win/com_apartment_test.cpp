// Entering and leaving the single-threaded apartment.
#include "platform/os/com_apartment.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

using molv::os::ComApartment;

namespace {
// What a second initialisation on this thread would meet.
HRESULT probeMultithreaded() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr)) CoUninitialize();
    return hr;
}
} // namespace

TEST(ComApartment, EntersASingleThreadedApartmentAndLeavesIt) {
    std::thread([] {
        {
            ComApartment com;
            EXPECT_TRUE(com.entered());
            // Inside, the thread is single-threaded: the other model is refused.
            EXPECT_EQ(probeMultithreaded(), RPC_E_CHANGED_MODE);
        }
        // Left: the thread is free again.
        EXPECT_EQ(probeMultithreaded(), S_OK);
    }).join();
}

TEST(ComApartment, LeavesNothingItDidNotEnter) {
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            ComApartment com;
            EXPECT_FALSE(com.entered());
        }
        // The thread's own multithreaded apartment is still there: one more init is S_FALSE.
        const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(again, S_FALSE);
        if (SUCCEEDED(again)) CoUninitialize();
        CoUninitialize();
    }).join();
}
