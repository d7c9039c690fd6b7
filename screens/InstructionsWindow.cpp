#include "screens/InstructionsWindow.h"

#include <memory>

namespace trevnik::screens {

namespace {

constexpr ui::Colour kBack{0x00C0FFC0};

ui::FormLayout makeLayout()
{
    ui::FormLayout f;
    f.name = "FrmInst";
    f.title = "Instructions";
    f.clientWidth = 6375;
    f.clientHeight = 2595;
    f.back = kBack;
    f.icon = "icon.ico";
    f.readAloudOnOpen = true;

    ui::ControlSpec close;
    close.kind = ui::ControlKind::PushButton;
    close.name = "CmdClose";
    close.caption = "Close";
    close.rect = {2760, 2040, 975, 375};
    close.alignment = ui::Alignment::Centre;
    close.tabIndex = 0;
    f.controls.push_back(close);

    ui::ControlSpec text;
    text.kind = ui::ControlKind::Label;
    text.name = "Lbl1";
    text.rect = {240, 120, 5895, 1695};
    text.back = kBack;
    text.font = ui::Font{"Arial", 9.75};
    text.tabIndex = 1;
    f.controls.push_back(text);
    return f;
}

}  // namespace

const ui::FormLayout& instructionsWindowLayout()
{
    static const ui::FormLayout layout = makeLayout();
    return layout;
}

const std::string& instructionText()
{
    static const std::string text = std::string("Click the times table of your choice.") + "\r\r" +
                                    "Enter your answer to the question that appears." + "\r\r" +
                                    "Hit return or click 'Submit Answer'." + "\r\r" +
                                    "Watch your score increase or decrease.";
    return text;
}

ui::FormEvents instructionsWindowEvents(std::function<void()> unloaded)
{
    ui::FormEvents events;
    // The click of "Close" needs the window that Load was given.
    auto self = std::make_shared<ui::Form*>(nullptr);
    events.load = [self](ui::Form& form) {
        *self = &form;
        form.control("Lbl1").setText(instructionText());
    };
    events.click["CmdClose"] = [self] {
        if (*self)
            (*self)->unload();
    };
    events.unloaded = [self, unloaded = std::move(unloaded)] {
        *self = nullptr;
        if (unloaded)
            unloaded();
    };
    return events;
}

}  // namespace trevnik::screens
