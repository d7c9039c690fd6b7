#pragma once
// Text files as the program keeps them: 8-bit text with CR LF line ends.

#include "platform/FileOps.h"

#include <string>
#include <vector>

namespace trevnik::platform {

// The file's lines, decoded to UTF-8. A line ends at CR LF, a lone CR or a
// lone LF; a final line end does not start another line. Throws Error(FileIo)
// when the file cannot be read.
std::vector<std::string> readTextLines(FileOps& files, const std::string& path);

// Writes each line followed by CR LF, encoded to 8 bits, as the file's new
// contents. The file is never seen half written: the text goes to a temporary
// file in the same folder, which is synced and then renamed over the old one,
// and the folder is synced. On failure the temporary file is removed, no file
// stays open, and the error is thrown.
void replaceTextFile(FileOps& files, const std::string& path,
                     const std::vector<std::string>& lines);

// The temporary file replaceTextFile() writes before the rename.
std::string temporaryPathFor(const std::string& path);

}  // namespace trevnik::platform
