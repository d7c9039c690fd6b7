// "Create a desktop shortcut" through Windows' own "WScript.Shell": the
// shortcut file it leaves on the desktop, read back field by field, and what
// the program hands the scripting shell, seen through a stand-in for it.

#include "DesktopFixture.h"
#include "RedirectedDesktop.h"
#include "ShellLink.h"

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace trevnik {
namespace {

using testing::fileExists;
using testing::parseShellLink;
using testing::readFileBytes;
using testing::RedirectedDesktop;
using testing::ShellLink;
using testing::utf8FromWide;
using testing::wideFromUtf8;

const char* const kShellLinkClsid = "00021401-0000-0000-C000-000000000046";
constexpr std::uint32_t kShowMaximised = 3;

// "WScript.Shell" as this thread's COM hands it out while this lives: a class
// object registered for the shell's class, which CoCreateInstance finds
// before the real one. Its objects answer the members that the shortcut
// procedure uses and write down each call, with its arguments as text.
class StandInShell {
public:
    explicit StandInShell(std::string desktop) : m_desktop(std::move(desktop))
    {
        // CoInitialize returns S_FALSE when the thread is already initialised. That is a success
        // too and needs its own CoUninitialize, so the test is FAILED and not a comparison with
        // S_OK.
        if (FAILED(CoInitialize(nullptr)))
            throw std::runtime_error("CoInitialize failed");
        CLSID shell{};
        // The factory is a member and so is complete before this body runs. REGCLS_MULTIPLEUSE
        // lets one registration serve every creation until it is revoked.
        if (FAILED(CLSIDFromProgID(L"WScript.Shell", &shell)) ||
            FAILED(CoRegisterClassObject(shell, &m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie))) {
            // A constructor that throws gets no destructor call, so the initialisation is undone
            // here.
            CoUninitialize();
            throw std::runtime_error("cannot stand in for WScript.Shell");
        }
    }
    ~StandInShell()
    {
        // The registration has to go while COM is still running on this thread and while m_factory
        // still exists.
        CoRevokeClassObject(m_cookie);
        CoUninitialize();
    }
    // COM holds the address of m_factory, and the objects hold a reference to this one, so it must
    // stay where it is.
    StandInShell(const StandInShell&) = delete;
    StandInShell& operator=(const StandInShell&) = delete;

    // "Member(argument, ...)" for a call, "Member=value" for a property set.
    const std::vector<std::string>& calls() const { return m_calls; }

private:
    enum class Kind { Shell, Folders, Shortcut };

    // Serves as the shell, its folder collection or a shortcut, depending on its kind, which
    // decides the known members and what Invoke returns. It writes into its owner, so it must not
    // outlive the StandInShell.
    class Object final : public IDispatch {
    public:
        Object(StandInShell& owner, Kind kind) : m_owner(owner), m_kind(kind) {}

        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
        {
            if (id != IID_IUnknown && id != IID_IDispatch) {
                *object = nullptr;
                return E_NOINTERFACE;
            }
            *object = static_cast<IDispatch*>(this);
            // Each pointer handed out counts as a reference that the receiver has to release.
            AddRef();
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
        ULONG STDMETHODCALLTYPE Release() override
        {
            // The count is kept in a local because the member is gone after delete this.
            const ULONG left = --m_references;
            if (left == 0)
                delete this;
            return left;
        }
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
        {
            *count = 0;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
        {
            const std::vector<std::wstring>& known = members();
            for (UINT i = 0; i < count; ++i) {
                // The comparison is exact, so a name spelt in another case is unknown.
                const auto found = std::find(known.begin(), known.end(), names[i]);
                if (found == known.end())
                    return DISP_E_UNKNOWNNAME;
                // Ids start at 1 because 0 is DISPID_VALUE, the default member. CreateShortcut, at
                // index 1, gets 2, and Save, at index 4 of the shortcut's list, gets 5.
                ids[i] = DISPID(found - known.begin()) + 1;
            }
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                         EXCEPINFO*, UINT*) override
        {
            const std::vector<std::wstring>& known = members();
            // Turns an id back into its name: 2 on the shell reads index 1, CreateShortcut. The
            // default member is written down as "Item"; it is all the folder collection answers,
            // as its list is empty. Any other id leaves the name empty and is refused.
            const std::string member = id == DISPID_VALUE ? std::string("Item")
                                       : id >= 1 && std::size_t(id) <= known.size()
                                           ? testing::utf8FromWide(known[std::size_t(id) - 1])
                                           : std::string();
            if (member.empty())
                return DISP_E_MEMBERNOTFOUND;
            // The arguments come last first.
            std::vector<std::string> arguments;
            // The index is unsigned, so it is tested before it is lowered: two arguments visit 1
            // and then 0, and none skips the loop.
            for (UINT i = parameters->cArgs; i-- > 0;) {
                const VARIANT& v = parameters->rgvarg[i];
                // A null BSTR means an empty string. A type other than text or a 32-bit integer is
                // written with its number, so an unexpected one shows up when the calls are
                // compared.
                arguments.push_back(v.vt == VT_BSTR ? testing::utf8FromWide(v.bstrVal ? v.bstrVal : L"")
                                    : v.vt == VT_I4 ? std::to_string(v.lVal)
                                                    : "(variant " + std::to_string(v.vt) + ")");
            }
            std::string call = member;
            // A caller may set the method and property-get flags together, so only a property set
            // is told apart. Reading SpecialFolders is therefore written like a call,
            // "SpecialFolders()".
            if (flags & DISPATCH_PROPERTYPUT) {
                call += "=" + (arguments.empty() ? std::string() : arguments.front());
            } else {
                call += "(";
                for (std::size_t i = 0; i < arguments.size(); ++i)
                    call += (i ? ", " : "") + arguments[i];
                call += ")";
            }
            // Written down before the result is considered, so a call whose caller wants no result
            // is listed too.
            m_owner.m_calls.push_back(call);

            if (result && m_kind == Kind::Shell && member == "SpecialFolders") {
                result->vt = VT_DISPATCH;
                // The new object starts with one reference, which passes to the caller with the
                // VARIANT; clearing that releases it.
                result->pdispVal = new Object(m_owner, Kind::Folders);
            } else if (result && m_kind == Kind::Shell && member == "CreateShortcut") {
                result->vt = VT_DISPATCH;
                result->pdispVal = new Object(m_owner, Kind::Shortcut);
            } else if (result && m_kind == Kind::Folders) {
                result->vt = VT_BSTR;
                // The desktop given to the constructor is the answer whichever folder is asked
                // for; the name asked for is seen in the list of calls. The caller frees the
                // string.
                result->bstrVal = SysAllocString(testing::wideFromUtf8(m_owner.m_desktop).c_str());
            }
            return S_OK;
        }

    private:
        // GetIDsOfNames and Invoke both count positions in these lists, so an id means the same
        // member in both.
        const std::vector<std::wstring>& members() const
        {
            static const std::vector<std::wstring> shell{L"SpecialFolders", L"CreateShortcut"};
            static const std::vector<std::wstring> folders{};
            static const std::vector<std::wstring> shortcut{L"Description", L"TargetPath", L"WindowStyle",
                                                            L"WorkingDirectory", L"Save"};
            return m_kind == Kind::Shell ? shell : m_kind == Kind::Folders ? folders : shortcut;
        }

        StandInShell& m_owner;
        Kind m_kind;
        // The first reference belongs to whoever wrote new.
        ULONG m_references = 1;
    };

    class Factory final : public IClassFactory {
    public:
        explicit Factory(StandInShell& owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
        {
            if (id != IID_IUnknown && id != IID_IClassFactory) {
                *object = nullptr;
                return E_NOINTERFACE;
            }
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        // Lives as long as the stand-in, which revokes it.
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override
        {
            *object = nullptr;
            if (outer)
                return CLASS_E_NOAGGREGATION;
            // QueryInterface adds the caller's reference and Release drops the one from new, so
            // the count goes 1, 2, 1. If the interface is refused, it goes from 1 to 0 and the
            // object is freed.
            auto* shell = new Object(m_owner, Kind::Shell);
            const HRESULT result = shell->QueryInterface(id, object);
            shell->Release();
            return result;
        }
        HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    private:
        StandInShell& m_owner;
    };

    std::string m_desktop;
    std::vector<std::string> m_calls;
    Factory m_factory{*this};
    DWORD m_cookie = 0;
};

std::string desktopFolder()
{
    wchar_t path[MAX_PATH];
    // CSIDL_DESKTOPDIRECTORY is the folder on disk, not the shell's virtual desktop, and
    // SHGFP_TYPE_CURRENT asks for its present place rather than the default one. The function
    // expects a buffer of MAX_PATH characters.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return utf8FromWide(path);
}

class ShortcutTest : public testing::DesktopFixture {
protected:
    void SetUp() override
    {
        desktop = desktopFolder();
        ASSERT_FALSE(desktop.empty()) << "this user has no desktop folder";
        shortcut = desktop + "\\Quorrin.lnk";
        // A shortcut left by an earlier run would let a test pass without the program writing one.
        DeleteFileW(wideFromUtf8(shortcut).c_str());
        DesktopFixture::SetUp();
    }
    void TearDown() override { DeleteFileW(wideFromUtf8(shortcut).c_str()); }

    std::vector<std::string> quorrinFilesOnTheDesktop() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(wideFromUtf8(desktop))) {
            const std::string name = utf8FromWide(entry.path().filename().wstring());
            // True for names that begin with "Quorrin", so a second shortcut under a longer name,
            // such as "Quorrin (2).lnk", would be found as well.
            if (name.rfind("Quorrin", 0) == 0)
                names.push_back(name);
        }
        return names;
    }

    std::string desktop;
    std::string shortcut;
};

TEST_F(ShortcutTest, buttonPutsQuorrinOnTheDesktopWithItsFourValues)
{
    click("CmdShortcut");
    // The first message is read only when the check fails, and then the list is not empty.
    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();

    const ShellLink link = parseShellLink(readFileBytes(shortcut));
    EXPECT_EQ(link.headerSize, 0x4Cu);
    EXPECT_EQ(link.linkClsid, kShellLinkClsid);
    EXPECT_EQ(link.showCommand, kShowMaximised);
    EXPECT_EQ(link.targetPath, programFolder + "\\Trevnik.exe");
    // The shortcut starts the program in the desktop folder, not in its own, which is why a later
    // test looks for stray scores there.
    EXPECT_EQ(link.workingDirectory, desktop);
    EXPECT_EQ(link.description, "Quorrin");
    EXPECT_EQ(link.arguments, "");
    EXPECT_EQ(quorrinFilesOnTheDesktop(), std::vector<std::string>{"Quorrin.lnk"});
}

TEST_F(ShortcutTest, secondClickAfterTheProgramMovedRewritesTheOneShortcut)
{
    click("CmdShortcut");
    const std::string moved = scratch.path().string() + "\\Moved \u00E9t\u00E9";
    installProgram(moved);
    // The click after this has to take the target from the new folder; a path remembered from the
    // first click would fail the check on targetPath.
    programFolder = moved;
    click("CmdShortcut");

    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
    EXPECT_EQ(quorrinFilesOnTheDesktop(), std::vector<std::string>{"Quorrin.lnk"});
    const ShellLink link = parseShellLink(readFileBytes(shortcut));
    EXPECT_EQ(link.targetPath, moved + "\\Trevnik.exe");
    EXPECT_EQ(link.showCommand, kShowMaximised);
    EXPECT_EQ(link.description, "Quorrin");
}

TEST_F(ShortcutTest, targetOutsideTheAnsiCodePageIsKeptWholeInTheShortcutFile)
{
    if (testing::runsOnWine())
        GTEST_SKIP() << "Wine writes a shortcut's target in the ANSI code page only, so these letters become '?'; "
                        "targetOutsideTheAnsiCodePage_reachesTheScriptingShellWhole shows what the program hands it";
    const std::string folder = scratch.path().string() + "\\\u0422\u0430\u0431\u043B\u0438\u0446\u0430 \u03B1";
    installProgram(folder);
    programFolder = folder;
    click("CmdShortcut");
    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
    EXPECT_EQ(parseShellLink(readFileBytes(shortcut)).targetPath, folder + "\\Trevnik.exe");
}

TEST_F(ShortcutTest, targetOutsideTheAnsiCodePage_reachesTheScriptingShellWhole)
{
    const std::string folder = scratch.path().string() + "\\\u0422\u0430\u0431\u043B\u0438\u0446\u0430 \u03B1";
    installProgram(folder);
    programFolder = folder;
    // Has to be registered before the click, since the program's request for the shell must find
    // it.
    const StandInShell shell(desktop);
    click("CmdShortcut");
    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
    // The comparison covers order as well as content. The desktop comes first because the
    // shortcut's path and working folder are built from it, and Save comes last because it writes
    // out the properties set before it.
    const std::vector<std::string> expected{
        "SpecialFolders()",
        "Item(Desktop)",
        "CreateShortcut(" + shortcut + ")",
        "Description=Quorrin",
        "TargetPath=" + folder + "\\Trevnik.exe",
        "WindowStyle=3",
        "WorkingDirectory=" + desktop,
        "Save()",
    };
    EXPECT_EQ(shell.calls(), expected);
}

TEST_F(ShortcutTest, programStartedThroughTheShortcutKeepsItsScoresBesideItself)
{
    click("CmdShortcut");
    ASSERT_TRUE(fileExists(shortcut));

    // The shell starts the target in the desktop folder, maximised. Wine's
    // shell hands back no process for a shortcut, so the program tells
    // through a file of its own when it has finished. Reading the scores
    // while it still saves could make its save fail, or the read.
    const std::string finished = scratch.file("driver finished");
    SetEnvironmentVariableW(L"TREVNIK_DRIVER_FINISHED", wideFromUtf8(finished).c_str());
    const std::wstring file = wideFromUtf8(shortcut);
    const auto started = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Cleared as soon as the call returns, so that programs started by later tests do not report
    // to the same file.
    SetEnvironmentVariableW(L"TREVNIK_DRIVER_FINISHED", nullptr);
    // ShellExecuteW returns a number in the form of a handle: above 32 means success, and anything
    // up to 32 is an error.
    ASSERT_GT(started, 32) << "the shell did not start the shortcut";
    ASSERT_TRUE(testing::waitFor([&] { return fileExists(finished); })) << "the program did not finish";

    std::string expected;
    for (int n = 2; n <= 12; ++n)
        expected += std::to_string(n) + (n == 7 ? ",1,1,0\r\n" : ",0,0,0\r\n");
    EXPECT_EQ(readFileBytes(programFolder + "\\MultData.txt"), expected);
    // With the desktop as working folder, a score file opened by a relative name would have landed
    // here.
    EXPECT_FALSE(fileExists(desktop + "\\MultData.txt"));
}

TEST_F(ShortcutTest, missingDesktopFolderIsToldAndTheGameGoesOn)
{
    // In a program of its own: Wine's scripting shell keeps the desktop's
    // path once a process has looked it up, and this process has.
    const std::string missing = scratch.path().string() + "\\no desktop";
    const std::string output = scratch.file("driver output.txt");
    DWORD messages = 0;
    {
        // The block keeps the redirection to the one run: its destructor puts the saved setting
        // back before the results are checked.
        const RedirectedDesktop redirect(missing);
        messages = testing::runProgram(programFolder + "\\Trevnik.exe", "shortcut", scratch.path().string(), output);
    }
    const std::string shown = readFileBytes(output);
    EXPECT_EQ(messages, 1u) << shown;
    // rfind from position 0 asks whether the output begins with this text; more may follow it.
    EXPECT_EQ(shown.rfind("Desktop shortcut: The shortcut could not be put on the desktop.", 0), 0u) << shown;
    EXPECT_FALSE(fileExists(missing + "\\Quorrin.lnk"));
    // SetUp deleted any earlier shortcut, so one found here would mean that the run had written to
    // the usual desktop after all.
    EXPECT_FALSE(fileExists(shortcut));

    // The game went on: the answer after the message was counted and saved.
    EXPECT_NE(readFileBytes(programFolder + "\\MultData.txt").find("\r\n7,1,0,1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace trevnik
