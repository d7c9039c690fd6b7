// Build tool: decodes a picture (GIF, JPEG, ICO) once, at build time, into
// the baked form of BakedPicture.h, so that the program draws its first
// frame without loading an image plugin or running a decoder.
//
// Usage: trevnik_picture_baker INPUT OUTPUT [SIDE]
//   SIDE: the picture shrunk to SIDE x SIDE pixels first (an icon's sizes).

#include "ui/qt/BakedPicture.h"

#include <QFile>
#include <QHash>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

namespace {

// An opaque picture of at most 256 colours as indices into its colours: a
// quarter of the bytes, the same pixels. Null for any other picture.
QImage indexed(const QImage& image)
{
    if (image.hasAlphaChannel())
        return {};
    QHash<QRgb, int> index;
    QList<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!index.contains(row[x])) {
                if (colours.size() == 256)
                    return {};
                index.insert(row[x], int(colours.size()));
                colours.append(row[x]);
            }
        }
    }
    QImage result(image.size(), QImage::Format_Indexed8);
    result.setColorTable(colours);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = uchar(index.value(row[x]));
    }
    return result;
}

}  // namespace

int main(int argc, char* argv[])
{
    using trevnik::ui::qt::BakedPictureHeader;
    int side = 0;
    if (argc == 4)
        side = std::atoi(argv[3]);
    if ((argc != 3 && argc != 4) || (argc == 4 && (side < 1 || side > 1024))) {
        std::fprintf(stderr, "usage: trevnik_picture_baker INPUT OUTPUT [SIDE]\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "trevnik_picture_baker: %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    // The formats the raster backend draws from without converting.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    // Shrunk once here, from premultiplied pixels so that the see-through
    // edges keep their colour.
    if (side > 0)
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The raster backend draws indices too, through their colours.
    if (QImage few = indexed(image); !few.isNull())
        image = few;
    const QList<QRgb> colours = image.colorTable();

    BakedPictureHeader header;
    header.width = std::uint32_t(image.width());
    header.height = std::uint32_t(image.height());
    header.format = std::uint32_t(image.format());
    header.bytesPerLine = std::uint32_t(image.bytesPerLine());
    header.colourCount = std::uint32_t(colours.size());

    QFile out(QString::fromLocal8Bit(argv[2]));
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   out.write(reinterpret_cast<const char*>(&header), sizeof header) == qint64(sizeof header) &&
                   out.write(reinterpret_cast<const char*>(colours.constData()), qint64(colours.size() * sizeof(QRgb))) ==
                       qint64(colours.size() * sizeof(QRgb));
    for (int y = 0; written && y < image.height(); ++y)
        written = out.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine()) ==
                  image.bytesPerLine();
    if (!written || !out.flush()) {
        std::fprintf(stderr, "trevnik_picture_baker: cannot write %s: %s\n", argv[2], qPrintable(out.errorString()));
        out.remove();
        return 1;
    }
    return 0;
}
