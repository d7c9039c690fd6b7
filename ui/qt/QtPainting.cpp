/*
 * Paints flat buttons, pictures and whole controls with a plain QPainter, so that a control looks
 * the same whether the form or its widget draws it. drawOnForm moves the painter to the control's
 * corner, then hands each kind to the helper or style call that suits it. The button and picture
 * painters are shared with the widgets, so a change to either shows in both places.
 */
#include "ui/qt/QtPainting.h"

#include "ui/Faces.h"
#include "ui/qt/QtControl.h"
#include "ui/qt/QtResources.h"

#include <QFontMetrics>
#include <QPainter>
#include <QImage>
#include <QStyle>
#include <QStyleOptionFrame>

namespace trevnik::ui::qt {

namespace {

// A picture as a label shows it on a screen of that many pixels per pixel:
// scaled smoothly beforehand, not by the painter, from the 32-bit pixels a
// pixmap of it holds.
QImage pictureForScreen(const QImage& image, qreal ratio)
{
    // An image that already fits the screen goes back untouched, which keeps an indexed one
    // indexed.
    if (image.isNull() || qFuzzyCompare(ratio, image.devicePixelRatio()))
        return image;
    // A 100x40 image of ratio 1 on a screen of ratio 1.5 becomes 150x60 pixels; the ratio set on
    // the result below makes it still cover 100x40 in the painter's coordinates.
    const QSize size = image.size() * (ratio / image.devicePixelRatio());
    const QImage pixels =
        image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QImage scaled = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// What an empty line edit draws: its panel and frame.
void paintEmptyTextBox(QPainter& painter, const QStyle& style, const QRect& area, const QPalette& palette,
                       const QFont& font, QPalette::ColorGroup group)
{
    QStyleOptionFrame option;
    option.rect = area;
    option.palette = palette;
    option.direction = Qt::LeftToRight;
    option.fontMetrics = QFontMetrics(font);
    option.state = QStyle::State_Enabled | QStyle::State_Sunken;
    // The style picks the look of an active window from this flag, while the colours follow the
    // palette's current group, so the two have to agree.
    if (group == QPalette::Active)
        option.state |= QStyle::State_Active;
    option.lineWidth = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, nullptr);
    option.midLineWidth = 0;
    option.features = QStyleOptionFrame::None;
    style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, nullptr);
}

}  // namespace

void paintFlatButton(QPainter& painter, const QRect& rect, const QPalette& palette, const QString& caption,
                     bool down)
{
    QColor face = palette.color(QPalette::Button);
    if (down)
        face = face.darker(ui::kPressedFaceDarkness);
    painter.fillRect(rect, face);
    painter.setPen(palette.color(QPalette::Shadow));
    // A one-pixel outline reaches one pixel past the width and height it is given, so both are cut
    // by one: an 80x25 button gets its last column at 79 and its last row at 24.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    painter.setPen(palette.color(QPalette::ButtonText));
    // The caption keeps four pixels free at either side and moves one pixel right and down while
    // the button is pressed.
    const QRect textArea = rect.adjusted(4, 0, -4, 0).translated(down ? QPoint(1, 1) : QPoint());
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, caption);
}

void paintPicture(QPainter& painter, const QImage& picture)
{
    painter.drawImage(QPoint(), pictureForScreen(picture, painter.device()->devicePixelRatio()));
}

void QtControl::drawOnForm(QPainter& painter, const QStyle& style, QPalette::ColorGroup group) const
{
    QPalette palette = m_palette;
    // The brushes and colours read below without naming a group come from this one.
    palette.setCurrentColorGroup(group);
    // In the control's own coordinates, as its widget paints: a picture
    // scaled for the screen samples the same pixels only then.
    const QRect area(QPoint(), m_geometry.size());
    painter.save();
    painter.translate(m_geometry.topLeft());
    // Cuts off a caption too long for its control, as a widget's own edge would.
    painter.setClipRect(area);
    painter.setFont(m_font);
    if (m_fillsBack)
        painter.fillRect(area, palette.brush(QPalette::Window));
    switch (m_kind) {
    case ui::ControlKind::Label: {
        const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, m_alignment | Qt::AlignTop)) |
                          Qt::TextWordWrap | Qt::TextForceLeftToRight;
        style.drawItemText(&painter, area, flags, palette, true, shownCaption(m_caption), QPalette::WindowText);
        break;
    }
    case ui::ControlKind::Button:
        paintFlatButton(painter, area, palette, QString::fromStdString(m_caption), false);
        break;
    case ui::ControlKind::Picture:
        paintPicture(painter, pictureImage(m_picture));
        break;
    case ui::ControlKind::TextBox:
        paintEmptyTextBox(painter, style, area, palette, m_font, group);
        break;
    // These kinds get nothing here beyond the back filled above.
    case ui::ControlKind::Line:
    case ui::ControlKind::PushButton:
        break;
    }
    painter.restore();
}

}  // namespace trevnik::ui::qt
