#include "ui/win32/Win32GameGuard.h"

#include "ui/win32/Win32Form.h"
#include "platform/win32/WideText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace trevnik::ui::win32 {

namespace {

constexpr DWORD kPollMs = 50;

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueKernelHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct ViewUnmapper {
    void operator()(void* view) const noexcept { UnmapViewOfFile(view); }
};
using UniqueView = std::unique_ptr<void, ViewUnmapper>;

// What the holder publishes: its main window, and its process, so that a
// window handle that has since been reused is not taken for it.
struct Published {
    volatile LONG64 window;
    volatile LONG processId;
};

// Eight upper-case hex digits, as "%08lX" writes them; swprintf would link
// mingw's whole wide printf for it.
void appendHex(std::wstring& text, DWORD value)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        text += L"0123456789ABCDEF"[(value >> shift) & 0xF];
}

// The folder as the file system knows it: the same for every spelling, link
// or shortcut that reaches it. "Local\": one game per folder in each session.
std::wstring keyFor(const std::string& folder)
{
    const UniqueKernelHandle handle(CreateFileW(platform::win32::wideText(folder).c_str(), 0,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    std::wstring key = L"Local\\Trevnik.Game.";
    appendHex(key, info.dwVolumeSerialNumber);
    key += L'.';
    appendHex(key, info.nFileIndexHigh);
    appendHex(key, info.nFileIndexLow);
    return key;
}

class Publication {
public:
    explicit Publication(const std::wstring& key)
        : m_mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Published),
                                       (key + L".Window").c_str())),
          m_view(m_mapping ? MapViewOfFile(m_mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Published)) : nullptr)
    {
    }
    Published* get() const { return static_cast<Published*>(m_view.get()); }

private:
    UniqueKernelHandle m_mapping;
    UniqueView m_view;
};

class Win32GameGuard final : public GameGuard {
public:
    Win32GameGuard(UniqueKernelHandle mutex, std::unique_ptr<Publication> publication)
        : m_mutex(std::move(mutex)), m_publication(std::move(publication))
    {
    }
    ~Win32GameGuard() override
    {
        if (Published* p = m_publication ? m_publication->get() : nullptr) {
            InterlockedExchange64(&p->window, 0);
            InterlockedExchange(&p->processId, 0);
        }
        // A mutex belongs to the thread that took it: the main window's, which
        // also releases it when the window unloads.
        ReleaseMutex(m_mutex.get());
    }

    void watch(ui::Form& mainWindow) override
    {
        auto* form = dynamic_cast<Win32Form*>(&mainWindow);
        Published* p = m_publication ? m_publication->get() : nullptr;
        if (!form || !form->window() || !p)
            return;
        InterlockedExchange(&p->processId, LONG(GetCurrentProcessId()));
        InterlockedExchange64(&p->window, LONG64(reinterpret_cast<std::uintptr_t>(form->window())));
    }

private:
    UniqueKernelHandle m_mutex;
    std::unique_ptr<Publication> m_publication;
};

// The holder's main window, once it is published and still its own. A
// hidden one is being destroyed: the holder gives the folder up next.
HWND publishedWindow(const Publication& publication)
{
    const Published* p = publication.get();
    if (!p)
        return nullptr;
    const auto window = reinterpret_cast<HWND>(std::uintptr_t(p->window));
    DWORD owner = 0;
    if (!window || !IsWindow(window) || !IsWindowVisible(window) || !GetWindowThreadProcessId(window, &owner) ||
        owner != DWORD(p->processId))
        return nullptr;
    return window;
}

void bringForward(HWND window)
{
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    // A message box of the game's goes to the front with its window.
    SetForegroundWindow(GetLastActivePopup(window));
}

}  // namespace

GuardClaim claimProgramFolder(const std::string& programFolder)
{
    const std::wstring key = keyFor(programFolder);
    if (key.empty())
        return {};
    UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, key.c_str()));
    if (!mutex)
        return {};
    auto publication = std::make_unique<Publication>(key);

    // Wait in short steps: the holder may give the folder up (or die) while
    // its window is still to be published, and the folder is then this
    // start's.
    const ULONGLONG start = GetTickCount64();
    for (DWORD wait = 0;; wait = kPollMs) {
        const DWORD waited = WaitForSingleObject(mutex.get(), wait);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            GuardClaim claim;
            claim.guard = std::make_unique<Win32GameGuard>(std::move(mutex), std::move(publication));
            return claim;
        }
        if (waited != WAIT_TIMEOUT)
            return {};
        if (HWND window = publishedWindow(*publication)) {
            bringForward(window);
            return {nullptr, true};
        }
        if (GetTickCount64() - start > kPublishWaitMs)
            return {nullptr, true};
    }
}

}  // namespace trevnik::ui::win32
