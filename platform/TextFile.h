#pragma once
// Text files as the program keeps them: 8-bit text with CR LF line ends.

#include "platform/FileOps.h"

#include <cstddef>
#include <string>
#include <vector>

namespace trevnik::platform {

struct TextLines {
    std::vector<std::string> lines;
    // The last line went on beyond the bound: it holds only the bound's worth
    // of bytes, and nothing after them was read.
    bool lastCut = false;
};

// The file's first lines, decoded to UTF-8. A line ends at CR LF, a lone CR
// or a lone LF; a final line end does not start another line. The reading
// stops after `maxLines` lines, or at a line that goes on beyond
// `maxLineBytes` bytes, which is kept to its first `maxLineBytes`; so a file
// of any size costs no more than those lines do. Throws Error(FileIo) when
// the file cannot be read.
TextLines readTextLines(FileOps& files, const std::string& path, std::size_t maxLines,
                        std::size_t maxLineBytes);

// Writes each line followed by CR LF, encoded to 8 bits, as the file's new
// contents. The file is never seen half written: the text goes to a temporary
// file in the same folder, which is synced and then renamed over the old one,
// and the folder is synced. On failure the temporary file is removed, no file
// stays open, and the error is thrown.
void replaceTextFile(FileOps& files, const std::string& path,
                     const std::vector<std::string>& lines);

// Makes `to` a copy of the bytes of `from`, replaced as replaceTextFile()
// replaces a file.
void replaceWithCopy(FileOps& files, const std::string& from, const std::string& to);

}  // namespace trevnik::platform
