#pragma once
// What the toolkit tells screen readers beyond what the system's controls
// say of themselves: a window's role where its class says nothing (a link, a
// window read out like a dialog), a status message as a live region, and
// the event that a live region changed.

#include "ui/Toolkit.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>

namespace trevnik::ui::win32 {

class Annotator {
public:
    virtual ~Annotator() = default;
    // `role` is one of MSAA's ROLE_SYSTEM_ values.
    virtual void setRole(HWND window, long role) = 0;
    // Changes of the window's text are spoken politely, after what is being
    // said now.
    virtual void setLiveRegion(HWND window) = 0;
    virtual void liveRegionChanged(HWND window) = 0;
};

// The system's own: annotations through oleacc's dynamic annotation
// service, which ole32 loads on the first call, not at start-up, and
// EVENT_OBJECT_LIVEREGIONCHANGED through NotifyWinEvent. An annotation the
// system cannot make is left out: the controls keep what they say anyway.
std::unique_ptr<Annotator> systemAnnotator();

// What the layout says of a control beyond its window's own: a status
// message is a live region, a link has the link's role.
void annotateControl(Annotator& annotator, HWND window, const ui::AccessibleSpec& accessible);
// A window whose texts are read out when it opens has the dialog's role.
void annotateReadAloud(Annotator& annotator, HWND window);

}  // namespace trevnik::ui::win32
