#pragma once
// A compiled gettext catalog (a .mo file) read from memory: the translation of
// a text by its English and, where it has one, its context. Which catalog the
// program speaks by is platform/Translation.h's; this knows no languages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevnik::platform {

class MoCatalog {
public:
    // A catalog without texts.
    MoCatalog() = default;
    // Bytes that are not a catalog, or one damaged anywhere, give a catalog
    // without texts: the program then speaks its English, never half of a
    // broken translation.
    explicit MoCatalog(std::string bytes);

    // The translation, or empty where the catalog has none or an empty one.
    // A plural entry gives its first form; the header (msgid "") is no text.
    std::string_view find(std::string_view context, std::string_view msgid) const;

    // How many texts it translates.
    std::size_t size() const noexcept { return m_entries.size(); }

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Entry {
        Span key;  // "context\x04msgid", or the msgid alone
        Span translation;
    };

    std::string_view text(Span span) const { return std::string_view(m_bytes).substr(span.offset, span.length); }
    bool read();

    // Offsets, not views: the catalog may be moved.
    std::string m_bytes;
    std::vector<Entry> m_entries;  // sorted by key
};

}  // namespace trevnik::platform
