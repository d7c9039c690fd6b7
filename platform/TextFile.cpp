#include "platform/TextFile.h"

#include "platform/Encoding.h"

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

std::vector<std::string> readTextLines(FileOps& files, const std::string& path) {
    // CR and LF are single bytes in every encoding in use, so the text can be
    // decoded as a whole and split afterwards.
    const std::string text = ansiToUtf8(files.readAll(path));

    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c != '\r' && c != '\n') {
            ++pos;
            continue;
        }
        lines.emplace_back(text, start, pos - start);
        pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        start = pos;
    }
    if (start < text.size()) lines.emplace_back(text, start, std::string::npos);
    return lines;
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
