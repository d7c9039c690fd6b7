/*
 * Builds a window from a layout and brings it up in two stages: the form first paints controls
 * that have no widget, then makeControlWindows gives them widgets, tab order and focus. The
 * controls keep their own state; the form decides when a widget is made and how it is stacked.
 * Click, key and closing handlers run through the toolkit's dispatch. Whether the user or the
 * program closes the window, closed() runs the unloaded event once and hands the form back to the
 * toolkit.
 */
#include "ui/qt/QtForm.h"

#include "platform/Error.h"
#include "ui/ControlRules.h"
#include "ui/Metrics.h"
#include "ui/qt/QtAccessibility.h"
#include "ui/qt/QtControl.h"
#include "ui/qt/QtResources.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/QtWidgets.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace trevnik::ui::qt {

QtForm::QtForm(QtToolkit& toolkit, const ui::FormLayout& layout, ui::FormEvents events)
    : m_toolkit(toolkit), m_events(std::move(events))
{
    build(layout);
}

QtForm::~QtForm()
{
    // Null if the window has closed and deleted itself (WA_DeleteOnClose).
    delete m_window.data();
}

FormWindow* QtForm::formWindow() const
{
    return static_cast<FormWindow*>(m_window.data());
}

void QtForm::build(const ui::FormLayout& layout)
{
    makeFormWindow(layout);
    m_icon = layout.icon;
    m_pointerIcon = layout.pointerIcon;
    m_pointerHot = QPoint(layout.pointerHotX, layout.pointerHotY);
    for (const ui::ControlSpec& spec : layout.controls)
        addControl(spec);
    // Waits until all controls exist, as a label may come after the control it names.
    nameLabelledControls();

    FormWindow* window = formWindow();
    // A window read out like a dialog is one; any other is an application's
    // frame, whose title a screen reader's read-title command says.
    setAccessibleRole(*window, layout.readAloudOnOpen ? QAccessible::Dialog : QAccessible::Window);
    window->drawControls = [this](QPainter& painter) { drawControls(painter); };
    window->makeControls = [this] { makeControlWindows(); };
}

void QtForm::makeFormWindow(const ui::FormLayout& layout)
{
    auto* window = new FormWindow;
    m_window = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->mayClose = [this] { return userMayClose(); };
    window->onClosed = [this] { closed(); };
    window->setWindowTitle(QString::fromStdString(layout.title));
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, nativeColour(layout.back, windowPalette));
    window->setPalette(windowPalette);
    window->setAutoFillBackground(true);
    window->resize(ui::pixelsFromTwips(layout.clientWidth), ui::pixelsFromTwips(layout.clientHeight));
}

void QtForm::addControl(const ui::ControlSpec& spec)
{
    auto control = std::make_unique<QtControl>(*this, spec, m_window->palette(), m_window->font());
    if (auto click = m_events.click.find(spec.name); click != m_events.click.end())
        control->onClick = [this, handler = click->second] { m_toolkit.dispatch(handler); };
    if (auto key = m_events.keyPress.find(spec.name); key != m_events.keyPress.end()) {
        // keyAscii goes through by reference: a handler that sets it to 0 changes the caller's
        // value, which swallows the key.
        control->onKeyPress = [this, handler = key->second](int& keyAscii) {
            m_toolkit.dispatch([&] { handler(keyAscii); });
        };
    }
    // Comes after the handlers: a text box given text makes its widget here, and the widget copies
    // the handlers.
    control->setText(spec.caption);
    if (spec.fore)
        control->setForeColour(*spec.fore);
    if (!ui::formDrawsUntilMade(spec.kind, spec.caption))
        makeWindowNow(*control);
    // On equal tab indices the earlier control in the layout wins.
    if (ui::takesFocus(spec.kind) && (!m_firstFocus || spec.tabIndex < m_firstFocus->tabIndex()))
        m_firstFocus = control.get();
    m_controls.push_back(std::move(control));
}

namespace {

// The same, down to which of its parts were set rather than inherited.
template <typename Shared>
Shared sharedOne(std::vector<Shared>& pool, const Shared& wanted)
{
    const auto same = std::find_if(pool.begin(), pool.end(), [&](const Shared& s) {
        // Equal values are not enough: the resolve mask decides what a widget later inherits, so
        // two fonts that look alike may behave differently.
        return s == wanted && s.resolveMask() == wanted.resolveMask();
    });
    // Qt fonts and palettes are reference counted, so the returned copies share one set of data.
    return same != pool.end() ? *same : pool.emplace_back(wanted);
}

}  // namespace

QPalette QtForm::shared(const QPalette& palette)
{
    return sharedOne(m_palettes, palette);
}

QFont QtForm::shared(const QFont& font)
{
    return sharedOne(m_fonts, font);
}

void QtForm::nameLabelledControls()
{
    for (const auto& control : m_controls) {
        const std::string& by = control->accessible().labelledBy;
        if (by.empty())
            continue;
        for (const auto& label : m_controls) {
            if (label->name() == by)
                label->names(*control);
        }
    }
}

const QCursor& QtForm::customPointer()
{
    if (!m_pointer)
        m_pointer = pointer(m_pointerIcon, m_pointerHot.x(), m_pointerHot.y());
    return *m_pointer;
}

void QtForm::drawControls(QPainter& painter)
{
    const QStyle& style = *m_window->style();
    const QPalette::ColorGroup group = m_window->palette().currentColorGroup();
    for (const auto& control : m_controls) {
        if (!control->widget())
            control->drawOnForm(painter, style, group);
    }
}

void QtForm::redraw(const QRect& area)
{
    if (m_window)
        m_window->update(area);
}

void QtForm::makeWindowNow(QtControl& control)
{
    if (!m_window)
        return;
    control.makeWindow(m_window);
    // Qt leaves a child added to a visible window hidden until it is shown; before that, showing
    // the window shows its children too.
    if (m_window->isVisible())
        control.widget()->show();
}

// A widget made after the others goes where the layout puts it among them,
// under the next control that has one.
void QtForm::makeWindowInPlace(QtControl& control)
{
    makeWindowNow(control);
    QWidget* made = control.widget();
    if (!made)
        return;
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [&](const auto& c) { return c.get() == &control; });
    for (++it; it != m_controls.end(); ++it) {
        // With A, B and C in layout order and only A and C having widgets, B's is made on top of
        // both and then put under C. Without a later widget it stays on top.
        if (QWidget* next = (*it)->widget()) {
            made->stackUnder(next);
            break;
        }
    }
}

void QtForm::focusOnceMade(QtControl* control, Qt::FocusReason reason)
{
    // Keeps one request: a later one replaces it, as the last focus call would win among widgets.
    m_pendingFocus = control;
    m_pendingFocusReason = reason;
}

// Made after the first frame: each widget takes over the pixels the form drew
// for it, and the window looks the same throughout.
void QtForm::makeControlWindows()
{
    if (m_controlWindowsMade || !m_window)
        return;
    m_controlWindowsMade = true;
    FormWindow* window = formWindow();
    window->makeControls = nullptr;

    // New children go on top of the stack, and raising the ones made earlier moves them there too,
    // so walking the controls in order leaves the stack in layout order.
    for (const auto& control : m_controls) {
        if (QWidget* made = control->widget()) {
            made->raise();  // stacked in layout order, as the form drew them
        } else if (!control->waitsToSpeak()) {
            makeWindowNow(*control);
        }
    }
    // Waits for the loop above, since a label may be made before the control it names.
    for (const auto& control : m_controls)
        control->relateToLabelled();
    setUpTabOrder();
    if (QtControl* focus = std::exchange(m_pendingFocus, nullptr))
        focus->widget()->setFocus(m_pendingFocusReason);
    // The window manager reads the icon when it changes; no need to hold the
    // first frame for it.
    if (!m_icon.empty())
        window->setWindowIcon(icon(m_icon));
}

void QtForm::setUpTabOrder()
{
    std::vector<QtControl*> tabOrder;
    for (const auto& control : m_controls) {
        if (ui::takesFocus(control->kind()))
            tabOrder.push_back(control.get());
    }
    // Tab indices 2, 0, 1 become 0, 1, 2 and are linked pairwise below, 0 to 1 and 1 to 2; equal
    // indices keep layout order.
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const QtControl* a, const QtControl* b) { return a->tabIndex() < b->tabIndex(); });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1]->widget(), tabOrder[i]->widget());
}

ui::Control& QtForm::control(std::string_view name)
{
    if (!m_unloaded) {
        for (const auto& control : m_controls) {
            if (control->name() == name)
                return *control;
        }
    }
    throw platform::Error(platform::ErrorKind::NoSuchControl, "No control is named '" + std::string(name) + "'");
}

QWidget* QtForm::widget(std::string_view name)
{
    makeControlWindows();
    for (const auto& control : m_controls) {
        if (control->name() == name) {
            // A status message that has not spoken yet was passed over by makeControlWindows.
            if (!control->widget())
                makeWindowInPlace(*control);
            return control->widget();
        }
    }
    return nullptr;
}

void QtForm::show()
{
    if (m_unloaded || !m_window)
        return;
    if (!m_shown && !m_controlWindowsMade)
        formWindow()->watchNativeWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (!m_shown) {
        m_shown = true;
        // Only the first time, and not over a focus request that still waits for its widget.
        if (m_firstFocus && !m_pendingFocus)
            m_firstFocus->focus(Qt::ActiveWindowFocusReason);
    }
}

// closed() is called directly when no window is left to report its closing.
void QtForm::unload()
{
    if (m_unloaded)
        return;
    if (m_window)
        formWindow()->closeByProgram();
    else
        closed();
}

bool QtForm::userMayClose()
{
    if (!m_events.closing)
        return true;
    // Stays true when the handler throws before it answers.
    bool allowed = true;
    m_toolkit.dispatch([&] { allowed = m_events.closing(); });
    // A handler that failed has ended the program, and the window goes too.
    return allowed || m_toolkit.hasEnded();
}

void QtForm::closed()
{
    if (m_unloaded)
        return;
    // Set before the handler runs, so that an unload() from it returns at once and a control
    // lookup throws.
    m_unloaded = true;
    if (m_events.unloaded)
        m_events.unloaded();
    // Comes last: the toolkit owns the form and may destroy it here, so no member may be used
    // afterwards.
    m_toolkit.release(this);
}

}  // namespace trevnik::ui::qt
