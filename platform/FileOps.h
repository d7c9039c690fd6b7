#pragma once
// The file operations the program uses, behind one interface so that tests can
// make any single call fail. Every failure throws Error(FileIo) with the path
// and the system's reason in its message, or Error(FileBusy) where another
// program held the file for longer than the system's files wait for it.

#include <functional>
#include <string>
#include <string_view>

namespace trevnik::platform {

class FileOps {
public:
    using Handle = long long;

    virtual ~FileOps() = default;

    // Reads an existing file from its start, handing its bytes to `take` a
    // piece at a time, until `take` returns false or the file ends. Nothing
    // after the piece that `take` refused is read.
    virtual void readPieces(const std::string& path, const std::function<bool(std::string_view)>& take) = 0;
    // True for an existing ordinary file; false for a folder, a missing path
    // or anything else.
    virtual bool isRegularFile(const std::string& path) = 0;

    // Creates the file, or empties it when it exists, for writing.
    virtual Handle create(const std::string& path) = 0;
    virtual void write(Handle file, std::string_view bytes) = 0;
    virtual void flush(Handle file) = 0;
    // Makes the file's contents durable on the disk.
    virtual void sync(Handle file) = 0;
    virtual void close(Handle file) = 0;
    // Replaces `to` with `from` in one step.
    virtual void rename(const std::string& from, const std::string& to) = 0;
    // Makes the folder's entries (a rename into it) durable.
    virtual void syncFolder(const std::string& folder) = 0;
    // Best effort: used only to clean up after a failure.
    virtual void remove(const std::string& path) noexcept = 0;

    // Whether a save may replace `path`. Tried rather than worked out from
    // permissions: the save's temporary file is made beside it and removed
    // again, and each system's implementation also opens an existing file
    // for writing, without changing it, as a read-only file is not to be
    // replaced.
    virtual bool canReplace(const std::string& path);
};

// The operating system's files.
FileOps& systemFileOps();

// The temporary file that a save writes beside `path` before the rename
// (replaceTextFile), and that canReplace() tries.
std::string temporaryPathFor(const std::string& path);

// This process's number as the system gives it, which names the temporary
// files, so that two programs saving the same file never share one.
unsigned long processId() noexcept;

}  // namespace trevnik::platform
