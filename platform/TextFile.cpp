#include "platform/TextFile.h"

#include "platform/Encoding.h"
#include "platform/ProgramLocation.h"

#include <functional>
#include <string_view>

namespace trevnik::platform {
namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of(pathSeparators());
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);  // a file in the root
    return path.substr(0, slash);
}

// Where the first CR or LF is, or npos.
std::size_t lineEndIn(std::string_view text) {
    const std::size_t cr = text.find('\r');
    const std::size_t lf = text.substr(0, cr).find('\n');
    return lf != std::string_view::npos ? lf : cr;
}

// For closing while another error is thrown: that error is the one to report.
void closeQuietly(FileOps& files, FileOps::Handle file) noexcept {
    try {
        files.close(file);
    } catch (...) {
    }
}

}  // namespace

TextLines readTextLines(FileOps& files, const std::string& path, std::size_t maxLines,
                        std::size_t maxLineBytes) {
    TextLines text;
    std::string line;
    bool afterCr = false;  // an LF next belongs to the same line end
    files.readPieces(path, [&](std::string_view piece) {
        while (!piece.empty()) {
            if (afterCr) {
                afterCr = false;
                if (piece.front() == '\n') {
                    piece.remove_prefix(1);
                    continue;
                }
            }
            const std::size_t end = lineEndIn(piece);
            const std::string_view part = piece.substr(0, end);
            if (part.size() > maxLineBytes - line.size()) {
                line.append(part.substr(0, maxLineBytes - line.size()));
                text.lines.push_back(ansiToUtf8(line));
                text.lastCut = true;
                return false;
            }
            line.append(part);
            if (end == std::string_view::npos) return true;
            // CR and LF are single bytes in every encoding in use, so each
            // line decodes on its own.
            text.lines.push_back(ansiToUtf8(line));
            line.clear();
            if (text.lines.size() == maxLines) return false;
            afterCr = piece[end] == '\r';
            piece.remove_prefix(end + 1);
        }
        return true;
    });
    if (!line.empty() && !text.lastCut && text.lines.size() < maxLines)
        text.lines.push_back(ansiToUtf8(line));
    return text;
}

namespace {

// The new contents go through `fill` into a temporary file beside `path`,
// which is synced and renamed over it.
void replaceThrough(FileOps& files, const std::string& path, const std::function<void(FileOps::Handle)>& fill) {
    const std::string temporary = temporaryPathFor(path);
    try {
        const FileOps::Handle file = files.create(temporary);
        bool open = true;
        try {
            fill(file);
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

}  // namespace

void replaceTextFile(FileOps& files, const std::string& path,
                     const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    const std::string bytes = utf8ToAnsi(text);
    replaceThrough(files, path, [&](FileOps::Handle file) { files.write(file, bytes); });
}

void replaceWithCopy(FileOps& files, const std::string& from, const std::string& to) {
    replaceThrough(files, to, [&](FileOps::Handle file) {
        files.readPieces(from, [&](std::string_view piece) {
            files.write(file, piece);
            return true;
        });
    });
}

}  // namespace trevnik::platform
