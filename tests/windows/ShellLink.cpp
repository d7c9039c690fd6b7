/*
 * Decodes the bytes of a Windows shortcut file by hand, without asking the shell. parseShellLink
 * takes the fixed header fields from their offsets, then moves one running offset through the
 * optional parts that the header's flags announce. Where a part begins depends on the lengths of
 * those before it, so the parts must be taken in file order. Every byte is fetched through
 * Reader::u8, so a truncated file ends in a std::runtime_error. Texts come out as UTF-8.
 */
#include "ShellLink.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <stdexcept>

namespace trevnik::testing {
namespace {

// Link flags that say which parts follow the header.
constexpr std::uint32_t kHasTargetIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasRelativePath = 0x08;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
// Announces no part: it says whether the counted texts are 16-bit units or code page bytes.
constexpr std::uint32_t kIsUnicode = 0x80;

// Belongs to the flags inside the link info block, not to the header's, where the same bit means
// kHasTargetIdList.
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;

// Bounds-checked little-endian access. It keeps a reference to the bytes, so they must outlive it.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}

    std::uint8_t u8(std::size_t at) const
    {
        if (at >= m_bytes.size())
            throw std::runtime_error("shell link ends at " + std::to_string(m_bytes.size()) +
                                     ", read at " + std::to_string(at));
        return static_cast<std::uint8_t>(m_bytes[at]);
    }
    std::uint16_t u16(std::size_t at) const { return std::uint16_t(u8(at) | (u8(at + 1) << 8)); }
    // The cast comes before the shift because a 16-bit value would be promoted to a signed int,
    // which 0x8000 << 16 overflows.
    std::uint32_t u32(std::size_t at) const { return u16(at) | (std::uint32_t(u16(at + 2)) << 16); }

    std::string ansiz(std::size_t at) const
    {
        std::string text;
        // Without a terminating NUL this runs to the end of the bytes, where u8 throws.
        while (const std::uint8_t c = u8(at++))
            text += static_cast<char>(c);
        return fromWide(toWide(text));
    }
    std::string unicodez(std::size_t at) const
    {
        std::wstring text;
        while (const std::uint16_t c = u16(at)) {
            text += static_cast<wchar_t>(c);
            at += 2;
        }
        return fromWide(text);
    }
    // The count is in characters, not bytes: a count of 3 moves the offset on by 2 + 6 bytes in
    // Unicode and by 2 + 3 otherwise. The offset is left at the start of the next part.
    std::string counted(std::size_t& at, bool unicode) const
    {
        const std::size_t count = u16(at);
        at += 2;
        std::wstring wide;
        std::string narrow;
        for (std::size_t i = 0; i < count; ++i) {
            if (unicode) {
                wide += static_cast<wchar_t>(u16(at));
                at += 2;
            } else {
                narrow += static_cast<char>(u8(at++));
            }
        }
        // Wine counts a terminating NUL in, Windows does not; it is no part
        // of the text either way.
        if (!wide.empty() && wide.back() == L'\0')
            wide.pop_back();
        if (!narrow.empty() && narrow.back() == '\0')
            narrow.pop_back();
        return fromWide(unicode ? wide : toWide(narrow));
    }

private:
    static std::wstring toWide(const std::string& ansi)
    {
        // The conversion calls treat a length of 0 as an error, so empty text is answered here.
        if (ansi.empty())
            return {};
        // The first call only measures and the second fills. With an explicit length no
        // terminating NUL is added.
        const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
        std::wstring wide(std::size_t(size), L'\0');
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), wide.data(), size);
        return wide;
    }
    static std::string fromWide(const std::wstring& wide)
    {
        if (wide.empty())
            return {};
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string text(std::size_t(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
        return text;
    }

    const std::string& m_bytes;
};

// The CLSID as text; its first three groups are stored little-endian.
std::string clsidAt(const Reader& r, std::size_t at)
{
    char text[40];
    // The bytes 01 14 02 00 at the start print as 00021401, while the last eight bytes print in
    // file order.
    std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned long>(r.u32(at)), r.u16(at + 4), r.u16(at + 6), r.u8(at + 8),
                  r.u8(at + 9), r.u8(at + 10), r.u8(at + 11), r.u8(at + 12), r.u8(at + 13), r.u8(at + 14),
                  r.u8(at + 15));
    return text;
}

// Offsets in the block count from its own start, hence at + each of them. The path is the base
// path followed by the suffix, or empty when the block has no local base path.
std::string targetFromLinkInfo(const Reader& r, std::size_t at)
{
    const std::uint32_t headerSize = r.u32(at + 4);
    const std::uint32_t infoFlags = r.u32(at + 8);
    if (!(infoFlags & kVolumeIdAndLocalBasePath))
        return {};
    // A header of 0x24 bytes or more also gives Unicode offsets.
    if (headerSize >= 0x24) {
        const std::uint32_t basePath = r.u32(at + 28);
        const std::uint32_t suffix = r.u32(at + 32);
        // An offset of 0 means no Unicode path, and the code page one below is used.
        if (basePath)
            return r.unicodez(at + basePath) + (suffix ? r.unicodez(at + suffix) : std::string());
    }
    const std::uint32_t basePath = r.u32(at + 16);
    const std::uint32_t suffix = r.u32(at + 24);
    return r.ansiz(at + basePath) + (suffix ? r.ansiz(at + suffix) : std::string());
}

}  // namespace

ShellLink parseShellLink(const std::string& bytes)
{
    const Reader r(bytes);
    ShellLink link;
    link.headerSize = r.u32(0);
    if (link.headerSize != 0x4C)
        throw std::runtime_error("not a shell link: header size " + std::to_string(link.headerSize));
    link.linkClsid = clsidAt(r, 4);
    link.flags = r.u32(20);
    link.showCommand = r.u32(60);

    std::size_t at = link.headerSize;
    // The list's length leaves out its own two bytes: a length of 20 moves the offset from 76 to
    // 98.
    if (link.flags & kHasTargetIdList)
        at += 2 + r.u16(at);
    if (link.flags & kHasLinkInfo) {
        link.targetPath = targetFromLinkInfo(r, at);
        // Unlike the list's, this size includes its own field, so nothing is added.
        at += r.u32(at);
    }
    const bool unicode = (link.flags & kIsUnicode) != 0;
    if (link.flags & kHasName)
        link.description = r.counted(at, unicode);
    if (link.flags & kHasRelativePath)
        link.relativePath = r.counted(at, unicode);
    if (link.flags & kHasWorkingDir)
        link.workingDirectory = r.counted(at, unicode);
    if (link.flags & kHasArguments)
        link.arguments = r.counted(at, unicode);
    if (link.flags & kHasIconLocation)
        link.iconLocation = r.counted(at, unicode);
    return link;
}

}  // namespace trevnik::testing
