/*
 * Takes pixels from the screen or from text drawn off screen, and packs captures into PNG files.
 * Both sources go through a Canvas, whose bitmap is copied out in one pixel layout, so a window
 * and its reference can be compared number by number. The PNG is built in memory from the inside
 * out: rows of pixels, a zlib stream around them, chunks around that, then a single write.
 */
#include "WindowCapture.h"

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace trevnik::testing {
namespace {

struct DcRelease {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct DcDelete {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDelete {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};

std::uint32_t crc32(const std::string& bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        // Each entry is the effect of one byte value, worked out bit by bit: 128 is shifted down
        // to 1 in seven steps, and the eighth makes it 0xEDB88320.
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ std::uint8_t(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::string& bytes)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : bytes) {
        // The cast keeps bytes from 128 up positive where char is signed. Both sums stay below
        // 65521 and so fit 16 bits each: the single byte 'a' (97) gives 98 and 98, or 0x00620062.
        a = (a + std::uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void putBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

void putChunk(std::string& png, const char* type, const std::string& data)
{
    // The length counts the data alone, while the CRC covers the type as well: IEND has length 0
    // but still a CRC over its four letters.
    putBigEndian(png, std::uint32_t(data.size()));
    const std::string typed = type + data;
    png += typed;
    putBigEndian(png, crc32(typed));
}

// A zlib stream of stored blocks: no compression, so no encoder to trust.
std::string zlibStored(const std::string& raw)
{
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // A block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, only the
    // second marked last. The body runs once even for no data, as the stream needs a last block.
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out += char(last ? 1 : 0);
        // Low byte first, then the complement: 4465 is 0x1171 and goes out as 71 11 8E EE. The
        // checksum after the blocks is big-endian instead.
        out += char(length & 0xFF);
        out += char(length >> 8);
        out += char(~length & 0xFF);
        out += char((~length >> 8) & 0xFF);
        out.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    putBigEndian(out, adler32(raw));
    return out;
}

}  // namespace

std::uint32_t Capture::commonest(const RECT& area) const
{
    std::map<std::uint32_t, int> counts;
    for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height); ++y)
        for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width); ++x)
            ++counts[at(x, y)];
    if (counts.empty())
        throw std::runtime_error("the rectangle holds no pixel of the capture");
    auto best = counts.begin();
    // The map is in order of colour and only a higher count replaces the best, so a tie goes to
    // the smaller number: black wins over white.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    return best->first;
}

// The colour must be 0x00RRGGBB, not a COLORREF. An area outside the capture counts 0, where
// commonest throws.
int Capture::count(const RECT& area, std::uint32_t colour) const
{
    int found = 0;
    for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height); ++y)
        for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width); ++x)
            found += at(x, y) == colour ? 1 : 0;
    return found;
}

namespace {

// A top-down 32-bit bitmap of the screen's kind, selected into a memory DC
// of its own, read back as a Capture.
class Canvas {
public:
    Canvas(int width, int height) : m_width(width), m_height(height)
    {
        const BITMAPINFO info = ui::win32::topDownRgb32(width, height);
        m_bitmap.reset(CreateDIBSection(m_screen.get(), &info, DIB_RGB_COLORS, &m_bits, nullptr, 0));
        if (!m_screen || !m_dc || !m_bitmap || !m_bits)
            throw std::runtime_error("cannot make a bitmap to draw into");
        m_previous = SelectObject(m_dc.get(), m_bitmap.get());
    }
    // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first; the
    // members are released after this.
    ~Canvas() { SelectObject(m_dc.get(), m_previous); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC screen() const { return m_screen.get(); }
    HDC dc() const { return m_dc.get(); }

    Capture capture() const
    {
        // GDI may batch its calls, so the bits are read only after the flush.
        GdiFlush();
        Capture captured;
        captured.width = m_width;
        captured.height = m_height;
        const auto* pixels = static_cast<const std::uint32_t*>(m_bits);
        captured.pixels.assign(pixels, pixels + std::size_t(m_width) * std::size_t(m_height));
        for (std::uint32_t& pixel : captured.pixels)
            pixel &= 0x00FFFFFF;
        return captured;
    }

private:
    int m_width;
    int m_height;
    // Declared before m_dc, whose initialiser uses it, and so released after it.
    const std::unique_ptr<std::remove_pointer_t<HDC>, DcRelease> m_screen{GetDC(nullptr)};
    const std::unique_ptr<std::remove_pointer_t<HDC>, DcDelete> m_dc{CreateCompatibleDC(m_screen.get())};
    std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDelete> m_bitmap;
    void* m_bits = nullptr;
    HGDIOBJ m_previous = nullptr;
};

}  // namespace

Capture captureClientArea(HWND window)
{
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin))
        throw std::runtime_error("no such window");
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0)
        throw std::runtime_error("the window has an empty client area");
    // Only the primary screen is measured: at 1920 pixels wide, a client area 200 wide may start
    // at 1720 but not at 1721.
    if (origin.x < 0 || origin.y < 0 || origin.x + width > GetSystemMetrics(SM_CXSCREEN) ||
        origin.y + height > GetSystemMetrics(SM_CYSCREEN))
        throw std::runtime_error("the window's client area is not all on the screen");

    const Canvas canvas(width, height);
    if (!BitBlt(canvas.dc(), 0, 0, width, height, canvas.screen(), origin.x, origin.y, SRCCOPY | CAPTUREBLT))
        throw std::runtime_error("cannot copy from the screen: error " + std::to_string(GetLastError()));
    return canvas.capture();
}

Capture drawnText(const std::wstring& text, HFONT font, COLORREF fore, COLORREF back, SIZE size, UINT format)
{
    const Canvas canvas(size.cx, size.cy);
    const std::unique_ptr<std::remove_pointer_t<HBRUSH>, ObjectDelete> brush(CreateSolidBrush(back));
    const ui::win32::SelectGuard withFont(canvas.dc(), font);
    RECT box{0, 0, size.cx, size.cy};
    FillRect(canvas.dc(), &box, brush.get());
    SetTextColor(canvas.dc(), fore);
    // A new DC draws text opaque, so this colour fills the cells behind the letters and has to
    // match the brush.
    SetBkColor(canvas.dc(), back);
    DrawTextW(canvas.dc(), text.c_str(), -1, &box, format);
    return canvas.capture();
}

void writePng(const Capture& capture, const std::string& path)
{
    std::string header;
    putBigEndian(header, std::uint32_t(capture.width));
    putBigEndian(header, std::uint32_t(capture.height));
    // The length is given because the bytes hold zeros; without it the string would end after two.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace

    std::string raw;
    raw.reserve(std::size_t(capture.height) * (1 + 3 * std::size_t(capture.width)));
    for (int y = 0; y < capture.height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < capture.width; ++x) {
            const std::uint32_t pixel = capture.at(x, y);
            raw += char((pixel >> 16) & 0xFF);
            raw += char((pixel >> 8) & 0xFF);
            raw += char(pixel & 0xFF);
        }
    }

    std::string png = "\x89PNG\r\n\x1A\n";
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", "");

    // The path is UTF-8.
    std::wstring widePath(path.size(), L'\0');
    // UTF-16 never needs more units than UTF-8 has bytes, so the buffer is large enough; it is
    // then cut to the units written, as 'é' takes two bytes but one unit.
    widePath.resize(std::size_t(
        MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), widePath.data(), int(widePath.size()))));
    const HANDLE file = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path + ": error " + std::to_string(GetLastError()));
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, png.data(), DWORD(png.size()), &written, nullptr);
    // Closed before the result is looked at, so the throw below leaves no handle open.
    CloseHandle(file);
    if (!wrote || written != png.size())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace trevnik::testing
