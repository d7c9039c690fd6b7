// The freedesktop launcher that the desktop shortcut writes on Linux, read
// back the way a desktop reads it, in a scratch home folder.

#include "Fakes.h"
#include "ScopedEnv.h"

#include "desktop/DesktopShortcut.h"
#include "platform/Error.h"
#include "platform/ScriptingShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#ifndef TREVNIK_ASSETS_DIR
#error "TREVNIK_ASSETS_DIR must name the assets folder"
#endif

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::ScopedEnv;
using testing::ScratchFolder;
using testing::writeBytes;

// --- A reader of desktop entries, written from the Desktop Entry rules ---

// A value of type string: \s, \n, \t, \r and \\ are escapes, and no other
// backslash sequence is allowed.
std::string unescapeString(const std::string& value)
{
    // Failures here are non-fatal: an unknown escape is reported and dropped, and reading goes on,
    // so one bad value still shows the rest of its text.
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // Steps onto the character after the backslash. The end check has to come before value[i]
        // is read below.
        if (++i == value.size()) {
            ADD_FAILURE() << "value ends in a backslash: " << value;
            break;
        }
        switch (value[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: ADD_FAILURE() << "unknown escape \\" << value[i] << " in " << value;
        }
    }
    return out;
}

// The keys of the [Desktop Entry] group, values unescaped.
std::map<std::string, std::string> readDesktopEntry(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::string group;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // When the last line has no line end, end becomes text.size(), so start lands one past it
        // and the loop stops after this line.
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line has no line end";
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            EXPECT_EQ(line.back(), ']') << line;
            // Drops both brackets: "[Desktop Entry]" has 15 characters, and the 13 from index 1
            // are the name.
            group = line.substr(1, line.size() - 2);
            continue;
        }
        if (group.empty())
            ADD_FAILURE() << "key before the first group: " << line;
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            ADD_FAILURE() << "line without '=': " << line;
            continue;
        }
        std::string key = line.substr(0, equals);
        // Blanks around the equals sign don't count, so "Name = x" gives the key "Name" and the
        // value "x". Blanks at the end of the value are kept, which matters for folders whose
        // names end in one.
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::size_t valueStart = equals + 1;
        while (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        // Lines of other groups are checked for their form above, but their keys are not
        // collected.
        if (group != "Desktop Entry")
            continue;
        // Checked before the assignment, since the map would otherwise let a second line replace
        // the first without a trace.
        EXPECT_EQ(keys.count(key), 0u) << "key twice: " << key;
        // Unescaping comes after the blanks are trimmed, so a leading blank written as \s
        // survives. It undoes only the string level; the quoting inside Exec is left for
        // execArguments.
        keys[key] = unescapeString(line.substr(valueStart));
    }
    return keys;
}

// The arguments of an unescaped Exec value. Outside quotes the reserved
// characters may not appear; inside double quotes a backslash may escape
// only ", `, $ and \; %% stands for %, and no field code is expected.
std::vector<std::string> execArguments(const std::string& exec)
{
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty quoted argument from no argument: "" yields one empty string, while a run of
    // blanks yields nothing.
    bool inArgument = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ') {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        // %% is folded both here and inside quotes. A single % is reported and left out of the
        // argument.
        if (c == '%') {
            if (i + 1 < exec.size() && exec[i + 1] == '%') {
                current += '%';
                ++i;
            } else {
                ADD_FAILURE() << "field code in " << exec;
            }
            continue;
        }
        if (c != '"') {
            if (reserved.find(c) != std::string::npos)
                ADD_FAILURE() << "unquoted reserved character '" << c << "' in " << exec;
            current += c;
            continue;
        }
        // Reads up to the closing quote and leaves i on it, so the outer loop goes on behind it.
        // The argument stays open: a"b c"d is the one argument ab cd.
        for (++i;; ++i) {
            if (i >= exec.size()) {
                ADD_FAILURE() << "unterminated quote in " << exec;
                break;
            }
            const char q = exec[i];
            if (q == '"')
                break;
            // The second of two levels of backslashes. One backslash in a path is two inside the
            // quotes and four in the file: unescapeString turns four into two, and this step turns
            // two into one.
            if (q == '\\') {
                const char next = i + 1 < exec.size() ? exec[i + 1] : '\0';
                if (std::string("\"`$\\").find(next) == std::string::npos || next == '\0')
                    ADD_FAILURE() << "backslash before '" << next << "' in " << exec;
                current += next;
                // Skips the escaped character, so that an escaped quote does not end the quoted
                // part.
                ++i;
            } else if (q == '%') {
                if (i + 1 < exec.size() && exec[i + 1] == '%') {
                    current += '%';
                    ++i;
                } else {
                    ADD_FAILURE() << "field code in " << exec;
                }
            } else {
                current += q;
            }
        }
    }
    // The last argument has no blank after it to close it.
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

// --- The writer, in a scratch home ---

class LauncherTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so folder exists before home() and
    // noTools() ask it for paths. The environment members are declared last and thus destroyed
    // first, before the scratch folder they point into. PATH names a folder that stays empty, so a
    // test that needs a tool has to supply it.
    LauncherTest()
        : m_home("HOME", home()),
          m_config("XDG_CONFIG_HOME", std::nullopt),
          m_data("XDG_DATA_HOME", std::nullopt),
          m_path("PATH", noTools())
    {
    }

    std::string home() const { return folder.file("home"); }
    std::string desktop() const { return home() + "/Desktop"; }
    std::string launcher() const { return desktop() + "/Quorrin.desktop"; }
    std::string noTools() const { return folder.file("no-tools"); }

    void SetUp() override
    {
        fs::create_directories(desktop());
        fs::create_directories(noTools());
    }

    // The shortcut as the button makes it, for the program at `target`.
    void makeShortcut(const std::string& target)
    {
        // Has to precede the call: functions was built while programPath was still empty, and the
        // tests expect each launcher to carry the path assigned here.
        programPath = target;
        functions.CreateDesktopShortcut();
    }

    // Reads from the default Desktop folder; a test that configures another one has to read its
    // file directly.
    std::map<std::string, std::string> readLauncher() const { return readDesktopEntry(readBytes(launcher())); }

    ScratchFolder folder;
    std::string programPath;
    desktop::DesktopShortcut functions{programPath, platform::createScriptingShell};

private:
    ScopedEnv m_home;
    ScopedEnv m_config;
    ScopedEnv m_data;
    ScopedEnv m_path;
};

TEST_F(LauncherTest, launcherHasTheKeysADesktopNeeds)
{
    makeShortcut("/opt/trevnik/Trevnik");
    const auto keys = readLauncher();
    // With no XDG_DATA_HOME, the icon belongs in the default data folder under the scratch home.
    const std::string icon = home() + "/.local/share/icons/quorrin.png";
    const std::map<std::string, std::string> expected = {
        {"Type", "Application"}, {"Version", "1.0"},          {"Name", "Quorrin"},
        {"Comment", "Quorrin"},  {"Exec", "\"/opt/trevnik/Trevnik\""}, {"Path", desktop()},
        {"Terminal", "false"},   {"Icon", icon},
    };
    // Comparing whole maps makes an extra key fail as well as a missing or wrong one.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(functions.desktopFolder(), desktop());
    // The icon is the program's own, whatever folder it was started from.
    EXPECT_EQ(readBytes(icon), readBytes(TREVNIK_ASSETS_DIR "/icon.png"));
}

struct HostilePath {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::string folder;  // under the scratch folder
};

class LauncherExecTest : public LauncherTest, public ::testing::WithParamInterface<HostilePath> {};

TEST_P(LauncherExecTest, execStartsExactlyTheProgram)
{
    // The program is not created: this test looks at the written text and starts nothing.
    const std::string target = folder.file(GetParam().folder) + "/Trevnik";
    makeShortcut(target);
    const auto keys = readLauncher();
    // Fatal, because keys.at below would throw without the key.
    ASSERT_EQ(keys.count("Exec"), 1u);
    // A path with a percent sign goes through the shell as its argument,
    // since desktops look for the program before they undo %%.
    const std::vector<std::string> expected =
        target.find('%') == std::string::npos ? std::vector<std::string>{target}
                                              : std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\"", target};
    // In the shell form, the argument after the command text becomes $0. The quoted "$0" is
    // expanded once and not split or parsed again, so the path arrives unchanged.
    EXPECT_EQ(execArguments(keys.at("Exec")), expected) << keys.at("Exec");
}

// The cases percents and everythingAtOnce contain a percent sign and so expect the shell form; the
// others expect the path as the single argument. In lineBreakAndTab the line break must be written
// as \n, or readDesktopEntry would see two lines.
INSTANTIATE_TEST_SUITE_P(
    Paths, LauncherExecTest,
    ::testing::Values(HostilePath{"spaces", "Times Tables  for Kim"},
                      HostilePath{"doubleQuotes", "the \"best\" game"},
                      HostilePath{"singleQuotes", "Kim's games"},
                      HostilePath{"backslashes", "back\\slash\\\\two"},
                      HostilePath{"dollars", "$HOME and ${PATH} $"},
                      HostilePath{"percents", "100% %f %U %%"},
                      HostilePath{"backticks", "`id` and $(id)"},
                      HostilePath{"nonAscii", "Übungen für Zoë – 九九"},
                      HostilePath{"shellCharacters", "a;b&c|d<e>f*g?h#i~j=k"},
                      HostilePath{"lineBreakAndTab", "line\nbreak\tand\rreturn"},
                      HostilePath{"blanksAtTheEnds", " lead and trail "},
                      HostilePath{"everythingAtOnce", " \"'\\$%`;&|<>*?#()~ ü\t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, pathKeyKeepsAnOddDesktopFolder)
{
    // Ends in a blank on purpose: the name must keep it on the way in from user-dirs.dirs and on
    // the way out to the Path key.
    const std::string odd = home() + "/My \"Desk\\top\" $ ";
    fs::create_directories(odd);
    fs::create_directories(home() + "/.config");
    // As xdg-user-dirs writes it: ", \, $ and ` take a backslash.
    writeBytes(home() + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\\top\\\" \\$ \"\n");
    makeShortcut("/opt/trevnik/Trevnik");
    const std::string file = odd + "/Quorrin.desktop";
    ASSERT_TRUE(fs::exists(file));
    // Path is a plain string, so unescaping it once must give the folder back, with no Exec
    // quoting to undo.
    EXPECT_EQ(readDesktopEntry(readBytes(file)).at("Path"), odd);
}

TEST_F(LauncherTest, launcherIsExecutableAndWritableByItsOwnerOnly)
{
    // Even when new files would be writable by everyone.
    const mode_t old = ::umask(0);
    // The umask belongs to the whole process, so it is put back right after this call, before any
    // check can leave the test.
    makeShortcut("/opt/trevnik/Trevnik");
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat(launcher().c_str(), &info), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so a stray one of those
    // would fail too.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((home() + "/.local/share/icons/quorrin.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(LauncherTest, pressingTwiceLeavesOneUpToDateFile)
{
    makeShortcut("/opt/first/Trevnik");
    // A launcher that the user made read-only is replaced all the same.
    fs::permissions(launcher(), fs::perms::owner_read);
    makeShortcut("/opt/second/Trevnik");
    // Lists everything in the folder, so a leftover temporary or backup file would show up as well
    // as a second launcher.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(desktop()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"Quorrin.desktop"});
    // The quotes are still there because readLauncher undoes only the string escapes.
    EXPECT_EQ(readLauncher().at("Exec"), "\"/opt/second/Trevnik\"");
}

TEST_F(LauncherTest, missingDesktopIsAnErrorThatNamesIt)
{
    // Removes only an empty folder, so this has to happen before a launcher is made.
    fs::remove(desktop());
    try {
        makeShortcut("/opt/trevnik/Trevnik");
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.kind(), platform::ErrorKind::FileIo);
        EXPECT_NE(std::string(error.what()).find(desktop()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos) << error.what();
    }
    EXPECT_EQ(functions.desktopFolder(), desktop());
    // The failed attempt must not have created the folder on its way.
    EXPECT_FALSE(fs::exists(desktop()));
}

TEST_F(LauncherTest, aTargetThatNoLauncherCanHoldIsRefused)
{
    // In turn: a control character, a UTF-8 lead byte without its continuation byte, a surrogate
    // (U+D800) encoded as UTF-8, and an empty path.
    for (const std::string& bad : {std::string("/opt/bell\a/Trevnik"), std::string("/opt/\xC3(/Trevnik"),
                                  std::string("/opt/\xED\xA0\x80/Trevnik"), std::string()}) {
        EXPECT_THROW(makeShortcut(bad), platform::Error) << bad;
        // Checked after each refusal, so a launcher written before the error was raised would be
        // noticed.
        EXPECT_FALSE(fs::exists(launcher())) << bad;
    }
}

TEST_F(LauncherTest, launcherIsMarkedTrustedWithGio)
{
    const std::string tools = folder.file("tools");
    const std::string received = folder.file("gio-arguments");
    fs::create_directories(tools);
    writeBytes(tools + "/gio", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + received + "'\n");
    fs::permissions(tools + "/gio", fs::perms::owner_all);
    // Takes the place of the fixture's empty PATH until the end of this test.
    ScopedEnv path("PATH", tools);
    makeShortcut("/opt/trevnik/Trevnik");
    // Read straight after the call, so this also relies on gio having finished by the time
    // makeShortcut returns.
    EXPECT_EQ(readBytes(received), "set\n" + launcher() + "\nmetadata::trusted\ntrue\n");
}

struct DesktopCase {
    const char* name;
    std::string userDirs;  // contents of user-dirs.dirs; empty: no file
    std::string expected;  // "~" stands for the home folder
    bool otherConfigHome = false;
};

class DesktopFolderTest : public LauncherTest, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(DesktopFolderTest, foundAsTheUserConfiguredIt)
{
    const DesktopCase& c = GetParam();
    const std::string config = c.otherConfigHome ? folder.file("config") : home() + "/.config";
    fs::create_directories(config);
    if (!c.userDirs.empty())
        writeBytes(config + "/user-dirs.dirs", c.userDirs);
    // Set in both cases, over the fixture's own setting: to the other folder when the case asks
    // for it, else to no value, which makes ~/.config count.
    ScopedEnv configHome("XDG_CONFIG_HOME",
                         c.otherConfigHome ? std::optional<std::string>(config) : std::nullopt);
    std::string expected = c.expected;
    // True only for a tilde at the very start: "~/Two" becomes home() + "/Two", and "~" alone
    // becomes home().
    if (expected.rfind("~", 0) == 0)
        expected = home() + expected.substr(1);
    // Asks the shell directly and writes no launcher, so the configured folders need not exist.
    EXPECT_EQ(platform::createScriptingShell()->specialFolders("Desktop"), expected);
}

// A trailing slash is dropped from the result. Relative or unquoted values and similar keys leave
// the default ~/Desktop. The last case passes true to put the file in another config folder.
INSTANTIATE_TEST_SUITE_P(
    UserDirs, DesktopFolderTest,
    ::testing::Values(
        DesktopCase{"noFile", "", "~/Desktop"},
        DesktopCase{"home", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
                    "~/Schreibtisch"},
        DesktopCase{"absoluteWithSlash", "XDG_DESKTOP_DIR=\"/srv/desks/kim/\"\n", "/srv/desks/kim"},
        DesktopCase{"homeItself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "~"},
        DesktopCase{"relativeIgnored", "XDG_DESKTOP_DIR=\"Desk\"\n", "~/Desktop"},
        DesktopCase{"unquotedIgnored", "XDG_DESKTOP_DIR=$HOME/Desk\n", "~/Desktop"},
        DesktopCase{"otherKeysIgnored", "XDG_DOWNLOAD_DIR=\"$HOME/Down\"\nXDG_DESKTOPS_DIR=\"$HOME/No\"\n",
                    "~/Desktop"},
        DesktopCase{"lastLineWins", "XDG_DESKTOP_DIR=\"$HOME/One\"\n  XDG_DESKTOP_DIR = \"$HOME/Two\"\n",
                    "~/Two"},
        DesktopCase{"configHomeFromTheEnvironment", "XDG_DESKTOP_DIR=\"$HOME/Elsewhere\"\n", "~/Elsewhere", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, relativeConfigHomeIsIgnored)
{
    fs::create_directories(home() + "/.config");
    writeBytes(home() + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Real\"\n");
    ScopedEnv configHome("XDG_CONFIG_HOME", "relative/config");
    // Getting Real rather than the default Desktop shows that ~/.config was read in place of the
    // relative folder.
    EXPECT_EQ(platform::createScriptingShell()->specialFolders("Desktop"), home() + "/Real");
}

// The desktop's own launcher code (GLib's, through gio) starts the file that
// a hostile path names, in the desktop folder, and nothing else.
TEST_F(LauncherTest, gioLaunchStartsTheTargetOfAHostilePath)
{
    // An absolute path, because the fixture's PATH leads to no tools.
    const char* gio = "/usr/bin/gio";
    if (!fs::exists(gio))
        GTEST_SKIP() << "gio is not installed";
    // One name without a percent sign and one with it, so that both forms of Exec are really
    // started.
    for (const char* name : {"a \"b\" 'c' \\d $e `g` \u00FC;h&i=j", "100% %f %%U \"q\" $x"}) {
        const std::string programFolder = folder.file(name);
        fs::create_directories(programFolder);
        const std::string program = programFolder + "/Trevnik";
        const std::string marker = folder.file("started");
        // Both rounds share the marker, so an old one would pass for the second program's output.
        fs::remove(marker);
        // Writes three lines: the path it was started by, the number of its arguments and its
        // working folder.
        writeBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" \"$(pwd)\" > '" + marker + "'\n");
        fs::permissions(program, fs::perms::owner_all);
        makeShortcut(program);

        const std::string command = std::string(gio) + " launch '" + launcher() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << name;
        // gio returns once the program is started; it may not have run yet.
        const auto lines = [&] {
            const std::string text = readBytes(marker);
            return std::count(text.begin(), text.end(), '\n');
        };
        // Waits for all three lines, since the redirection creates the file before anything is in
        // it. After 3000 rounds of 10 ms, about 30 seconds, it gives up and the comparison below
        // fails.
        for (int i = 0; i < 3000 && lines() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The 0 shows that no part of the path was split off as an argument.
        EXPECT_EQ(readBytes(marker), program + "\n0\n" + desktop() + "\n") << name;
    }
}

}  // namespace
}  // namespace trevnik
