#include "platform/TextFile.h"

#include "platform/Encoding.h"

#include <algorithm>
#include <string_view>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace trevnik::platform {
namespace {

std::string folderOf(const std::string& path) {
#ifdef _WIN32
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.find_last_of('/');
#endif
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);  // a file in the root
    return path.substr(0, slash);
}

unsigned long processId() noexcept {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Used while another error is on its way out; that one is worth reporting.
void closeQuietly(FileOps& files, FileOps::Handle file) noexcept {
    try {
        files.close(file);
    } catch (...) {
    }
}

}  // namespace

TextLines readTextLines(FileOps& files, const std::string& path, std::size_t maxLines,
                        std::size_t maxLineBytes) {
    // Each line is at most maxLineBytes and a CR LF, so this is all the lines
    // can need; a line that has no end within its share is cut there.
    const std::string bytes = files.readStart(path, maxLines * (maxLineBytes + 2));

    TextLines text;
    std::size_t start = 0;
    while (start < bytes.size() && text.lines.size() < maxLines) {
        const std::size_t window = std::min(bytes.size() - start, maxLineBytes + 1);
        std::size_t end = start;
        while (end < start + window && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        if (end - start > maxLineBytes) {
            text.lines.push_back(ansiToUtf8(std::string_view(bytes).substr(start, maxLineBytes)));
            text.lastCut = true;
            break;
        }
        // CR and LF are single bytes in every encoding in use, so each line
        // decodes on its own.
        text.lines.push_back(ansiToUtf8(std::string_view(bytes).substr(start, end - start)));
        if (end == bytes.size()) break;
        end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
        start = end;
    }
    return text;
}

void replaceTextFile(FileOps& files, const std::string& path,
                     const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    const std::string bytes = utf8ToAnsi(text);

    const std::string temporary = temporaryPathFor(path);
    try {
        const FileOps::Handle file = files.create(temporary);
        bool open = true;
        try {
            files.write(file, bytes);
            files.flush(file);
            files.sync(file);
            open = false;  // a failed close leaves nothing to close again
            files.close(file);
        } catch (...) {
            if (open) closeQuietly(files, file);
            throw;
        }
        files.rename(temporary, path);
    } catch (...) {
        files.remove(temporary);
        throw;
    }
    files.syncFolder(folderOf(path));
}

std::string temporaryPathFor(const std::string& path) {
    return path + "." + std::to_string(processId()) + ".tmp";
}

}  // namespace trevnik::platform
