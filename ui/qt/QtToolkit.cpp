#include "ui/qt/QtToolkit.h"

#include "ui/qt/QtAccessibility.h"
#include "ui/qt/QtResources.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <utility>

namespace trevnik::ui::qt {

namespace {

QMessageBox::Icon messageIcon(int style)
{
    switch (style & 0x70) {
    case ui::kCriticalStop:
        return QMessageBox::Critical;
    case ui::kExclamation:
        return QMessageBox::Warning;
    case ui::kInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

}  // namespace

QtToolkit::QtToolkit() : m_screenReaderArrival(std::make_unique<ScreenReaderArrival>(m_context.get()))
{
    Q_ASSERT(qApp);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setQuitOnLastWindowClosed(true);
    // Consulted before Qt's own, and only for widgets that ask for a role.
    QAccessible::installFactory(accessibleWithRole);
    QAccessible::installActivationObserver(m_screenReaderArrival.get());
    registerFaces();
    // The toolkit's own font, for what the layouts leave to it, such as the
    // "Close" button: the Arial stand-in at 12 points. Every text box lays out
    // its empty text in this font before it gets its own, so a font that the
    // main window uses anyway spares loading and matching one more at start-up.
    QApplication::setFont(messageFont());
}

QtToolkit::~QtToolkit()
{
    QAccessible::removeActivationObserver(m_screenReaderArrival.get());
}

std::unique_ptr<QtForm> QtToolkit::makeForm(const ui::FormLayout& layout, ui::FormEvents events)
{
    return std::make_unique<QtForm>(*this, layout, std::move(events));
}

int QtToolkit::showMessageBox(std::string_view text, std::string_view title, int style)
{
    const bool retry = (style & 7) == ui::kRetryCancel;
    QMessageBox box(messageIcon(style), QString::fromUtf8(title.data(), qsizetype(title.size())),
                    QString::fromUtf8(text.data(), qsizetype(text.size())),
                    retry ? QMessageBox::Retry | QMessageBox::Cancel : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // A message may name a path in any script, so its font may borrow faces.
    QFont font = messageFont();
    font.setStyleStrategy(QFont::PreferDefault);
    box.setFont(font);
    const int pressed = box.exec();
    if (!retry)
        return ui::kOk;
    return pressed == QMessageBox::Retry ? ui::kRetry : ui::kCancel;
}

void QtToolkit::quit(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

int QtToolkit::run()
{
    if (hasEnded())
        return exitCode();
    const int code = QApplication::exec();
    return hasEnded() ? exitCode() : code;
}

void QtToolkit::released()
{
    QTimer::singleShot(0, m_context.get(), [this] { destroyReleased(); });
}

}  // namespace trevnik::ui::qt
