/*
 * Marks widgets with a screen-reader role in a dynamic property, from which the factory later
 * builds their accessible interface, and replays a window's activation to a screen reader that
 * connects late.
 */
#include "ui/qt/QtAccessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace trevnik::ui::qt {

namespace {

constexpr char kAccessibleRole[] = "trevnikAccessibleRole";

class RoleAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const override
    {
        // A label is named by its text unless it was given a name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role)
{
    widget.setProperty(kAccessibleRole, int(role));
}

QAccessibleInterface* accessibleWithRole(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // A widget without the property gets null, which lets Qt go on to its own factories.
    const QVariant role = object->property(kAccessibleRole);
    if (!role.isValid())
        return nullptr;
    return new RoleAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

void ScreenReaderArrival::accessibilityActiveChanged(bool active)
{
    if (!active)
        return;
    // Guarded, because the window may be destroyed before the timer fires.
    QPointer<QWidget> window = QApplication::activeWindow();
    if (!window)
        return;
    QTimer::singleShot(kLinkSettles, m_context, [window] {
        // Another window's activation since then was heard.
        if (!window || window != QApplication::activeWindow())
            return;
        // Qt ignores activating the window that is already active, so the active window is cleared
        // first.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(window);
    });
}

}  // namespace trevnik::ui::qt
