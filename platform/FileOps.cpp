/*
 * Builds the default probe from the virtual create, close and remove.
 */
#include "platform/FileOps.h"

#include "platform/Error.h"
#include "platform/TextFile.h"

namespace trevnik::platform {

bool FileOps::canReplace(const std::string& path)
{
    const std::string probe = temporaryPathFor(path);
    try {
        close(create(probe));
    } catch (const Error&) {
        // When close is what failed, the probe already exists.
        remove(probe);
        return false;
    }
    remove(probe);
    return true;
}

}  // namespace trevnik::platform
