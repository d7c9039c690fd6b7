#pragma once
// A picture decoded at build time, as the program carries it: this header,
// its `colourCount` colours (QRgb) for an indexed format, then `height` rows
// of `bytesPerLine` bytes in the QImage format `format`.
// The build writes it (PictureBaker) and the toolkit reads it, on the same
// machine, so the numbers are in its own byte order.

#include <QImage>

#include <cstdint>

namespace trevnik::ui::qt {

struct BakedPictureHeader {
    char magic[4] = {'T', 'R', 'V', 'P'};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;  // QImage::Format
    std::uint32_t bytesPerLine = 0;
    std::uint32_t colourCount = 0;
};

// Where the baked copy of the asset `name` is among the resources.
inline QString bakedPicturePath(const QString& name)
{
    return QStringLiteral(":/assets/baked/") + name;
}

}  // namespace trevnik::ui::qt
