#!/usr/bin/python3
"""Decode Trevnik's pictures for the Windows build, which has no decoder of
its own to run at build time.

Usage:  bake_win32_pictures.py ASSETS_DIR OUTPUT_DIR

Writes into OUTPUT_DIR:
  mob.dib, banner.dib, works.dib, pointer.dib
      a BITMAPINFOHEADER of a top-down BI_RGB bitmap, then its rows: an
      opaque picture of at most 256 colours in 8 bits, after its colour
      table, each row padded to whole 32-bit words; any other in 32 bits of
      blue, green, red, alpha (straight alpha; opaque pictures are 255)
  icon-image.bin
      the one image of icon.ico exactly as the file holds it (the RT_ICON
      resource 30001)
  icon-group.bin
      the icon directory that names it (the RT_GROUP_ICON resource 1)
"""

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
        dib = dib_header(width, height, 32, 0) + Image.merge("RGBA", (b, g, r, a)).tobytes()
    with open(target, "wb") as out:
        out.write(dib)


def write_icon_resources(source, image_target, group_target):
    with open(source, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count != 1:
        sys.exit("bake_win32_pictures.py: %s must be an icon file of one image" % source)
    width, height, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    image = data[offset:offset + size]
    if len(image) != size:
        sys.exit("bake_win32_pictures.py: %s is cut short" % source)
    with open(image_target, "wb") as out:
        out.write(image)
    # GRPICONDIR with one GRPICONDIRENTRY: the file's entry, with the image's
    # resource ID in place of its offset.
    with open(group_target, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, 1))
        out.write(struct.pack("<BBBBHHIH", width, height, colours, 0, planes, bits, size,
                              ICON_IMAGE_ID))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, picture in (("mob", "mob.jpg"), ("banner", "banner.gif"),
                          ("works", "works.jpg"), ("pointer", "pointer.ico")):
        write_dib(os.path.join(assets, picture), os.path.join(out, name + ".dib"))
    write_icon_resources(os.path.join(assets, "icon.ico"), os.path.join(out, "icon-image.bin"),
                         os.path.join(out, "icon-group.bin"))


if __name__ == "__main__":
    main()
