// Checks the committed pictures in assets/ have the exact formats the program
// and the Windows build rely on. The files come from tools/make_assets.py.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef TREVNIK_ASSETS_DIR
#error "TREVNIK_ASSETS_DIR must name the assets folder"
#endif

namespace {

// Fingertip of the pointing hand, as documented in assets/README.md.
constexpr int kPointerHotX = 11;
// Counted from the top, so exactly one row, row 0, lies above the fingertip; the pointer test
// reads that row too.
constexpr int kPointerHotY = 1;

// Bounds-checked reads, so a truncated file fails the test instead of
// reading past the end.
class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    std::size_t size() const { return data_.size(); }
    // The other readers all end here, so this one check covers them. The exception leaves the test
    // body and GoogleTest reports it as a failure.
    std::uint8_t u8(std::size_t at) const
    {
        if (at >= data_.size())
            throw std::out_of_range("read past end at offset " + std::to_string(at));
        return data_[at];
    }
    // Low byte first, as ICO and GIF store numbers: the bytes 28 00 in hex give 40. The be16 below
    // is for PNG and JPEG, which put the high byte first.
    std::uint32_t le16(std::size_t at) const { return u8(at) | (u8(at + 1) << 8); }
    std::uint32_t be16(std::size_t at) const { return (u8(at) << 8) | u8(at + 1); }
    std::uint32_t le32(std::size_t at) const { return le16(at) | (le16(at + 2) << 16); }
    // DIB sizes are signed, and a negative height means rows stored from the top down. Read
    // signed, such a file shows its true height in the failure.
    std::int32_t sle32(std::size_t at) const { return static_cast<std::int32_t>(le32(at)); }
    std::string str(std::size_t at, std::size_t n) const
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>(u8(at + i));
        return s;
    }

private:
    std::vector<std::uint8_t> data_;
};

// Binary mode and stream-buffer iterators keep each byte as it is; text mode could change line
// ends on Windows, and formatted reading would skip white space.
Bytes load(const std::string& name)
{
    const std::string path = std::string(TREVNIK_ASSETS_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return Bytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

enum class Format { Ico, Png, Jpeg, Gif };

struct Expected {
    const char* file;
    Format format;
    int width;
    int height;
    int bitsPerPixel;  // ICO only
    bool progressive;  // JPEG only
};

// GoogleTest prints the parameter with this, so a failing case shows its file name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Expected& e) { return os << e.file; }

// Bytes in one row of a mask with one bit per pixel, padded to a multiple of four: 32 pixels take
// 4 bytes, 200 pixels take 28.
std::uint32_t maskStride(int width) { return ((width + 31) / 32) * 4; }

void checkIco(const Bytes& b, const Expected& e)
{
    ASSERT_EQ(b.le16(0), 0u) << "reserved";
    ASSERT_EQ(b.le16(2), 1u) << "type must be icon";
    ASSERT_EQ(b.le16(4), 1u) << "exactly one image";

    // ICONDIRENTRY at 6: a byte each for width and height (0 means 256).
    EXPECT_EQ(b.u8(6), e.width % 256);
    EXPECT_EQ(b.u8(7), e.height % 256);
    // The directory byte holds the palette size only below 8 bits per pixel: 4 bits give 16, 32
    // bits give 0.
    const int colours = e.bitsPerPixel < 8 ? 1 << e.bitsPerPixel : 0;
    EXPECT_EQ(b.u8(8), colours) << "palette size in the directory entry";
    EXPECT_EQ(b.le16(12), static_cast<std::uint32_t>(e.bitsPerPixel));
    const std::uint32_t length = b.le32(14);
    const std::uint32_t offset = b.le32(18);
    // A fatal check, because the header reads below start from this offset. Widening to size_t
    // first keeps the sum from wrapping at 32 bits where size_t is larger.
    ASSERT_EQ(std::size_t{offset} + length, b.size()) << "entry must cover the rest of the file";

    ASSERT_NE(b.str(offset, 4), "\x89PNG") << "entry must be a DIB, not PNG";
    ASSERT_EQ(b.le32(offset), 40u) << "BITMAPINFOHEADER size";
    EXPECT_EQ(b.sle32(offset + 4), e.width);
    EXPECT_EQ(b.sle32(offset + 8), 2 * e.height) << "DIB height counts XOR and AND masks";
    EXPECT_EQ(b.le16(offset + 12), 1u) << "planes";
    EXPECT_EQ(b.le16(offset + 14), static_cast<std::uint32_t>(e.bitsPerPixel));
    EXPECT_EQ(b.le32(offset + 16), 0u) << "uncompressed";

    const std::uint32_t w = e.width, h = e.height, bpp = e.bitsPerPixel;
    const std::uint32_t xorStride = ((w * bpp + 31) / 32) * 4;
    // Four bytes for each of the 2^bpp colours, so 64 bytes at 4 bits. The pointer's whole entry
    // is then 40 + 64 + 16 * 32 + 4 * 32 = 744 bytes.
    const std::uint32_t palette = bpp < 8 ? 4u << bpp : 0;
    EXPECT_EQ(length, 40 + palette + xorStride * h + maskStride(e.width) * h)
        << "header, palette, colour rows and AND mask";
}

// IHDR must be the first chunk: its type follows the 8-byte signature and a 4-byte length, which
// puts the width at 16 and the height at 20.
void checkPng(const Bytes& b, const Expected& e)
{
    ASSERT_EQ(b.str(0, 8), "\x89PNG\r\n\x1a\n");
    ASSERT_EQ(b.str(12, 4), "IHDR");
    EXPECT_EQ(b.be16(16) << 16 | b.be16(18), static_cast<std::uint32_t>(e.width));
    EXPECT_EQ(b.be16(20) << 16 | b.be16(22), static_cast<std::uint32_t>(e.height));
    EXPECT_EQ(b.u8(24), 8) << "bit depth";
    EXPECT_EQ(b.u8(25), 6) << "colour type RGBA";
}

void checkJpeg(const Bytes& b, const Expected& e)
{
    ASSERT_EQ(b.be16(0), 0xFFD8u) << "SOI";
    ASSERT_EQ(b.be16(2), 0xFFE0u) << "APP0 right after SOI";
    // The explicit length keeps the closing NUL in the comparison; a plain literal would stop
    // before it.
    ASSERT_EQ(b.str(6, 5), std::string("JFIF\0", 5));

    // Walk the marker segments up to the scan; table bytes may hold any value,
    // so a plain byte search for the frame marker is not enough.
    int baseline = 0, progressive = 0;
    std::size_t at = 2;
    for (;;) {
        ASSERT_EQ(b.u8(at), 0xFF) << "marker expected at offset " << at;
        const std::uint8_t marker = b.u8(at + 1);
        // Start of scan. Compressed data without segment lengths follows, so the walk cannot go
        // further.
        if (marker == 0xDA)
            break;
        // The length counts its own two bytes but not the two of the marker, hence the step of 2 +
        // len: a segment at 2 with length 16 leads to 20.
        const std::uint32_t len = b.be16(at + 2);
        if (marker == 0xC0 || marker == 0xC2) {
            (marker == 0xC0 ? baseline : progressive)++;
            EXPECT_EQ(b.be16(at + 5), static_cast<std::uint32_t>(e.height));
            EXPECT_EQ(b.be16(at + 7), static_cast<std::uint32_t>(e.width));
        } else {
            // C4, C8 and CC lie in the range of the frame markers but do not start a frame, so
            // they are let through; another value there means a coding other than the two
            // expected.
            EXPECT_FALSE(marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                         marker != 0xCC)
                << "unexpected frame type 0x" << std::hex << int(marker);
        }
        at += 2 + len;
    }
    EXPECT_EQ(baseline, e.progressive ? 0 : 1) << "SOF0 frames";
    EXPECT_EQ(progressive, e.progressive ? 1 : 0) << "SOF2 frames";
    EXPECT_EQ(b.be16(b.size() - 2), 0xFFD9u) << "EOI: file must not be cut short";
}

// Moves `at` past a chain of blocks, each a length byte and that many data bytes, and past the
// zero that ends it. A missing zero ends in the bounds check of u8.
void skipGifSubBlocks(const Bytes& b, std::size_t& at)
{
    while (const std::uint8_t n = b.u8(at))
        at += 1 + n;
    ++at;
}

void checkGif(const Bytes& b, const Expected& e)
{
    ASSERT_EQ(b.str(0, 6), "GIF89a");
    EXPECT_EQ(b.le16(6), static_cast<std::uint32_t>(e.width));
    EXPECT_EQ(b.le16(8), static_cast<std::uint32_t>(e.height));

    // The 6-byte signature and the 7-byte screen descriptor come first. If the top flag bit is
    // set, a colour table of 3 * 2^(n+1) bytes follows, n being the low three bits: n = 7 adds
    // 768, so the blocks start at 781.
    std::size_t at = 13;
    if (b.u8(10) & 0x80)
        at += 3u << ((b.u8(10) & 7) + 1);
    int frames = 0;
    for (;;) {
        const std::uint8_t block = b.u8(at);
        if (block == 0x3B)
            break;
        // An extension is its introducer, a label byte and sub-blocks, so it can be skipped
        // whatever its label.
        if (block == 0x21) {
            at += 2;
            skipGifSubBlocks(b, at);
        } else {
            ASSERT_EQ(block, 0x2C) << "image descriptor expected at offset " << at;
            ++frames;
            const std::uint8_t flags = b.u8(at + 9);
            at += 10;
            // An image may bring a colour table of its own, sized as the global one; it lies
            // between the 10-byte descriptor and the pixel data.
            if (flags & 0x80)
                at += 3u << ((flags & 7) + 1);
            ++at;  // LZW minimum code size
            skipGifSubBlocks(b, at);
        }
    }
    EXPECT_EQ(frames, 1) << "a still banner, not an animation";
}

class AssetFormatTest : public ::testing::TestWithParam<Expected> {};

TEST_P(AssetFormatTest, HasTheExactFormat)
{
    const Expected& e = GetParam();
    const Bytes bytes = load(e.file);
    switch (e.format) {
    case Format::Ico: checkIco(bytes, e); break;
    case Format::Png: checkPng(bytes, e); break;
    case Format::Jpeg: checkJpeg(bytes, e); break;
    case Format::Gif: checkGif(bytes, e); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, AssetFormatTest,
    ::testing::Values(
        Expected{"icon.ico", Format::Ico, 200, 200, 32, false},
        Expected{"icon.png", Format::Png, 200, 200, 0, false},
        Expected{"pointer.ico", Format::Ico, 32, 32, 4, false},
        Expected{"mob.jpg", Format::Jpeg, 120, 60, 0, false},
        Expected{"works.jpg", Format::Jpeg, 100, 100, 0, true},
        Expected{"banner.gif", Format::Gif, 728, 90, 0, false}),
    [](const ::testing::TestParamInfo<Expected>& info) {
        // Test names may hold letters, digits and underscores, so icon.ico becomes icon_ico. The
        // ending stays in the name because icon.png would otherwise give the same one.
        std::string name = info.param.file;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

// The cursor is built with this hot spot, so the fingertip must be opaque
// there and the image must be see-through around the hand.
TEST(PointerTest, FingertipIsOpaqueAtTheHotSpotAndCornersAreTransparent)
{
    const Bytes b = load("pointer.ico");
    const std::uint32_t dib = b.le32(18);
    // Skips the header, 16 palette entries and 32 colour rows of 16 bytes, 616 bytes in all. This
    // holds for a 32 by 32 picture at 4 bits, which the format test checks.
    const std::uint32_t maskStart = dib + 40 + 16 * 4 + 16 * 32;
    // AND mask rows are stored bottom-up; a set bit means transparent.
    auto transparent = [&](int x, int y) {
        // For the fingertip, x = 11 and y = 1, this is stored row 30, 120 bytes into the mask; the
        // pixel is in byte 1 of that row under the bit 0x10.
        const std::uint32_t row = maskStart + (31 - y) * maskStride(32);
        return (b.u8(row + x / 8) & (0x80 >> (x % 8))) != 0;
    };
    EXPECT_FALSE(transparent(kPointerHotX, kPointerHotY));
    EXPECT_TRUE(transparent(kPointerHotX, kPointerHotY - 1)) << "nothing above the fingertip";
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_TRUE(transparent(x, y)) << "corner " << x << "," << y;
}

}  // namespace
