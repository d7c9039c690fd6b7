#!/usr/bin/env python3
"""Makes one of the program's own faces from a freely licensed font file.

The face keeps only the characters the program can show in it: printable
ASCII, every character of the texts given (the catalogs, or the maker's name
and addresses), and with --typed Latin-1 too, for a face that shows what a
child types; with --exactly, the texts' characters and nothing else, for a
face whose every text is known when the program is built. Outlines, hints,
metrics and kerning of those characters are kept as they are, so the text
looks exactly as it does in the full font; the rest of the file, which a
start would read and the shaper would copy, is left out. The face gets a
family name of its own: the licences reserve the original names for the
original fonts, and a name of its own never clashes with an installed font.

Usage: make_face.py SOURCE OUTPUT FAMILY STYLE [--typed | --exactly] [--text TEXT] [TEXT_FILE ...]
"""

import argparse
import logging
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ASCII = set(range(0x20, 0x7F))
LATIN1 = set(range(0xA0, 0x100))

# The names that say which font this is; the copyright, licence and
# trademark notices (0, 7, 13, 14) stay as the original has them.
FAMILY, STYLE, UNIQUE, FULL, POSTSCRIPT, TYPO_FAMILY, TYPO_STYLE = 1, 2, 3, 4, 6, 16, 17


def characters(texts, typed, exactly):
    wanted = set() if exactly else ASCII | LATIN1 if typed else set(ASCII)
    for text in texts:
        wanted.update(ord(c) for c in text if ord(c) >= 0x20)
    return wanted


def rename(font, family, style):
    full = family if style == "Regular" else f"{family} {style}"
    names = {
        FAMILY: family,
        STYLE: style,
        UNIQUE: f"Trevnik: {full}",
        FULL: full,
        POSTSCRIPT: full.replace(" ", ""),
        TYPO_FAMILY: family,
        TYPO_STYLE: style,
    }
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]


def make_face(source, output, family, style, texts, typed=False, exactly=False):
    options = subset.Options()
    options.hinting = True
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    # The ranges and code pages the font claims decide which character sets
    # Windows offers it for; they stay the original's.
    options.prune_unicode_ranges = False
    options.recalc_bounds = False
    options.recalc_timestamp = False
    # Tables the subsetter does not know (a font editor's time stamp) are
    # dropped, which it reports; nothing draws from them.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters(texts, typed, exactly))
    subsetter.subset(font)
    rename(font, family, style)
    font.save(output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("family")
    parser.add_argument("style")
    parser.add_argument("--typed", action="store_true")
    parser.add_argument("--exactly", action="store_true")
    parser.add_argument("--text", action="append", default=[])
    parser.add_argument("text_files", nargs="*")
    args = parser.parse_intermixed_args()
    texts = list(args.text)
    for name in args.text_files:
        with open(name, encoding="utf-8") as f:
            texts.append(f.read())
    if args.typed and args.exactly:
        parser.error("--typed and --exactly exclude each other")
    make_face(args.source, args.output, args.family, args.style, texts, args.typed, args.exactly)
    return 0


if __name__ == "__main__":
    sys.exit(main())
