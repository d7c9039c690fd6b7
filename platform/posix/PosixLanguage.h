#pragma once
// The user's languages on Linux as gettext reads them from the environment,
// with the environment handed in so that a test can give its own.

#include <functional>
#include <string>
#include <vector>

namespace trevnik::platform::posix {

// The value of an environment variable, or null where it is not set.
using Environment = std::function<const char*(const char* name)>;

// The locale of messages is LC_ALL, else LC_MESSAGES, else LANG, else "C".
// LANGUAGE's colon-separated list comes before it, but only where that
// locale is not C or POSIX: a program run in the C locale speaks English,
// whatever LANGUAGE says.
std::vector<std::string> posixLanguages(const Environment& environment);

}  // namespace trevnik::platform::posix
