#include "ui/qt/QtResources.h"

#include "ui/Faces.h"
#include "ui/qt/BakedPicture.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QResource>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace trevnik::ui::qt {

namespace {

// The copy of a picture that the build decoded; null when there is none.
QImage bakedPicture(const QString& name)
{
    const QResource resource(bakedPicturePath(name));
    const QByteArray bytes = resource.isValid() ? resource.uncompressedData() : QByteArray();
    BakedPictureHeader header;
    if (bytes.size() < qsizetype(sizeof header))
        return {};
    std::memcpy(&header, bytes.constData(), sizeof header);
    const qsizetype pixels = qsizetype(header.bytesPerLine) * qsizetype(header.height);
    const qsizetype colourBytes = qsizetype(header.colourCount) * qsizetype(sizeof(QRgb));
    if (std::memcmp(header.magic, BakedPictureHeader{}.magic, sizeof header.magic) != 0 || header.colourCount > 256 ||
        bytes.size() - qsizetype(sizeof header) - colourBytes < pixels)
        return {};
    QList<QRgb> colours(qsizetype(header.colourCount));
    if (colourBytes > 0)  // an empty list has no storage to copy into
        std::memcpy(colours.data(), bytes.constData() + sizeof header, std::size_t(colourBytes));
    const auto* rows = reinterpret_cast<const uchar*>(bytes.constData() + sizeof header + colourBytes);
    const auto format = QImage::Format(header.format);
    // Drawn from the program's own pages where the rows are aligned as scan
    // lines must be: the pixmap shares them, so the pixels are resident once.
    if (resource.compressionAlgorithm() == QResource::NoCompression &&
        reinterpret_cast<std::uintptr_t>(rows) % alignof(std::uint32_t) == 0 &&
        header.bytesPerLine % alignof(std::uint32_t) == 0) {
        QImage image(rows, int(header.width), int(header.height), qsizetype(header.bytesPerLine), format);
        image.setColorTable(colours);
        if (!image.isNull())
            return image;
    }
    QImage image(int(header.width), int(header.height), format);
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.bytesPerLine))
        return {};
    std::memcpy(image.bits(), rows, std::size_t(pixels));
    image.setColorTable(colours);
    return image;
}

QColor systemColour(int index, const QPalette& palette)
{
    switch (index) {
    case 5:  // window background
        return palette.color(QPalette::Base);
    case 15:  // button face
        return palette.color(QPalette::Button);
    case 18:  // text on buttons
        return palette.color(QPalette::ButtonText);
    default:  // window text, and anything else
        return palette.color(QPalette::WindowText);
    }
}

// Each kind of copy of a picture is made once per run, however often a
// window is made.
template <typename Copy, typename Make>
const Copy& madeOnce(QHash<QString, Copy>& cache, const std::string& name, Make make)
{
    const QString key = QString::fromStdString(name);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, make(key));
    return *it;
}

}  // namespace

// The pictures are decoded at build time, so the first frame loads no image
// plugin and runs no decoder.
const QImage& pictureImage(const std::string& name)
{
    static QHash<QString, QImage> cache;
    return madeOnce(cache, name, bakedPicture);
}

const QPixmap& picture(const std::string& name)
{
    static QHash<QString, QPixmap> cache;
    return madeOnce(cache, name, [&](const QString&) { return QPixmap::fromImage(pictureImage(name)); });
}

QIcon icon(const std::string& name)
{
    // The build carries an icon in the sizes it is shown at, as `name`-16
    // and so on, and not the image itself.
    QIcon result;
    for (const int side : {TREVNIK_ICON_SIDES}) {
        if (const QPixmap& sized = picture(name + '-' + std::to_string(side)); !sized.isNull())
            result.addPixmap(sized);
    }
    return result;
}

QCursor pointer(const std::string& name, int hotX, int hotY)
{
    return name.empty() ? QCursor() : QCursor(picture(name), hotX, hotY);
}

QColor nativeColour(ui::Colour colour, const QPalette& palette)
{
    if (colour.isSystem())
        return systemColour(int(colour.value & 0xFF), palette);
    return QColor(colour.red(), colour.green(), colour.blue());
}

QFont nativeFont(const ui::Font& spec)
{
    QFont font;
    QStringList families{QString::fromStdString(spec.family)};
    bool bold = spec.bold;
    if (const ui::FontStandIn* standIn = ui::fontStandIn(spec.family)) {
        families.prepend(QString::fromLatin1(standIn->standIn.data(), qsizetype(standIn->standIn.size())));
        bold = bold || standIn->bold;
    }
    families.append(QString::fromLatin1(ui::kFallbackFace.data(), qsizetype(ui::kFallbackFace.size())));
    font.setFamilies(families);
    // Pixel sizes at 96 dpi keep the text in step with the layout, which Qt
    // scales as a whole with the screen's scale factor.
    font.setPixelSize(qRound(spec.points * 96.0 / 72.0));
    font.setBold(bold);
    font.setUnderline(spec.underline);
    // The layouts' fonts are ANSI fonts: their text is drawn in the chosen
    // face alone. That also spares the search for fallback faces, which
    // costs as much as loading the face itself.
    font.setStyleStrategy(QFont::NoFontMerging);
    // Unhinted glyphs keep the faces' own advances, so a caption measures the
    // same on every desktop and fits its fixed-size control everywhere; it
    // also spares the hinter's work for every glyph of the first frame.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void registerFaces()
{
    QDirIterator faces(QStringLiteral(":/assets/faces"));
    while (faces.hasNext()) {
        // Uncompressed, so Qt reads the face in the program's own pages.
        const QResource resource(faces.next());
        QFontDatabase::addApplicationFontFromData(resource.uncompressedData());
    }
}

QFont messageFont()
{
    return nativeFont(ui::kToolkitFont);
}

}  // namespace trevnik::ui::qt
