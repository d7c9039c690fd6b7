#pragma once
// What the Qt backend draws by hand: the flat button's face, the pictures,
// and the controls the form draws itself before their widgets exist, as the
// widgets will draw them (QtControl::drawOnForm, defined in QtPainting.cpp).

#include <QPalette>
#include <QRect>
#include <QString>

class QImage;
class QPainter;

namespace trevnik::ui::qt {

// Draws a flat button's face, frame and caption into `rect` in the painter's
// font: what FlatButton draws, without the focus frame.
void paintFlatButton(QPainter& painter, const QRect& rect, const QPalette& palette, const QString& caption,
                     bool down);

// Draws a picture at the painter's origin as a label would show a pixmap of
// it, on the painter's device, without ever holding a 32-bit copy where the
// device's pixels are the picture's own.
void paintPicture(QPainter& painter, const QImage& picture);

}  // namespace trevnik::ui::qt
