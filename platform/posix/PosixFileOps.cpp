#include "platform/FileOps.h"

#include "platform/Error.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevnik::platform {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw Error(ErrorKind::FileIo, what + " '" + path + "': " + std::strerror(error));
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes a descriptor that nothing was written through, when a close error
// cannot matter.
class ReadDescriptor {
public:
    explicit ReadDescriptor(int fd) noexcept : m_fd(fd) {}
    ~ReadDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    int get() const noexcept { return m_fd; }

private:
    int m_fd = -1;
};

class PosixFileOps final : public FileOps {
public:
    void readPieces(const std::string& path, const std::function<bool(std::string_view)>& take) override {
        const ReadDescriptor file(openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.get() < 0) fail("Cannot open", path, errno);

        char buffer[8192];
        for (;;) {
            const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
            if (count > 0) {
                if (!take(std::string_view(buffer, static_cast<std::size_t>(count)))) return;
            } else if (count == 0) {
                return;
            } else if (errno != EINTR) {
                fail("Cannot read", path, errno);
            }
        }
    }

    bool isRegularFile(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    Handle create(const std::string& path) override {
        const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) fail("Cannot create", path, errno);
        const std::lock_guard lock(m_mutex);
        m_paths[fd] = path;
        return fd;
    }

    void write(Handle file, std::string_view bytes) override {
        const int fd = static_cast<int>(file);
        while (!bytes.empty()) {
            const ssize_t count = ::write(fd, bytes.data(), bytes.size());
            if (count >= 0) bytes.remove_prefix(static_cast<std::size_t>(count));
            else if (errno != EINTR) fail("Cannot write", pathOf(file), errno);
        }
    }

    // Writes go straight to the descriptor, so nothing waits in a buffer here.
    void flush(Handle) override {}

    void sync(Handle file) override {
        if (::fsync(static_cast<int>(file)) != 0) fail("Cannot sync", pathOf(file), errno);
    }

    void close(Handle file) override {
        const std::string path = pathOf(file);
        {
            const std::lock_guard lock(m_mutex);
            m_paths.erase(static_cast<int>(file));
        }
        // Never retried: after a failed close the descriptor is gone on Linux,
        // and closing it again could close one that another thread just got.
        if (::close(static_cast<int>(file)) != 0) fail("Cannot close", path, errno);
    }

    void rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0)
            fail("Cannot rename '" + from + "' to", to, errno);
    }

    void syncFolder(const std::string& folder) override {
        const ReadDescriptor dir(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0) fail("Cannot open folder", folder, errno);
        // EINVAL: the file system cannot sync a folder at all; the rename has
        // happened and there is no stronger guarantee left to ask for.
        if (::fsync(dir.get()) != 0 && errno != EINVAL) fail("Cannot sync folder", folder, errno);
    }

    void remove(const std::string& path) noexcept override { ::unlink(path.c_str()); }

    bool canReplace(const std::string& path) override {
        if (!FileOps::canReplace(path)) return false;
        // A rename would replace a read-only file, which its owner made so to
        // keep it as it is; opening it for writing is refused, as it is for
        // immutable files and others' files in a sticky folder. O_NONBLOCK,
        // so that a pipe at the path does not hold up the open.
        const ReadDescriptor file(openRetrying(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        return file.get() >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS);
    }

private:
    std::string pathOf(Handle file) {
        const std::lock_guard lock(m_mutex);
        const auto found = m_paths.find(static_cast<int>(file));
        return found != m_paths.end() ? found->second : "descriptor " + std::to_string(file);
    }

    std::mutex m_mutex;
    std::map<int, std::string> m_paths;  // open files, to name them in errors
};

}  // namespace

FileOps& systemFileOps() {
    static PosixFileOps files;
    return files;
}

unsigned long processId() noexcept { return static_cast<unsigned long>(::getpid()); }

}  // namespace trevnik::platform
