#pragma once
// The Qt backend of the toolkit: builds real widgets from a FormLayout and
// delivers their events, one at a time, through ui::runHandler. A window
// draws its first frame itself and makes most widgets right after it, onto
// the same pixels. A QApplication must exist before a QtToolkit is made.

#include "ui/BasicToolkit.h"
#include "ui/Toolkit.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace trevnik::ui::qt {

class QtControl;
class QtToolkit;
class ScreenReaderArrival;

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
    bool drawsControls() const { return !m_widgetsMade; }

private:
    friend class QtToolkit;
    friend class QtControl;
    void build(const ui::FormLayout& layout);
    const QCursor& pointer();
    void drawControls(QPainter& painter);
    void redraw(const QRect& area);
    void makeWidgetNow(QtControl& control);
    void makeWidgetInPlace(QtControl& control);
    void focusOnceMade(QtControl* control, Qt::FocusReason reason);
    void makeWidgets();
    bool userMayClose();
    void closed();

    QtToolkit& m_toolkit;
    ui::FormEvents m_events;
    QPointer<QWidget> m_window;
    std::vector<std::unique_ptr<QtControl>> m_controls;
    std::string m_icon;
    std::string m_pointerIcon;
    QPoint m_pointerHot;
    std::optional<QCursor> m_pointer;  // made when a widget first needs it
    QtControl* m_firstFocus = nullptr;
    QtControl* m_pendingFocus = nullptr;
    Qt::FocusReason m_pendingFocusReason = Qt::OtherFocusReason;
    bool m_widgetsMade = false;
    bool m_shown = false;
    bool m_unloaded = false;
};

class QtToolkit final : public ui::BasicToolkit<QtForm> {
public:
    QtToolkit();
    ~QtToolkit() override;

    // Runs the event loop until the program ends; returns its exit code.
    int run();

private:
    friend class QtForm;
    std::unique_ptr<QtForm> makeForm(const ui::FormLayout& layout, ui::FormEvents events) override;
    int showMessageBox(std::string_view text, std::string_view title, int style) override;
    void quit(int exitCode) override;
    void released() override;

    // Context of deferred work, so that none of it outlives the toolkit.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<ScreenReaderArrival> m_screenReaderArrival;
};

}  // namespace trevnik::ui::qt
