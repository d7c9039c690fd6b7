#pragma once
// COM's library, ole32, loaded from the system folder when a feature first
// needs it rather than imported, so that no start of the program pays for
// it; and an apartment that a COM user enters for as long as it needs one.

#include "platform/win32/SystemLibrary.h"

#include <objbase.h>

namespace trevnik::platform::win32 {

struct Ole32 {
    SystemLibrary library{L"ole32.dll"};
    decltype(&CoInitializeEx) coInitializeEx = library.function<decltype(CoInitializeEx)>("CoInitializeEx");
    decltype(&CoUninitialize) coUninitialize = library.function<decltype(CoUninitialize)>("CoUninitialize");
    decltype(&CoCreateInstance) coCreateInstance = library.function<decltype(CoCreateInstance)>("CoCreateInstance");
    decltype(&CLSIDFromProgID) clsidFromProgId = library.function<decltype(CLSIDFromProgID)>("CLSIDFromProgID");
    decltype(&CoTaskMemFree) coTaskMemFree = library.function<decltype(CoTaskMemFree)>("CoTaskMemFree");
};

// Loaded on the first call and kept for the run: COM's objects and memory
// may outlive whichever feature asked first. Throws Error(FileIo) when ole32
// or one of its functions is missing; the next call tries again.
const Ole32& ole32();

// Puts this thread in a COM apartment of the kind `concurrency` names
// (COINIT_APARTMENTTHREADED, ...) for as long as it lives. A thread already
// in an apartment of another kind can still use COM, and is left in that one.
class ComApartment {
public:
    explicit ComApartment(DWORD concurrency);
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // Whether this thread may use COM now.
    bool usable() const noexcept { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }
    // What CoInitializeEx answered.
    HRESULT result() const noexcept { return m_result; }

private:
    HRESULT m_result;
};

}  // namespace trevnik::platform::win32
