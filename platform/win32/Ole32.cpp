#include "platform/win32/Ole32.h"

namespace trevnik::platform::win32 {

const Ole32& ole32()
{
    static const Ole32 loaded;
    return loaded;
}

ComApartment::ComApartment(DWORD concurrency) : m_result(ole32().coInitializeEx(nullptr, concurrency)) {}

ComApartment::~ComApartment()
{
    // Each successful CoInitializeEx, S_FALSE for a thread already in an
    // apartment of this kind included, takes one CoUninitialize.
    if (SUCCEEDED(m_result))
        ole32().coUninitialize();
}

}  // namespace trevnik::platform::win32
