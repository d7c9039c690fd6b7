#include "ui/qt/QtResources.h"

#include "platform/LauncherIcon.h"
#include "ui/Faces.h"
#include "ui/qt/BakedPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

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
    if (std::memcmp(header.magic, BakedPictureHeader{}.magic, sizeof header.magic) != 0 ||
        bytes.size() - qsizetype(sizeof header) < pixels)
        return {};
    const auto* rows = reinterpret_cast<const uchar*>(bytes.constData() + sizeof header);
    const auto format = QImage::Format(header.format);
    // Drawn from the program's own pages where the rows are aligned as scan
    // lines must be: the pixmap shares them, so the pixels are resident once.
    if (resource.compressionAlgorithm() == QResource::NoCompression &&
        reinterpret_cast<std::uintptr_t>(rows) % alignof(std::uint32_t) == 0 &&
        header.bytesPerLine % alignof(std::uint32_t) == 0) {
        const QImage image(rows, int(header.width), int(header.height), qsizetype(header.bytesPerLine), format);
        if (!image.isNull())
            return image;
    }
    QImage image(int(header.width), int(header.height), format);
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.bytesPerLine))
        return {};
    std::memcpy(image.bits(), rows, std::size_t(pixels));
    return image;
}

// The program's icon, which the layouts name by its Windows file. Linux
// carries it once, as the PNG that the launcher installs.
constexpr std::string_view kProgramIcon = "icon.ico";

// `read` given Qt's own PNG reader on `png`, alone: left to detect the
// format, a reader would load every image plugin to ask it first.
template <typename Read>
auto readPng(QByteArray& png, Read read)
{
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return read(reader);
}

// The program's icon, decoded from that PNG only when its pixels are asked
// for: once, when the window manager is given the icon, after the first frame.
// Like an icon of one pixmap, it is never scaled up.
class ProgramIconEngine final : public QIconEngine {
public:
    ProgramIconEngine() : m_png(QByteArray::fromRawData(platform::launcherIconPng().data(),
                                                        qsizetype(platform::launcherIconPng().size())))
    {
        m_size = readPng(m_png, [](QImageReader& reader) { return reader.size(); });
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return m_size.width() <= size.width() && m_size.height() <= size.height()
                   ? m_size
                   : m_size.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image = readPng(m_png, [](QImageReader& reader) { return reader.read(); });
        if (image.isNull())
            return {};
        // Premultiplied and back, in place: exactly the pixels that a pixmap
        // of the icon file's image gives xcb. Kept unpremultiplied, as xcb
        // hands them to the window manager, so that it converts no copy.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (const QSize shown = actualSize(size, mode, state); image.size() != shown)
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.convertTo(QImage::Format_ARGB32);
        QPixmap pixmap = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        if (mode != QIcon::Normal && !pixmap.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap shown = pixmap(rect.size(), mode, state);
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown.size(), rect), shown);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_size}; }
    bool isNull() override { return m_size.isEmpty(); }
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }

private:
    QByteArray m_png;
    QSize m_size;
};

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

}  // namespace

// The pictures are decoded at build time, so the first frame loads no image
// plugin and runs no decoder; each is made a pixmap once per run, however
// often a window is made.
const QPixmap& picture(const std::string& name)
{
    static QHash<QString, QPixmap> cache;
    const QString key = QString::fromStdString(name);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QPixmap::fromImage(bakedPicture(key)));
    return *it;
}

QIcon icon(const std::string& name)
{
    if (name == kProgramIcon)
        return QIcon(new ProgramIconEngine);
    return QIcon(picture(name));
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

QFont messageFont()
{
    return nativeFont(ui::kToolkitFont);
}

}  // namespace trevnik::ui::qt
