#pragma once
// The Qt backend of the toolkit: builds real widgets from a FormLayout
// (QtForm) and delivers their events, one at a time, through ui::runHandler;
// runs the event loop, shows the modal message box and ends the program.
// A QApplication must exist before a QtToolkit is made.

#include "ui/BasicToolkit.h"
#include "ui/Toolkit.h"
#include "ui/qt/QtForm.h"

#include <QObject>

#include <memory>
#include <string_view>

namespace trevnik::ui::qt {

class ScreenReaderArrival;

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
