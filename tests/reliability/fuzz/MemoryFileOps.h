/*
 * Keeps each file as a string under its path, with contents changing at once, so flush and sync do
 * nothing. A writer calls create for a handle, then write and close with it; the handle stands for
 * a path, not for contents. Reading and renaming share one lookup, which throws a FileIo error for
 * an unknown path.
 */
#pragma once
// Files held in memory, so that a fuzz target can run the game millions of
// times without touching the disk.

#include "platform/Error.h"
#include "platform/FileOps.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace trevnik::testing {

class MemoryFileOps final : public platform::FileOps {
public:
    std::map<std::string, std::string> files;
    // Must stay above zero, or reading a non-empty file never advances; 16 bytes arrive as 7, 7
    // and 2.
    std::size_t pieceSize = 7;

    // In small pieces, so that line ends fall across them.
    void readPieces(const std::string& path, const std::function<bool(std::string_view)>& take) override
    {
        const std::string_view contents = contentsOf(path);
        for (std::size_t at = 0; at < contents.size(); at += pieceSize) {
            if (!take(contents.substr(at, pieceSize)))
                return;
        }
    }
    bool isRegularFile(const std::string& path) override { return files.count(path) != 0; }
    Handle create(const std::string& path) override
    {
        files[path].clear();
        m_open[++m_lastHandle] = path;
        return m_lastHandle;
    }
    // A closed or unknown handle makes at() throw std::out_of_range.
    void write(Handle file, std::string_view bytes) override { files[m_open.at(file)] += bytes; }
    void flush(Handle) override {}
    void sync(Handle) override {}
    void close(Handle file) override { m_open.erase(file); }
    void rename(const std::string& from, const std::string& to) override
    {
        // The right side is evaluated first, so a missing source throws before the target is
        // touched.
        files[to] = contentsOf(from);
        files.erase(from);
    }
    void syncFolder(const std::string&) override {}
    void remove(const std::string& path) noexcept override { files.erase(path); }

    bool anyOpen() const { return !m_open.empty(); }

private:
    const std::string& contentsOf(const std::string& path) const
    {
        const auto found = files.find(path);
        if (found == files.end())
            throw platform::Error(platform::ErrorKind::FileIo, "Cannot open '" + path + "'");
        return found->second;
    }

    std::map<Handle, std::string> m_open;
    Handle m_lastHandle = 0;
};

}  // namespace trevnik::testing
