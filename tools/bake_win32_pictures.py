#!/usr/bin/python3
"""Decode Trevnik's pictures for the Windows build, which has no decoder of
its own to run at build time.

Usage:  bake_win32_pictures.py ASSETS_DIR OUTPUT_DIR

Writes into OUTPUT_DIR:
  mob.dib, banner.dib, works.dib, pointer.dib
      a BITMAPINFOHEADER of a top-down BI_RGB bitmap, then its rows, each
      padded to whole 32-bit words: an opaque picture of at most 256 colours
      in 8 bits, after its colour table; any other opaque one in 24 bits of
      blue, green, red; one with transparency in 32 bits of blue, green,
      red and straight alpha
  icon-image.png
      the one image of icon.ico as a PNG, which Explorer takes for its large
      views (the RT_ICON resource 30001)
  icon-16.bin, icon-20.bin ... icon-64.bin
      that image shrunk to each size a window's icons take at the usual
      DPIs, as 32-bit bitmaps with their masks (RT_ICON resources 30002
      upward)
  icon-group.bin
      the icon directory that names them all (the RT_GROUP_ICON resource 1)
  icons.rc
      the lines of the resource script that add these resources
"""

import io
import os
import struct
import sys

try:
    from PIL import Image
except ImportError:
    # A pyenv or venv python3 may shadow Debian's, which has python3-pil.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("bake_win32_pictures.py: Pillow is missing; install Debian's python3-pil")

ICON_IMAGE_ID = 30001
# SM_CXSMICON and SM_CXICON at 96, 120, 144 and 192 DPI. The system picks an
# image of the size it asks for without reading the others, and shrinking
# the big one well is done once here rather than at every start.
ICON_SIZES = (16, 20, 24, 32, 40, 48, 64)


def dib_header(width, height, bits, colours):
    # BITMAPINFOHEADER; a negative height makes the rows run top-down.
    stride = (width * bits + 31) // 32 * 4
    return struct.pack("<IiiHHIIiiII", 40, width, -height, 1, bits, 0,
                       stride * height, 0, 0, colours, 0)


def indexed_dib(rgba):
    """The 8-bit form of an opaque picture of few colours, or None."""
    colours = rgba.getcolors(256)
    if colours is None or any(alpha != 255 for _, (_, _, _, alpha) in colours):
        return None
    width, height = rgba.size
    table = sorted(colour for _, colour in colours)
    index = {colour: i for i, colour in enumerate(table)}
    pad = bytes((-width) % 4)
    pixels = list(rgba.getdata())
    rows = b"".join(bytes(index[p] for p in pixels[y * width:(y + 1) * width]) + pad
                    for y in range(height))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b, _ in table)
    return dib_header(width, height, 8, len(table)) + palette + rows


def write_dib(source, target):
    with Image.open(source) as img:
        img.load()
        rgba = img.convert("RGBA")
    dib = indexed_dib(rgba)
    if dib is None:
        width, height = rgba.size
        r, g, b, a = rgba.split()
        if a.getextrema() == (255, 255):
            # A byte in four less: the system draws the rows as they are.
            pixels = Image.merge("RGB", (b, g, r)).tobytes()
            pad = bytes((-3 * width) % 4)
            rows = b"".join(pixels[y * 3 * width:(y + 1) * 3 * width] + pad for y in range(height))
            dib = dib_header(width, height, 24, 0) + rows
        else:
            dib = dib_header(width, height, 32, 0) + Image.merge("RGBA", (b, g, r, a)).tobytes()
    with open(target, "wb") as out:
        out.write(dib)


def icon_bitmap(rgba):
    """An RT_ICON image of a straight-alpha picture: a BITMAPINFOHEADER of
    twice its height, the colour rows bottom-up in blue, green, red, alpha,
    then the mask, set where the picture is transparent."""
    width, height = rgba.size
    r, g, b, a = rgba.split()
    colour = Image.merge("RGBA", (b, g, r, a)).transpose(Image.FLIP_TOP_BOTTOM).tobytes()
    stride = (width + 31) // 32 * 4
    alpha = a.transpose(Image.FLIP_TOP_BOTTOM).tobytes()
    mask = bytearray(stride * height)
    for y in range(height):
        for x in range(width):
            if alpha[y * width + x] == 0:
                mask[y * stride + x // 8] |= 0x80 >> (x % 8)
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def write_icon_resources(source, out):
    with open(source, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count != 1:
        sys.exit("bake_win32_pictures.py: %s must be an icon file of one image" % source)
    width, height = struct.unpack_from("<BB", data, 6)
    with Image.open(source) as img:
        img.load()
        big = img.convert("RGBA")
    if big.size != (width, height):
        sys.exit("bake_win32_pictures.py: %s is not the size its directory says" % source)
    # Compressed, the big image is a ninth of its bitmap's size: a start
    # reads only the small ones, and every byte of the program costs memory
    # where the system maps its file in large pieces.
    png = io.BytesIO()
    big.save(png, "PNG", optimize=True)
    # GRPICONDIR, then a GRPICONDIRENTRY for each image, with its resource
    # ID in place of an icon file's offset.
    entries = [struct.pack("<BBBBHHIH", width, height, 0, 0, 1, 32, len(png.getvalue()), ICON_IMAGE_ID)]
    files = [("icon-image.png", png.getvalue())]
    for i, side in enumerate(ICON_SIZES, start=1):
        shrunk = icon_bitmap(big.resize((side, side), Image.LANCZOS))
        entries.append(struct.pack("<BBBBHHIH", side, side, 0, 0, 1, 32, len(shrunk), ICON_IMAGE_ID + i))
        files.append(("icon-%d.bin" % side, shrunk))
    for name, content in files:
        with open(os.path.join(out, name), "wb") as f:
            f.write(content)
    with open(os.path.join(out, "icon-group.bin"), "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(entries)) + b"".join(entries))
    # Forward slashes: the resource compiler reads backslashes as escapes.
    with open(os.path.join(out, "icons.rc"), "w") as f:
        f.write("TREVNIK_ICON_GROUP 14 \"%s\"\n" % os.path.join(out, "icon-group.bin").replace(os.sep, "/"))
        for i, (name, _) in enumerate(files):
            f.write("%d 3 \"%s\"\n" % (ICON_IMAGE_ID + i, os.path.join(out, name).replace(os.sep, "/")))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, picture in (("mob", "mob.jpg"), ("banner", "banner.gif"),
                          ("works", "works.jpg"), ("pointer", "pointer.ico")):
        write_dib(os.path.join(assets, picture), os.path.join(out, name + ".dib"))
    write_icon_resources(os.path.join(assets, "icon.ico"), out)


if __name__ == "__main__":
    main()
