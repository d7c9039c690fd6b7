// A DLL of the system loaded on first use: its functions by name, and what
// is thrown when the DLL or a function is not there.

#include "platform/Error.h"
#include "platform/win32/SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace trevnik {
namespace {

using platform::win32::SystemLibrary;

TEST(SystemLibraryTest, givesAFunctionOfASystemDllByNameAsItsType)
{
    const SystemLibrary kernel32(L"kernel32.dll");
    const auto length = kernel32.function<decltype(lstrlenW)>("lstrlenW");
    EXPECT_EQ(length(L"Quorrin"), 7);
}

TEST(SystemLibraryTest, aMissingDllOrFunction_throwsAFileErrorThatNamesIt)
{
    const auto message = [](auto load) -> std::string {
        try {
            load();
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.kind(), platform::ErrorKind::FileIo);
            return error.what();
        }
        return "nothing thrown";
    };
    const std::string dll = message([] { SystemLibrary absent(L"trevnik-absent.dll"); });
    EXPECT_EQ(dll.rfind("Cannot load 'trevnik-absent.dll' from the system folder: ", 0), 0u) << dll;

    const SystemLibrary kernel32(L"kernel32.dll");
    const std::string function = message([&] { kernel32.function<void()>("TrevnikAbsent"); });
    EXPECT_EQ(function.rfind("Cannot find 'TrevnikAbsent' in 'kernel32.dll': ", 0), 0u) << function;
    // The system's reason follows, not an empty one.
    EXPECT_GT(function.size(), std::string("Cannot find 'TrevnikAbsent' in 'kernel32.dll': ").size()) << function;
}

}  // namespace
}  // namespace trevnik
