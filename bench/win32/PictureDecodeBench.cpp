// Which way of getting the main window's three pictures ready starts faster
// on Windows: the bitmaps the build decoded (tools/bake_win32_pictures.py),
// or the original JPEG and GIF files decoded at run time by the system's own
// decoder (OleLoadPicture). Each run decodes once, as a start of the program
// does, and prints the microseconds it took; bench/win32/picture-decode.sh
// runs both in fresh processes, alternating, and reports the medians.
//
// Usage: trevnik_picture_decode_bench baked|system

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const wchar_t* kPictures[] = {L"MOB", L"BANNER", L"WORKS"};

std::string_view resourceBytes(const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResourceW(nullptr, name, type);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, found)) : std::string_view();
}

HBITMAP dibSection(int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

HBITMAP fromBaked(const wchar_t* name)
{
    const std::string_view bytes = resourceBytes(name, L"BAKED");
    BITMAPINFOHEADER header;
    if (bytes.size() < sizeof header)
        return nullptr;
    std::memcpy(&header, bytes.data(), sizeof header);
    void* bits = nullptr;
    HBITMAP bitmap = dibSection(header.biWidth, -header.biHeight, &bits);
    const std::size_t size = std::size_t(header.biWidth) * std::size_t(-header.biHeight) * 4;
    if (bitmap && header.biBitCount == 8) {
        // Few colours are baked as 8-bit indices after their colour table.
        const std::size_t table = (header.biClrUsed == 0 ? 256 : header.biClrUsed) * sizeof(RGBQUAD);
        HDC screen = GetDC(nullptr);
        SetDIBits(screen, bitmap, 0, UINT(-header.biHeight), bytes.data() + sizeof header + table,
                  reinterpret_cast<const BITMAPINFO*>(bytes.data()), DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
    } else if (bitmap && bytes.size() >= sizeof header + size) {
        std::memcpy(bits, bytes.data() + sizeof header, size);
    }
    return bitmap;
}

// The original file through OleLoadPicture, drawn into a 32-bit DIB section
// as the toolkit would need it.
HBITMAP fromSystemDecoder(const wchar_t* name)
{
    const std::string_view bytes = resourceBytes(name, L"ORIGINAL");
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory)
        return nullptr;
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    IPicture* picture = nullptr;
    const HRESULT loaded = OleLoadPicture(stream, LONG(bytes.size()), FALSE, IID_IPicture,
                                          reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(loaded))
        return nullptr;
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture->get_Width(&himetricWidth);
    picture->get_Height(&himetricHeight);
    HDC screen = GetDC(nullptr);
    const int width = MulDiv(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX), 2540);
    const int height = MulDiv(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY), 2540);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    HBITMAP bitmap = dibSection(width, height, &bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    picture->Render(dc, 0, 0, width, height, 0, himetricHeight, himetricWidth, -himetricHeight, nullptr);
    SelectObject(dc, old);
    DeleteDC(dc);
    picture->Release();
    return bitmap;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "baked" && mode != "system") {
        std::fprintf(stderr, "usage: trevnik_picture_decode_bench baked|system\n");
        return 2;
    }
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    HBITMAP bitmaps[3] = {};
    for (int i = 0; i < 3; ++i)
        bitmaps[i] = mode == "baked" ? fromBaked(kPictures[i]) : fromSystemDecoder(kPictures[i]);
    QueryPerformanceCounter(&end);
    for (HBITMAP bitmap : bitmaps) {
        if (!bitmap) {
            std::fprintf(stderr, "trevnik_picture_decode_bench: a picture could not be decoded\n");
            return 1;
        }
        DeleteObject(bitmap);
    }
    std::printf("%s %.1f\n", argv[1], double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart));
    return 0;
}
