#pragma once
// Loads the system's font configuration on a thread of its own while the
// application connects to the display, so that the first window does not
// wait for it. Where fonts are not configured through fontconfig this does
// nothing.

#include <thread>

namespace trevnik::ui::qt {

class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Returns once the configuration is loaded. Call it before the first
    // font is used, so that the toolkit does not load it a second time.
    void wait();

private:
    std::thread m_thread;
};

}  // namespace trevnik::ui::qt
