// Build tool: scales the program's icon down to one of the sizes that menus,
// panels and software centres look up in the icon theme, as a PNG file.
//
// Usage: trevnik_icon_scaler INPUT SIZE OUTPUT

#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: trevnik_icon_scaler INPUT SIZE OUTPUT\n");
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || size < 1 || size > 1024) {
        std::fprintf(stderr, "trevnik_icon_scaler: not a size in pixels: %s\n", argv[2]);
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "trevnik_icon_scaler: %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    // A theme's icon fills its square: a stretched or padded one would look
    // wrong beside the others.
    if (image.width() != image.height()) {
        std::fprintf(stderr, "trevnik_icon_scaler: %s is %dx%d, not square\n", argv[1], image.width(),
                     image.height());
        return 1;
    }
    // Averaged with premultiplied alpha, so that the transparent surround's
    // colour does not bleed into the edge.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(int(size), int(size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);

    QImageWriter writer(QString::fromLocal8Bit(argv[3]), "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "trevnik_icon_scaler: cannot write %s: %s\n", argv[3], qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
