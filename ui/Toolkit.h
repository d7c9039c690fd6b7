#pragma once
// The window toolkit as the program sees it: windows described as data,
// controls found by name, captions, colours, focus, message boxes and the
// events Load, Click and KeyPress. Backends (Qt today) build real windows from
// a FormLayout; tests use a fake. Nothing here knows a toolkit.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevnik::ui {

// A colour as &H00BBGGRR; with the top bit set (&H800000xx) it names the
// system colour with index xx.
struct Colour {
    std::uint32_t value = 0;

    bool isSystem() const noexcept { return (value & 0x80000000u) != 0; }
    int red() const noexcept { return int(value & 0xFF); }
    int green() const noexcept { return int((value >> 8) & 0xFF); }
    int blue() const noexcept { return int((value >> 16) & 0xFF); }
    friend bool operator==(Colour, Colour) = default;
};

// Parses "&H" followed by up to eight hex digits, with an optional trailing
// '&'. Throws platform::Error(TypeMismatch) on anything else.
Colour parseColour(std::string_view text);

enum class ControlKind {
    Label,
    Button,      // graphical style: flat face filled with its back colour
    PushButton,  // the system's standard push button
    TextBox,     // single line
    Picture,     // shows an image at its natural size
    Line,        // horizontal line from left to left + width at top
};

enum class Alignment { Left, Right, Centre };

enum class Pointer { Default, Custom };

struct Font {
    std::string family;
    double points = 0;
    bool bold = false;
    bool underline = false;
};

// Rectangle in twips from the top-left corner of the client area.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A word or sign that a screen reader should say otherwise than it is
// written: "*" said as "times".
struct SpokenWord {
    std::string written;
    std::string said;
};

// What a screen reader is told of a control beyond what it reads from the
// control itself.
struct AccessibleSpec {
    // The control's name where it has no caption to read, as for a picture.
    std::string name;
    // The label whose caption names this control, as the question names the
    // answer box; the name follows the caption.
    std::string labelledBy;
    // A status message: what the program announces through it is spoken at
    // once, without the focus moving.
    bool status = false;
    // A label that opens an address when clicked.
    bool link = false;
    // How the caption is said where it is written otherwise.
    std::vector<SpokenWord> spoken;
};

struct ControlSpec {
    ControlKind kind = ControlKind::Label;
    std::string name;
    std::string caption;
    Rect rect;
    std::optional<Colour> back;  // nullopt: the toolkit's default
    std::optional<Colour> fore;
    std::optional<Font> font;
    Alignment alignment = Alignment::Left;
    int tabIndex = -1;  // -1: no tab position (pictures, lines)
    Pointer pointer = Pointer::Default;
    std::string picture;  // resource name of a Picture's image
    AccessibleSpec accessible;
};

// The caption as a screen reader should say it: each of the control's spoken
// words in place of the written one.
std::string spokenText(const AccessibleSpec& accessible, std::string_view caption);

struct FormLayout {
    std::string name;
    std::string title;
    int clientWidth = 0;  // twips
    int clientHeight = 0;
    Colour back;
    std::string icon;  // resource name
    // The custom pointer: an icon resource and the pixel it points with.
    std::string pointerIcon;
    int pointerHotX = 0;
    int pointerHotY = 0;
    // A screen reader reads the window's texts out when it opens, as it reads
    // a dialog's.
    bool readAloudOnOpen = false;
    std::vector<ControlSpec> controls;
};

class Form;

// What the program runs for each event. A handler may throw; an error that
// leaves a handler is reported by the toolkit, which then ends the program.
struct FormEvents {
    // Runs once, after the controls exist and before the window is first shown.
    std::function<void(Form& self)> load;
    std::map<std::string, std::function<void()>, std::less<>> click;
    // Receives the character code before the control acts on the key; setting
    // it to 0 swallows the key.
    std::map<std::string, std::function<void(int& keyAscii)>, std::less<>> keyPress;
    // The user asks to close the window (its close button, Alt+F4); false
    // keeps it open. Not asked when the program unloads the window or ends.
    std::function<bool()> closing;
    // The window was closed and destroyed, by the program or by the user.
    std::function<void()> unloaded;
};

class Control {
public:
    virtual ~Control() = default;
    // Caption of a label or button, text of a text box.
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
    virtual void setForeColour(Colour colour) = 0;
    virtual void setFocus() = 0;
    // Has a screen reader say `spoken` now, without moving the focus, even
    // when it is what was said last. Only a status message's control speaks;
    // on another it does nothing, and the caption never changes.
    virtual void announce(std::string_view spoken) = 0;
};

class Form {
public:
    virtual ~Form() = default;
    // Throws platform::Error(NoSuchControl) for a name the form does not have.
    virtual Control& control(std::string_view name) = 0;
    // Modeless, without an owner; brings an already shown window to the front.
    virtual void show() = 0;
    // Closes and destroys the window; `unloaded` runs, and the Form object must
    // not be used afterwards.
    virtual void unload() = 0;
};

// The buttons and the icon of a message box, added together.
enum MessageStyle : int {
    kOkOnly = 0,
    kRetryCancel = 5,
    kCriticalStop = 16,
    kExclamation = 48,
    kInformation = 64,
};

// The button the user dismissed a message box with.
enum MessageAnswer : int { kOk = 1, kCancel = 2, kRetry = 4 };

class Toolkit {
public:
    virtual ~Toolkit() = default;
    // Creates the window and runs its Load event before it is first shown.
    // The toolkit owns the form until it is unloaded.
    virtual Form& createForm(const FormLayout& layout, FormEvents events) = 0;
    // Modal; returns the button the user dismissed it with. Closing a box
    // that has a Cancel button answers kCancel.
    virtual int messageBox(std::string_view text, std::string_view title, int style) = 0;
    // Closes every window at once; no further event is delivered, and the
    // program ends with the exit code.
    virtual void endProgram(int exitCode = 0) = 0;
};

// Runs an event handler. An error that the handler lets out is shown in a
// message box that says what failed, and ends the program with exit code 1.
// Returns whether the handler completed.
bool runHandler(Toolkit& toolkit, const std::function<void()>& handler) noexcept;

}  // namespace trevnik::ui
