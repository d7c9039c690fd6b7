#include "ui/qt/FontWarmUp.h"

#ifdef TREVNIK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace trevnik::ui::qt {

FontWarmUp::FontWarmUp()
{
#ifdef TREVNIK_HAVE_FONTCONFIG
    // Reading the configuration and the font caches is most of what the font
    // database costs; Qt finds it loaded and skips that part.
    m_thread = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace trevnik::ui::qt
