/*
 * Counts the program as installed when the entry named in the settings is a regular file in the
 * program's folder.
 */
#include "platform/ProgramLocation.h"

#include <trevnik/InstallPlace.h>

#include <sys/stat.h>

namespace trevnik::platform {

bool isInstalledProgram()
{
    const std::string entry = settings::kInstalledEntry;
    if (entry.empty())
        return false;
    struct stat info {};
    return ::stat((programFolder() + "/" + entry).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace trevnik::platform
