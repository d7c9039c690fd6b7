/*
 * Looks texts up in one process-wide catalog and fills numbered placeholders in a pattern.
 * useCatalog() swaps the catalog and raises the generation, while tr() and trContext() share one
 * lookup that falls back to the msgid. The shared state has no lock, so a swap must not run beside
 * a lookup.
 */
#include "platform/Translation.h"

#include <utility>

namespace trevnik::platform {

namespace {

struct InUse {
    MoCatalog catalog;
    std::uint64_t generation = 0;
};

InUse& inUse()
{
    static InUse state;
    return state;
}

std::string translated(std::string_view context, std::string_view msgid)
{
    const std::string_view found = inUse().catalog.find(context, msgid);
    // An empty result counts as untranslated. Returning a copy keeps the text valid after a later
    // swap.
    return std::string(found.empty() ? msgid : found);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

void useCatalog(MoCatalog catalog)
{
    InUse& state = inUse();
    state.catalog = std::move(catalog);
    ++state.generation;
}

std::uint64_t catalogGeneration() noexcept
{
    return inUse().generation;
}

std::string tr(std::string_view msgid)
{
    return translated({}, msgid);
}

std::string trContext(std::string_view context, std::string_view msgid)
{
    return translated(context, msgid);
}

std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string text;
    text.reserve(pattern.size() + 16);
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && isDigit(pattern[i + 1])) {
            std::size_t digits = 1;
            if (i + 2 < pattern.size() && isDigit(pattern[i + 2]))
                digits = 2;
            int number = pattern[i + 1] - '0';
            if (digits == 2)
                number = number * 10 + (pattern[i + 2] - '0');
            // Two digits are always taken together: with one argument, "%12" means 12, not %1 and
            // a "2", so it stays as written, as does "%0".
            if (number >= 1 && std::size_t(number) <= arguments.size()) {
                text += arguments.begin()[number - 1];
                i += 1 + digits;
                continue;
            }
        }
        text += pattern[i];
        ++i;
    }
    return text;
}

}  // namespace trevnik::platform
