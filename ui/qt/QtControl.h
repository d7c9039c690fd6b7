#pragma once
// A control of a Qt form: its caption, colours, focus and what screen
// readers are told of it, and its own widget, which it makes when its form
// asks. Until then it keeps its caption, font, palette and place, and the
// form draws it from them (drawOnForm) as its widget will draw itself.

#include "ui/Toolkit.h"

#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QStyle;

namespace trevnik::ui::qt {

class QtForm;

// A caption as a label shows it (ui::shownCaption), with Qt's line break.
QString shownCaption(std::string_view caption);

class QtControl final : public ui::Control {
public:
    QtControl(QtForm& form, const ui::ControlSpec& spec, const QPalette& formPalette, const QFont& formFont);

    std::string text() const override;
    void setText(std::string_view text) override;
    void setForeColour(ui::Colour colour) override;
    void setFocus() override;
    void announce(std::string_view spoken) override;

    const std::string& name() const { return m_name; }
    ui::ControlKind kind() const { return m_kind; }
    int tabIndex() const { return m_tabIndex; }
    const ui::AccessibleSpec& accessible() const { return m_accessible; }
    // Null until the control's widget is made.
    QWidget* widget() const { return m_widget; }

    // Set by the form; each runs the program's handler through the toolkit.
    std::function<void()> onClick;
    std::function<void(int& keyAscii)> onKeyPress;

    // Makes the control's widget on the form's window, with the caption,
    // colours and names it has now.
    void makeWindow(QWidget* window);
    // A status message has a widget only once it first speaks: an empty one
    // that a screen reader sees appear is read out as a stray notification.
    bool waitsToSpeak() const { return m_accessible.status && !m_widget; }
    // This control's caption names `control` for screen readers.
    void names(QtControl& control);
    // A label that names other controls is their buddy, which screen readers
    // report as the relation between the two.
    void relateToLabelled();
    void focus(Qt::FocusReason reason);
    // Draws the control, which has no widget yet, on the form's painter as
    // its widget would draw it (QtPainting.cpp).
    void drawOnForm(QPainter& painter, const QStyle& style, QPalette::ColorGroup group) const;

private:
    QWidget* makeKindWidget(QWidget* window);
    void setUpWidget(QWidget& widget);
    void showRole(QWidget& widget) const;
    QString spokenCaption() const;
    void setAccessibleName(const QString& name);
    void showCaption();

    QtForm& m_form;
    ui::ControlKind m_kind;
    std::string m_name;
    QRect m_geometry;
    Qt::Alignment m_alignment;
    std::string m_picture;
    bool m_customPointer;
    int m_tabIndex;
    bool m_ownFont;
    QFont m_font;
    QPalette m_palette;
    bool m_fillsBack;
    ui::AccessibleSpec m_accessible;
    QString m_accessibleName;
    std::vector<QtControl*> m_labelled;
    QPointer<QWidget> m_widget;
    std::string m_caption;
};

}  // namespace trevnik::ui::qt
