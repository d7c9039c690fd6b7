#include "platform/win32/Win32FileOps.h"

#include "platform/Error.h"
#include "platform/win32/WideText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>
#include <cstdint>
#include <map>
#include <mutex>

namespace trevnik::platform {
namespace {

std::string systemReason(DWORD error) {
    const std::string message = win32::systemMessage(error);
    return message.empty() ? "error " + std::to_string(error) : message;
}

[[noreturn]] void fail(const std::string& what, const std::string& path, DWORD error,
                       Attempt outcome = Attempt::Refused) {
    throw Error(outcome == Attempt::Held ? ErrorKind::FileBusy : ErrorKind::FileIo,
                what + " '" + path + "': " + systemReason(error));
}

// What another program's open handle makes an operation fail with: a share
// mode that excludes ours, or a locked range.
bool heldElsewhere(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool isReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Access denied on a replace means that another program has the file open,
// whatever it shares, unless the target is read-only or a folder: those are
// refused for good.
Attempt replaceRefusal(DWORD error, const std::wstring& target) {
    if (heldElsewhere(error)) return Attempt::Held;
    if (error != ERROR_ACCESS_DENIED) return Attempt::Refused;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool plainFile = attributes != INVALID_FILE_ATTRIBUTES &&
                           !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    return plainFile ? Attempt::Held : Attempt::Refused;
}

HANDLE toHandle(FileOps::Handle file) noexcept {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

FileOps::Handle fromHandle(HANDLE file) noexcept {
    return static_cast<FileOps::Handle>(reinterpret_cast<std::intptr_t>(file));
}

// Closes a handle that nothing was written through, when a close error
// cannot matter.
class ReadHandle {
public:
    explicit ReadHandle(HANDLE handle) noexcept : m_handle(handle) {}
    ~ReadHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    HANDLE get() const noexcept { return m_handle; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

class Win32FileOps final : public FileOps {
public:
    explicit Win32FileOps(RetryClock& clock) noexcept : m_clock(clock) {}

    void readPieces(const std::string& path, const std::function<bool(std::string_view)>& take) override {
        const std::wstring wide = win32::wideText(path);
        DWORD error = ERROR_SUCCESS;
        HANDLE opened = INVALID_HANDLE_VALUE;
        // Sharing deletion too: a save that has just renamed its file into
        // place still holds it for deletion, and reading must not fail then.
        // Access denied is a file this user may not read, not a holder.
        const Attempt open = retryWhileHeld(m_clock, [&] {
            opened = CreateFileW(wide.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (opened != INVALID_HANDLE_VALUE) return Attempt::Done;
            error = GetLastError();
            return heldElsewhere(error) ? Attempt::Held : Attempt::Refused;
        });
        const ReadHandle file(opened);
        if (open != Attempt::Done) fail("Cannot open", path, error, open);

        char buffer[8192];
        for (;;) {
            DWORD count = 0;
            // A range another program has locked is read again where it was.
            const Attempt read = retryWhileHeld(m_clock, [&] {
                if (ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) return Attempt::Done;
                error = GetLastError();
                return heldElsewhere(error) ? Attempt::Held : Attempt::Refused;
            });
            if (read != Attempt::Done) fail("Cannot read", path, error, read);
            if (count == 0 || !take(std::string_view(buffer, count))) return;
        }
    }

    bool isRegularFile(const std::string& path) override {
        const std::wstring wide = win32::wideText(path);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
            return false;
        // Devices such as NUL report the attributes of a plain file; only an
        // open handle tells them apart. Opening for no access needs no rights
        // and conflicts with no other program's sharing.
        const ReadHandle file(CreateFileW(wide.c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // Failing so, it is a file that another program holds, never a
        // device; taken for missing, it would get new scores made over it.
        if (file.get() == INVALID_HANDLE_VALUE) return heldElsewhere(GetLastError());
        return GetFileType(file.get()) == FILE_TYPE_DISK;
    }

    Handle create(const std::string& path) override {
        const HANDLE file = CreateFileW(win32::wideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) fail("Cannot create", path, GetLastError());
        const std::lock_guard lock(m_mutex);
        m_paths[fromHandle(file)] = path;
        return fromHandle(file);
    }

    void write(Handle file, std::string_view bytes) override {
        while (!bytes.empty()) {
            const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u
                                                           : static_cast<DWORD>(bytes.size());
            DWORD written = 0;
            if (!WriteFile(toHandle(file), bytes.data(), chunk, &written, nullptr))
                fail("Cannot write", pathOf(file), GetLastError());
            bytes.remove_prefix(written);
        }
    }

    // WriteFile hands the bytes to the system at once; nothing waits here.
    void flush(Handle) override {}

    void sync(Handle file) override {
        if (!FlushFileBuffers(toHandle(file))) fail("Cannot sync", pathOf(file), GetLastError());
    }

    void close(Handle file) override {
        const std::string path = pathOf(file);
        {
            const std::lock_guard lock(m_mutex);
            m_paths.erase(file);
        }
        if (!CloseHandle(toHandle(file))) fail("Cannot close", path, GetLastError());
    }

    // MoveFileExW rather than ReplaceFileW, which under Wine leaves a file
    // of its own behind when it fails, and may leave no file at all.
    void rename(const std::string& from, const std::string& to) override {
        const std::wstring source = win32::wideText(from);
        const std::wstring target = win32::wideText(to);
        DWORD error = ERROR_SUCCESS;
        const Attempt moved = retryWhileHeld(m_clock, [&] {
            if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return Attempt::Done;
            error = GetLastError();
            return replaceRefusal(error, target);
        });
        if (moved != Attempt::Done) fail("Cannot rename '" + from + "' to", to, error, moved);
    }

    // Windows cannot flush a folder through a handle as POSIX can; instead
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk,
    // which NTFS journals, so there is nothing left to do here.
    void syncFolder(const std::string&) override {}

    void remove(const std::string& path) noexcept override {
        try {
            const std::wstring wide = win32::wideText(path);
            retryWhileHeld(m_clock, [&] {
                if (DeleteFileW(wide.c_str())) return Attempt::Done;
                return heldElsewhere(GetLastError()) ? Attempt::Held : Attempt::Refused;
            });
        } catch (...) {
            // Out of memory for the wide path: cleanup is best effort.
        }
    }

    bool canReplace(const std::string& path) override {
        if (!FileOps::canReplace(path)) return false;
        // Windows will not rename over a read-only file, nor over one this
        // user may not write; to tell, the file is opened for writing,
        // unchanged, once another program's hold is over. Anything but a
        // plain file (nothing, a folder) is not refused here.
        if (!isRegularFile(path)) return true;
        const std::wstring wide = win32::wideText(path);
        if (isReadOnly(wide)) return false;
        bool refused = false;
        retryWhileHeld(m_clock, [&] {
            const ReadHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file.get() != INVALID_HANDLE_VALUE) return Attempt::Done;
            const DWORD error = GetLastError();
            refused = error == ERROR_ACCESS_DENIED;
            return heldElsewhere(error) ? Attempt::Held : Attempt::Refused;
        });
        // Only access denied refuses: a hold that outlasts the waiting may be
        // over by the time of the save.
        return !refused;
    }

private:
    std::string pathOf(Handle file) {
        const std::lock_guard lock(m_mutex);
        const auto found = m_paths.find(file);
        return found != m_paths.end() ? found->second : "handle " + std::to_string(file);
    }

    RetryClock& m_clock;
    std::mutex m_mutex;
    std::map<Handle, std::string> m_paths;  // open files, to name them in errors
};

}  // namespace

FileOps& systemFileOps() {
    static Win32FileOps files(steadyClock());
    return files;
}

unsigned long processId() noexcept { return GetCurrentProcessId(); }

namespace win32 {

std::unique_ptr<FileOps> makeWin32FileOps(RetryClock& clock) {
    return std::make_unique<Win32FileOps>(clock);
}

}  // namespace win32
}  // namespace trevnik::platform
