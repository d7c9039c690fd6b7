#include "screens/InstructionsWindow.h"

#include "platform/Translation.h"
#include "screens/PerCatalog.h"

#include <memory>

namespace trevnik::screens {

namespace {

constexpr ui::Colour kBack{0x00C0FFC0};

ui::FormLayout makeLayout()
{
    ui::FormLayout f;
    f.name = "FrmInst";
    // TRANSLATORS: the title of the instructions window.
    f.title = platform::tr("Instructions");
    f.clientWidth = 6375;
    f.clientHeight = 2595;
    f.back = kBack;
    f.icon = "icon.ico";
    f.readAloudOnOpen = true;

    ui::ControlSpec close;
    close.kind = ui::ControlKind::PushButton;
    close.name = "CmdClose";
    // TRANSLATORS: the button that closes the instructions window, at most
    // 6 characters.
    close.caption = platform::trContext("a button that closes a window", "Close");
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

std::string makeText()
{
    // TRANSLATORS: the instructions are four sentences, each on a line of its
    // own of at most 65 characters.
    return platform::tr("Click the times table of your choice.") + "\r\r" +
           platform::tr("Enter your answer to the question that appears.") + "\r\r" +
           // TRANSLATORS: name the button "Submit Answer" as it is translated,
           // with no quotation marks around it: screen readers say most of
           // them aloud, though not the straight ' of the English.
           platform::tr("Hit return or click 'Submit Answer'.") + "\r\r" +
           platform::tr("Watch your score increase or decrease.");
}

}  // namespace

const ui::FormLayout& instructionsWindowLayout()
{
    static std::map<std::uint64_t, ui::FormLayout> layouts;
    return perCatalog(layouts, makeLayout);
}

const std::string& instructionText()
{
    static std::map<std::uint64_t, std::string> texts;
    return perCatalog(texts, makeText);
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
