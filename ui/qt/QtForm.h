#pragma once
// A window of the Qt backend, built from its FormLayout. It draws its first
// frame itself and makes most of its controls' widgets right after it, onto
// the same pixels; then it sets their tab order and gives the focus. Qt
// scales the window with the screen as a whole.

#include "ui/Toolkit.h"

#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace trevnik::ui::qt {

class FormWindow;
class QtControl;
class QtToolkit;

class QtForm final : public ui::Form {
public:
    QtForm(QtToolkit& toolkit, const ui::FormLayout& layout, ui::FormEvents events);
    ~QtForm() override;

    ui::Control& control(std::string_view name) override;
    void show() override;
    void unload() override;

    // For tests and the backend: the window and its widgets, which it makes
    // first if the form still draws the controls itself; null once unloaded.
    QWidget* window() const { return m_window; }
    QWidget* widget(std::string_view name);
    bool isLoaded() const { return !m_unloaded; }
    // Until right after its first frame, the form draws the controls that the
    // system does not style itself, and they have no widgets; a status
    // message stays drawn by the form until it first speaks.
    bool drawsControls() const { return !m_controlWindowsMade; }

private:
    friend class QtControl;
    FormWindow* formWindow() const;
    void build(const ui::FormLayout& layout);
    void makeFormWindow(const ui::FormLayout& layout);
    void addControl(const ui::ControlSpec& spec);
    void nameLabelledControls();
    // Controls of the same colours, or of the same font, share one: each
    // would otherwise keep its own copy of every brush or of the font.
    QPalette shared(const QPalette& palette);
    QFont shared(const QFont& font);
    const QCursor& customPointer();
    void drawControls(QPainter& painter);
    void redraw(const QRect& area);
    void makeWindowNow(QtControl& control);
    void makeWindowInPlace(QtControl& control);
    void focusOnceMade(QtControl* control, Qt::FocusReason reason);
    void makeControlWindows();
    void setUpTabOrder();
    bool userMayClose();
    void closed();

    QtToolkit& m_toolkit;
    ui::FormEvents m_events;
    QPointer<QWidget> m_window;
    std::vector<std::unique_ptr<QtControl>> m_controls;
    std::vector<QPalette> m_palettes;
    std::vector<QFont> m_fonts;
    std::string m_icon;
    std::string m_pointerIcon;
    QPoint m_pointerHot;
    std::optional<QCursor> m_pointer;  // made when a widget first needs it
    QtControl* m_firstFocus = nullptr;
    QtControl* m_pendingFocus = nullptr;
    Qt::FocusReason m_pendingFocusReason = Qt::OtherFocusReason;
    bool m_controlWindowsMade = false;
    bool m_shown = false;
    bool m_unloaded = false;
};

}  // namespace trevnik::ui::qt
