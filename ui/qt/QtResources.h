#pragma once
// What the Qt backend's windows are made of: the pictures, decoded at build
// time, and the icon and pointer made of them;
// the layouts' colours and fonts as Qt's, with the faces that stand in for
// the Windows ones; the message boxes' font.

#include "ui/Toolkit.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <string>

namespace trevnik::ui::qt {

// A null image for a name the program carries no picture of. It may be
// indexed: drawn as it is, it is never converted to 32 bits, which a pixmap
// of it would be.
const QImage& pictureImage(const std::string& name);
// The same as a pixmap, made once per run.
const QPixmap& picture(const std::string& name);
// The window icon `name`, in each size the build made of it.
QIcon icon(const std::string& name);
// The picture `name` pointing with its pixel (hotX, hotY); the default
// pointer for an empty name.
QCursor pointer(const std::string& name, int hotX, int hotY);

// A system colour takes its colour from `palette`.
QColor nativeColour(ui::Colour colour, const QPalette& palette);
QFont nativeFont(const ui::Font& font);
// The Arial stand-in at 12 points, for the message boxes and for what the
// layouts leave to the toolkit.
QFont messageFont();

// Makes the program's own faces, which the layouts' fonts name, known to Qt.
void registerFaces();

}  // namespace trevnik::ui::qt
