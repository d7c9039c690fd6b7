#include "platform/MoCatalog.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace trevnik::platform {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;
// gettext separates a context from its msgid with EOT.
constexpr char kContextEnd = '\x04';
constexpr std::size_t kHeaderBytes = 28;

std::uint32_t swapped(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace

MoCatalog::MoCatalog(std::string bytes) : m_bytes(std::move(bytes))
{
    if (!read()) {
        m_entries.clear();
        m_bytes.clear();
    }
}

// Every offset and length is checked against the file before it is used, so
// that a truncated or damaged file is refused as a whole.
bool MoCatalog::read()
{
    const std::size_t size = m_bytes.size();
    if (size < kHeaderBytes || size > UINT32_MAX)
        return false;
    auto word = [this](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, m_bytes.data() + at, sizeof v);
        return v;
    };
    const std::uint32_t magic = word(0);
    if (magic != kMagic && magic != kSwappedMagic)
        return false;
    const bool swap = magic == kSwappedMagic;
    auto field = [&](std::size_t at) { return swap ? swapped(word(at)) : word(at); };

    // Major revisions 0 and 1 share the layout read here; 1 only adds
    // system-dependent strings, which msgfmt writes for no text of ours.
    if ((field(4) >> 16) > 1)
        return false;
    const std::uint64_t count = field(8);
    const std::uint64_t originals = field(12);
    const std::uint64_t translations = field(16);
    if (originals + count * 8 > size || translations + count * 8 > size)
        return false;

    // A string is its length and offset, with a NUL after it inside the file.
    auto string = [&](std::uint64_t descriptor, Span& span) {
        const std::uint64_t length = field(std::size_t(descriptor));
        const std::uint64_t offset = field(std::size_t(descriptor + 4));
        if (offset + length >= size || m_bytes[std::size_t(offset + length)] != '\0')
            return false;
        span = {std::uint32_t(offset), std::uint32_t(length)};
        return true;
    };

    m_entries.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        Entry entry;
        if (!string(originals + i * 8, entry.key) || !string(translations + i * 8, entry.translation))
            return false;
        // Plural forms follow the first one, each after a NUL.
        const auto singular = text(entry.key).find('\0');
        if (singular != std::string_view::npos)
            entry.key.length = std::uint32_t(singular);
        const auto firstForm = text(entry.translation).find('\0');
        if (firstForm != std::string_view::npos)
            entry.translation.length = std::uint32_t(firstForm);
        if (entry.key.length == 0 || entry.translation.length == 0)
            continue;
        m_entries.push_back(entry);
    }
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [this](const Entry& a, const Entry& b) { return text(a.key) < text(b.key); });
    return true;
}

std::string_view MoCatalog::find(std::string_view context, std::string_view msgid) const
{
    if (msgid.empty() || m_entries.empty())
        return {};
    std::string key;
    if (!context.empty()) {
        key.reserve(context.size() + 1 + msgid.size());
        key.append(context).push_back(kContextEnd);
        key.append(msgid);
    } else {
        key = msgid;
    }
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [this](const Entry& e, std::string_view k) { return text(e.key) < k; });
    if (at == m_entries.end() || text(at->key) != key)
        return {};
    return text(at->translation);
}

}  // namespace trevnik::platform
