#!/usr/bin/python3
"""Draw Trevnik's pictures and write them into assets/.

Run from anywhere:  python3 tools/make_assets.py

The output is byte-identical on every run: nothing random, no timestamps,
and the two ICO files are packed by hand so that the encoder cannot add
sizes or switch to PNG entries.

Files written:
  icon.ico     one 200x200 32-bpp BGRA image (BITMAPINFOHEADER, not PNG)
  icon.png     the same picture as RGBA PNG
  mob.jpg      120x60 baseline JFIF sponsor banner
  banner.gif   728x90 single-frame GIF89a sponsor banner
  works.jpg    100x100 progressive JFIF sponsor tile
  pointer.ico  one 32x32 4-bpp (16-colour) pointing hand

The pointer's hot spot (the fingertip) is pixel (11, 1), counted from the
top-left corner of the 32x32 image.
"""

import math
import os
import struct
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # A pyenv or venv python3 may shadow Debian's, which has python3-pil.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_assets.py: Pillow is missing; install Debian's python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets")

POINTER_HOTSPOT = (11, 1)

# Rounded, friendly faces first; DejaVu is the fallback that Debian always has.
FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
]

SCALE = 4  # draw large, then shrink with LANCZOS for smooth edges


def find_font():
    for path in FONT_CANDIDATES:
        if os.path.isfile(path):
            return path
    sys.exit("make_assets.py: no usable font found; looked for:\n  "
             + "\n  ".join(FONT_CANDIDATES)
             + "\ninstall fonts-quicksand, fonts-comfortaa or fonts-dejavu-core")


FONT_PATH = None


def font(px):
    return ImageFont.truetype(FONT_PATH, px)


# ---------------------------------------------------------------- helpers

def vertical_gradient(size, top, bottom):
    w, h = size
    grad = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        grad.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    return grad.resize((w, h), Image.NEAREST)


def rounded_mask(size, radius, inset=0):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(
        (inset, inset, size[0] - 1 - inset, size[1] - 1 - inset), radius, fill=255)
    return mask


def centered_text(draw, center, text, fnt, fill, stroke=0, stroke_fill=None):
    draw.text(center, text, font=fnt, fill=fill, anchor="mm",
              stroke_width=stroke, stroke_fill=stroke_fill)


def fit_font(text, max_w, max_h, start):
    px = start
    while px > 4:
        f = font(px)
        l, t, r, b = f.getbbox(text)
        if r - l <= max_w and b - t <= max_h:
            return f
        px -= 1
    return font(px)


def star(draw, cx, cy, r_out, r_in, fill, points=5, rotation=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + i * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    draw.polygon(pts, fill=fill)


def shrink(img, size):
    return img.resize(size, Image.LANCZOS)


# ---------------------------------------------------------------- icon

def draw_icon():
    """A sunny rounded tile with a big white times sign and the digits 7 and 8."""
    s = 200 * SCALE
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))

    # Soft drop shadow under the tile.
    shadow = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle(
        (28, 44, s - 28, s - 12), 150, fill=(120, 40, 0, 90))
    img.alpha_composite(shadow)

    tile = vertical_gradient((s, s), (255, 196, 40), (255, 110, 60))
    mask = rounded_mask((s, s), 150, inset=24)
    img.paste(tile, (0, 0), mask)

    d = ImageDraw.Draw(img)
    d.rounded_rectangle((24, 24, s - 25, s - 25), 150, outline=(255, 255, 255, 255), width=18)
    # Glossy band across the top.
    gloss = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ImageDraw.Draw(gloss).ellipse((60, -420, s - 60, 300), fill=(255, 255, 255, 60))
    gloss_mask = rounded_mask((s, s), 150, inset=42)
    img.paste(Image.alpha_composite(img.copy(), gloss), (0, 0), gloss_mask)

    # Big times sign: two rounded bars, all rims drawn before the white tops.
    cx = cy = s // 2
    bar_len, bar_w = 540, 104
    for colour, grow, dy in (((200, 70, 20, 255), 18, 14), ((255, 255, 255, 255), 0, 0)):
        for angle in (45, -45):
            layer = Image.new("RGBA", (s, s), (0, 0, 0, 0))
            ImageDraw.Draw(layer).rounded_rectangle(
                (cx - bar_len // 2 - grow, cy - bar_w // 2 - grow + dy,
                 cx + bar_len // 2 + grow, cy + bar_w // 2 + grow + dy),
                bar_w // 2 + grow, fill=colour)
            layer = layer.rotate(angle, resample=Image.BICUBIC, center=(cx, cy + dy))
            img.alpha_composite(layer)

    # The digits sit in the side wedges so the tile reads "7 x 8".
    f = font(150)
    for (bx, by), digit, colour in (((142, cy), "7", (40, 160, 255)),
                                    ((s - 142, cy), "8", (110, 195, 30))):
        d.ellipse((bx - 90, by - 90, bx + 90, by + 90), fill=colour,
                  outline=(255, 255, 255, 255), width=14)
        centered_text(d, (bx, by + 2), digit, f, (255, 255, 255, 255))
    return shrink(img, (200, 200))


def write_ico_32bpp(path, img):
    """One uncompressed 32-bpp image: ICONDIR, ICONDIRENTRY, DIB, AND mask."""
    img = img.convert("RGBA")
    w, h = img.size
    px = img.load()
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
    mask = and_mask(w, h, lambda x, y: px[x, y][3] < 128)
    dib = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask),
                      0, 0, 0, 0) + bytes(xor) + mask
    write_ico(path, w, h, 0, 32, dib)


def and_mask(w, h, transparent):
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if transparent(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def write_ico(path, w, h, colours, bpp, dib):
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, colours, 0, 1, bpp, len(dib), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + dib)


# ---------------------------------------------------------------- pointer

# Pixel art of a pointing hand; '.' is transparent.
POINTER_ART = """\
................................
...........KK...................
..........KHSK..................
.........KHNNDK.................
.........KHNNDK.................
.........KHSSDK.................
.........KHSSDK.................
.........KHSSDK.................
.........KHSSDK.................
.........KHSSDKKKK..............
.........KHSSDKSSDKKK...........
.........KHSSDKSSSKSDKKK........
.........KHSSDKSSSKSSDKSK.......
....KKK..KHSSDKSSSKSSSKSDK......
...KHSSK.KHSSSKSSSKSSSKSSDK.....
...KHSSDKKHSSSSSSSSSSSSSSSDK....
....KHSSDKHSSSSSSSSSSSSSSSDK....
....KHSSSDHSSSSSSSSSSSSSSSDK....
.....KHSSSSSSSSSSSSSSSSSSSDK....
.....KHSSSSSSSSSSSSSSSSSSSDK....
......KHSSSSSSSSSSSSSSSSSSDK....
......KHSSSSSSSSSSSSSSSSSDK.....
.......KHSSSSSSSSSSSSSSSSDK.....
.......KHSSSSSSSSSSSSSSSDK......
........KHSSSSSSSSSSSSSSDK......
........KKKKKKKKKKKKKKKKKK......
........KCCCCCCCCCCCCCCCBK......
........KCCCCCCCCCCCCCCCBK......
........KBBBBBBBBBBBBBBBBK......
........KKKKKKKKKKKKKKKKKK......
................................
................................
"""

# Sixteen palette entries; index 0 sits under the transparent mask.
POINTER_PALETTE = [
    (".", (0, 0, 0)),
    ("K", (70, 40, 30)),      # outline
    ("S", (255, 204, 160)),   # skin
    ("H", (255, 232, 204)),   # light side
    ("D", (226, 156, 112)),   # shaded side
    ("N", (255, 240, 244)),   # nail
    ("C", (60, 150, 255)),    # cuff
    ("B", (30, 96, 210)),     # cuff shadow
]
while len(POINTER_PALETTE) < 16:
    POINTER_PALETTE.append((None, (0, 0, 0)))


def pointer_rows():
    rows = POINTER_ART.splitlines()
    assert len(rows) == 32 and all(len(r) == 32 for r in rows), "pointer art must be 32x32"
    hx, hy = POINTER_HOTSPOT
    assert rows[hy][hx] != ".", "hot spot must be on the hand"
    return rows


def write_pointer(path):
    rows = pointer_rows()
    index = {ch: i for i, (ch, _) in enumerate(POINTER_PALETTE) if ch}
    palette = b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in POINTER_PALETTE)
    xor = bytearray()
    for y in range(31, -1, -1):
        row = rows[y]
        for x in range(0, 32, 2):
            xor.append((index[row[x]] << 4) | index[row[x + 1]])
    mask = and_mask(32, 32, lambda x, y: rows[y][x] == ".")
    dib = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask),
                      0, 0, 16, 0) + palette + bytes(xor) + mask
    write_ico(path, 32, 32, 16, 4, dib)


# ---------------------------------------------------------------- banners

def draw_book(d, box, cover, page=(255, 255, 255)):
    """An open book seen from the front; box is (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    mx = (x0 + x1) / 2
    w = x1 - x0
    h = y1 - y0
    lw = max(2, round(w * 0.03))
    d.polygon([(x0, y0 + h * 0.12), (mx, y0 + h * 0.2), (x1, y0 + h * 0.12),
               (x1, y1), (mx, y1 + h * 0.06), (x0, y1)], fill=cover)
    for side in (-1, 1):
        ex = mx + side * w * 0.45
        d.polygon([(mx, y0 + h * 0.16), (ex, y0), (ex, y1 - h * 0.1), (mx, y1 - h * 0.02)],
                  fill=page, outline=(70, 60, 90), width=lw)
        for i in range(4):
            ty = y0 + h * (0.2 + i * 0.16)
            d.line([(mx + side * w * 0.08, ty + h * 0.05), (ex - side * w * 0.07, ty)],
                   fill=(170, 190, 230), width=lw)


def draw_mob():
    w, h = 120 * SCALE, 60 * SCALE
    img = vertical_gradient((w, h), (255, 236, 120), (255, 200, 70)).convert("RGB")
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((6, 6, w - 7, h - 7), 28, outline=(255, 120, 60), width=10)
    draw_book(d, (26, 66, 156, 184), cover=(230, 70, 90))
    # A little sum floating above the book.
    centered_text(d, (91, 44), "2+3", font(40), (60, 120, 220))
    # Text column between the book and the frame.
    left, right = 176, w - 34
    tx = (left + right) // 2
    f1 = fit_font("Fun Maths", right - left, 80, 80)
    centered_text(d, (tx, 88), "Fun Maths", f1, (200, 50, 80))
    f2 = fit_font("Books", right - left, 96, 96)
    centered_text(d, (tx, 164), "Books", f2, (40, 110, 210))
    return shrink(img, (120, 60))


def draw_puzzle_piece(img, cx, cy, r, colour):
    """A jigsaw piece with two knobs and two sockets that show the background."""
    mask = Image.new("L", img.size, 0)
    m = ImageDraw.Draw(mask)
    k = r * 0.34
    m.rounded_rectangle((cx - r, cy - r, cx + r, cy + r), r * 0.25, fill=255)
    m.ellipse((cx + r - k * 0.6, cy - k, cx + r + k * 1.4, cy + k), fill=255)
    m.ellipse((cx - k, cy - r - k * 1.4, cx + k, cy - r + k * 0.6), fill=255)
    m.ellipse((cx - r - k * 0.6, cy - k, cx - r + k * 1.4, cy + k), fill=0)
    m.ellipse((cx - k, cy + r - k * 1.4, cx + k, cy + r + k * 0.6), fill=0)
    img.paste(colour, (0, 0, img.size[0], img.size[1]), mask)


def draw_die(d, cx, cy, r, colour):
    d.rounded_rectangle((cx - r, cy - r, cx + r, cy + r), r * 0.3, fill=colour,
                        outline=(255, 255, 255), width=max(2, round(r * 0.1)))
    p = r * 0.16
    for dx, dy in ((-0.5, -0.5), (0, 0), (0.5, 0.5), (0.5, -0.5), (-0.5, 0.5)):
        x, y = cx + dx * r, cy + dy * r
        d.ellipse((x - p, y - p, x + p, y + p), fill=(255, 255, 255))


def draw_wide_banner():
    w, h = 728 * SCALE, 90 * SCALE
    img = vertical_gradient((w, h), (120, 210, 255), (80, 160, 250)).convert("RGB")
    d = ImageDraw.Draw(img)
    # Confetti dots, placed by a fixed rule rather than a random generator.
    dots = [(255, 240, 120), (255, 160, 200), (200, 255, 170), (255, 255, 255)]
    for i in range(60):
        x = (i * 977) % w
        y = (i * 571) % h
        r = 6 + (i * 7) % 10
        d.ellipse((x - r, y - r, x + r, y + r), fill=dots[i % len(dots)])
    d.rounded_rectangle((8, 8, w - 9, h - 9), 60, outline=(255, 255, 255), width=14)

    cy = h // 2
    draw_puzzle_piece(img, 160, cy + 12, 74, (255, 120, 60))
    draw_die(d, 360, cy, 84, (240, 60, 110))
    draw_book(d, (w - 480, cy - 96, w - 250, cy + 86), cover=(120, 80, 220))
    star(d, w - 130, cy, 80, 34, (255, 214, 40))

    text = "Puzzles, games and books for curious kids"
    left, right = 500, w - 530
    f = fit_font(text, right - left, h - 130, 190)
    centered_text(d, ((left + right) // 2, cy + 6), text, f, (255, 255, 255),
                  stroke=10, stroke_fill=(30, 80, 170))
    return shrink(img, (728, 90))


def draw_works():
    s = 100 * SCALE
    img = vertical_gradient((s, s), (200, 240, 255), (170, 225, 255)).convert("RGB")
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((6, 6, s - 7, s - 7), 40, outline=(255, 140, 40), width=12)

    # A teddy bear face.
    bear, muzzle, dark = (196, 130, 70), (240, 205, 160), (70, 40, 30)
    cx, cy = s // 2, 150
    for ex in (cx - 82, cx + 82):
        d.ellipse((ex - 40, cy - 100, ex + 40, cy - 20), fill=bear)
        d.ellipse((ex - 20, cy - 80, ex + 20, cy - 40), fill=muzzle)
    d.ellipse((cx - 105, cy - 95, cx + 105, cy + 105), fill=bear)
    d.ellipse((cx - 52, cy + 5, cx + 52, cy + 85), fill=muzzle)
    for ex in (cx - 42, cx + 42):
        d.ellipse((ex - 14, cy - 30, ex + 14, cy - 2), fill=dark)
        d.ellipse((ex - 5, cy - 24, ex + 3, cy - 16), fill=(255, 255, 255))
    d.ellipse((cx - 20, cy + 18, cx + 20, cy + 46), fill=dark)
    d.arc((cx - 28, cy + 30, cx + 28, cy + 72), 20, 160, fill=dark, width=7)
    # A bow tie.
    d.polygon([(cx, cy + 112), (cx - 60, cy + 86), (cx - 60, cy + 138)], fill=(240, 60, 110))
    d.polygon([(cx, cy + 112), (cx + 60, cy + 86), (cx + 60, cy + 138)], fill=(240, 60, 110))
    d.ellipse((cx - 16, cy + 96, cx + 16, cy + 128), fill=(255, 120, 160))

    f = fit_font("Toy Shop", s - 60, 80, 84)
    centered_text(d, (cx, s - 56), "Toy Shop", f, (230, 80, 30),
                  stroke=5, stroke_fill=(255, 255, 255))
    return shrink(img, (100, 100))


# ---------------------------------------------------------------- main

def main():
    global FONT_PATH
    FONT_PATH = find_font()
    os.makedirs(OUT, exist_ok=True)

    icon = draw_icon()
    write_ico_32bpp(os.path.join(OUT, "icon.ico"), icon)
    icon.save(os.path.join(OUT, "icon.png"), optimize=True)

    draw_mob().save(os.path.join(OUT, "mob.jpg"), "JPEG", quality=92,
                    subsampling=0, progressive=False, optimize=True)

    gif = draw_wide_banner().quantize(colors=256, method=Image.MEDIANCUT, dither=Image.NONE)
    gif.info["version"] = b"89a"
    gif.save(os.path.join(OUT, "banner.gif"), "GIF", optimize=False)

    draw_works().save(os.path.join(OUT, "works.jpg"), "JPEG", quality=92,
                      subsampling=0, progressive=True, optimize=True)

    write_pointer(os.path.join(OUT, "pointer.ico"))
    print("wrote assets to %s using font %s" % (OUT, FONT_PATH))


if __name__ == "__main__":
    main()
