/*
 * Names a save's temporary file and probes whether one can be created beside the target.
 */
#include "platform/FileOps.h"

#include "platform/Error.h"

namespace trevnik::platform {

bool FileOps::canReplace(const std::string& path)
{
    const std::string probe = temporaryPathFor(path);
    try {
        close(create(probe));
    } catch (const Error&) {
        // create() may have succeeded before close() threw, so the probe is removed here too.
        remove(probe);
        return false;
    }
    remove(probe);
    return true;
}

std::string temporaryPathFor(const std::string& path)
{
    return path + "." + std::to_string(processId()) + ".tmp";
}

}  // namespace trevnik::platform
