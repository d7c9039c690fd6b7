/*
 * Splits the executable's path at its last separator into folder and file name; both functions ask
 * for the path anew on each call.
 */
#include "platform/ProgramLocation.h"

#include "platform/Error.h"

#include <string_view>
#include <utility>

namespace trevnik::platform {
namespace {

// The folder and the file name of the executable.
std::pair<std::string, std::string> splitProgramPath() {
    const std::string path = programPath();
    const auto slash = path.find_last_of(pathSeparators());
    if (slash == std::string::npos || slash + 1 == path.size())
        throw Error(ErrorKind::FileIo, "Cannot find the program's location: '" + path + "'");
    // A root keeps its separator: "/trevnik" gives "/" and "trevnik", where cutting before the
    // slash would leave an empty folder.
    const bool root = isRootWithoutSeparator(std::string_view(path).substr(0, slash));
    const std::size_t folderLength = root ? slash + 1 : slash;
    return {path.substr(0, folderLength), path.substr(slash + 1)};
}

}  // namespace

std::string programFolder() { return splitProgramPath().first; }

std::string programFileName() { return splitProgramPath().second; }

}  // namespace trevnik::platform
