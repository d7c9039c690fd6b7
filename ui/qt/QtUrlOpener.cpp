#include "ui/qt/QtUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace trevnik::ui::qt {

bool QtUrlOpener::open(const std::string& address)
{
    // Taken as it is written: the addresses are fixed and already encoded,
    // and a tolerant parse could change them on the way.
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace trevnik::ui::qt
