// A COM apartment entered for as long as a feature needs one: whatever the
// thread was in before, it is in that again afterwards, and COM is usable
// meanwhile.

#include "platform/win32/Ole32.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace trevnik {
namespace {

using platform::win32::ComApartment;

struct Outcome {
    HRESULT entered = E_FAIL;
    bool usable = false;
    // CoInitializeEx of the thread's own kind again, once the apartment is
    // gone: S_FALSE while the thread is still in its apartment.
    HRESULT stillInItsOwn = E_FAIL;
    // CoInitializeEx of a multithreaded apartment, once the thread has left
    // its own: S_OK when nothing was left entered.
    HRESULT leftAtTheEnd = E_FAIL;
};

// A fresh thread, in an apartment of the kind `before` or in none, enters a
// single-threaded one through ComApartment.
Outcome enterFrom(std::optional<DWORD> before)
{
    Outcome outcome;
    std::thread([&] {
        if (before && FAILED(CoInitializeEx(nullptr, *before)))
            return;
        {
            const ComApartment apartment(COINIT_APARTMENTTHREADED);
            outcome.entered = apartment.result();
            outcome.usable = apartment.usable();
        }
        if (before) {
            outcome.stillInItsOwn = CoInitializeEx(nullptr, *before);
            if (SUCCEEDED(outcome.stillInItsOwn))
                CoUninitialize();
            CoUninitialize();
        }
        outcome.leftAtTheEnd = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(outcome.leftAtTheEnd))
            CoUninitialize();
    }).join();
    return outcome;
}

TEST(ComApartmentTest, leavesTheThreadInTheApartmentItWasIn)
{
    const struct {
        const char* thread;
        std::optional<DWORD> before;
        HRESULT entered;
    } cases[] = {
        {"outside COM", std::nullopt, S_OK},
        {"in a single-threaded apartment", COINIT_APARTMENTTHREADED, S_FALSE},
        {"in the multithreaded apartment", COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        const Outcome outcome = enterFrom(c.before);
        EXPECT_EQ(outcome.entered, c.entered);
        EXPECT_TRUE(outcome.usable);
        if (c.before) {
            EXPECT_EQ(outcome.stillInItsOwn, S_FALSE);
        }
        EXPECT_EQ(outcome.leftAtTheEnd, S_OK);
    }
}

}  // namespace
}  // namespace trevnik
