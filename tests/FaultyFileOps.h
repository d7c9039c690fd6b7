#pragma once
// The system's file operations with faults put in on purpose: every call of
// some kinds, or the Nth file call from a chosen moment on, fails before it
// does anything, like a disk that refuses it. Each call is recorded, and the
// handles still open are known, so that a test can tell what a failed save
// left behind.

#include "platform/Error.h"
#include "platform/FileOps.h"

#include <set>
#include <string>
#include <vector>

namespace trevnik::testing {

class FaultyFileOps final : public platform::FileOps {
public:
    enum class Mode {
        Once,        // only the chosen call fails
        FromThenOn,  // the chosen call and every file call after it fail
    };

    FaultyFileOps() = default;
    // Every call of these kinds fails ("create", "write", "flush", "sync",
    // "close", "rename", "syncFolder", "readPieces").
    explicit FaultyFileOps(std::set<std::string> failing) : m_failing(std::move(failing)) {}

    // Counting from the next file call as 1, call `n` fails. The counted calls
    // are those a save makes: create, write, flush, sync, close, rename and
    // syncFolder.
    void failCall(int n, Mode mode)
    {
        m_counted = 0;
        m_failAt = n;
        m_mode = mode;
    }
    // Every call of this kind fails, until stopFaults().
    void failAlways(std::string call) { m_failing.insert(std::move(call)); }
    void stopFaults()
    {
        m_failAt = 0;
        m_failing.clear();
    }

    void readPieces(const std::string& path, const std::function<bool(std::string_view)>& take) override
    {
        check("readPieces", false);
        m_real.readPieces(path, take);
    }
    bool isRegularFile(const std::string& path) override { return m_real.isRegularFile(path); }
    Handle create(const std::string& path) override
    {
        calls.push_back("create " + path);
        check("create");
        const Handle file = m_real.create(path);
        open.insert(file);
        return file;
    }
    void write(Handle file, std::string_view bytes) override
    {
        calls.push_back("write " + std::to_string(bytes.size()));
        check("write");
        m_real.write(file, bytes);
    }
    void flush(Handle file) override
    {
        calls.push_back("flush");
        check("flush");
        m_real.flush(file);
    }
    void sync(Handle file) override
    {
        calls.push_back("sync");
        check("sync");
        m_real.sync(file);
    }
    void close(Handle file) override
    {
        calls.push_back("close");
        // Like POSIX: the handle is gone even when closing reports an error.
        open.erase(file);
        m_real.close(file);
        check("close");
    }
    void rename(const std::string& from, const std::string& to) override
    {
        calls.push_back("rename " + from + " " + to);
        check("rename");
        m_real.rename(from, to);
    }
    void syncFolder(const std::string& folder) override
    {
        calls.push_back("syncFolder " + folder);
        check("syncFolder");
        m_real.syncFolder(folder);
    }
    void remove(const std::string& path) noexcept override
    {
        calls.push_back("remove " + path);
        m_real.remove(path);
    }

    // FileBusy: the faults are those of a file another program holds.
    platform::ErrorKind faultKind = platform::ErrorKind::FileIo;

    std::vector<std::string> calls;
    std::set<Handle> open;
    int injected = 0;       // faults thrown so far
    std::string lastFault;  // the kind of call that failed last

private:
    void check(const std::string& call, bool counted = true)
    {
        bool fail = m_failing.count(call) != 0;
        if (counted && m_failAt > 0) {
            ++m_counted;
            fail = fail || m_counted == m_failAt || (m_mode == Mode::FromThenOn && m_counted > m_failAt);
        }
        if (!fail)
            return;
        ++injected;
        lastFault = call;
        throw platform::Error(faultKind, "injected " + call);
    }

    platform::FileOps& m_real = platform::systemFileOps();
    std::set<std::string> m_failing;
    int m_failAt = 0;  // 0: no counted fault armed
    int m_counted = 0;
    Mode m_mode = Mode::Once;
};

}  // namespace trevnik::testing
