/*
 * Annotations go through a COM service that is created at the first role or live-region request
 * and then kept as long as the annotator. The two annotate functions turn what the layout says
 * into calls on the Annotator interface; SystemAnnotator hands these to PropertyServices, which
 * holds both the COM apartment and the service. The change event takes neither and goes straight
 * to NotifyWinEvent.
 */
#include "ui/win32/Win32Accessibility.h"

#include "platform/win32/Ole32.h"

#include <oleacc.h>

#include <optional>

namespace trevnik::ui::win32 {
namespace {

// Defined here, so that neither oleacc nor a GUID library is linked.
constexpr GUID kAccPropServicesClass{0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface{
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kRoleProperty{0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
// UI Automation's LiveSetting, which mingw-w64's headers lack.
constexpr GUID kLiveSettingProperty{0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long kPolite = 1;

class PropertyServices {
public:
    // An unusable apartment, a failed creation and an exception all end with m_services null,
    // which set() takes as nothing to do.
    PropertyServices()
    {
        try {
            m_apartment.emplace(COINIT_APARTMENTTHREADED);
            if (!m_apartment->usable())
                return;
            void* services = nullptr;
            if (SUCCEEDED(platform::win32::ole32().coCreateInstance(kAccPropServicesClass, nullptr,
                                                                    CLSCTX_INPROC_SERVER, kAccPropServicesInterface,
                                                                    &services)))
                m_services = static_cast<IAccPropServices*>(services);
        } catch (...) {
            // No annotations, then; see systemAnnotator().
        }
    }
    ~PropertyServices()
    {
        // The destructor's body runs before the members are destroyed, so the apartment still
        // exists here. A smart pointer in place of the raw one would make the order of the two
        // fields matter.
        if (m_services)
            m_services->Release();
    }
    PropertyServices(const PropertyServices&) = delete;
    PropertyServices& operator=(const PropertyServices&) = delete;

    void set(HWND window, const GUID& property, long value)
    {
        if (!m_services)
            return;
        // A VT_I4 variant owns no memory, so it needs no VariantClear.
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = value;
        m_services->SetHwndProp(window, DWORD(OBJID_CLIENT), CHILDID_SELF, property, v);
    }

private:
    // Left after the services are released.
    std::optional<platform::win32::ComApartment> m_apartment;
    IAccPropServices* m_services = nullptr;
};

class SystemAnnotator final : public Annotator {
public:
    void setRole(HWND window, long role) override { services().set(window, kRoleProperty, role); }
    void setLiveRegion(HWND window) override { services().set(window, kLiveSettingProperty, kPolite); }
    void liveRegionChanged(HWND window) override
    {
        NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, window, OBJID_CLIENT, CHILDID_SELF);
    }

private:
    // Made once: after a failure the empty object stays, and creation is not tried again. The
    // service belongs to the apartment of the thread that calls first.
    PropertyServices& services()
    {
        if (!m_services)
            m_services.emplace();
        return *m_services;
    }

    std::optional<PropertyServices> m_services;
};

}  // namespace

std::unique_ptr<Annotator> systemAnnotator()
{
    return std::make_unique<SystemAnnotator>();
}

void annotateControl(Annotator& annotator, HWND window, const ui::AccessibleSpec& accessible)
{
    if (accessible.status)
        annotator.setLiveRegion(window);
    if (accessible.link)
        annotator.setRole(window, ROLE_SYSTEM_LINK);
}

void annotateReadAloud(Annotator& annotator, HWND window)
{
    annotator.setRole(window, ROLE_SYSTEM_DIALOG);
}

}  // namespace trevnik::ui::win32
