#!/usr/bin/python3
"""What a launcher runs for a desktop entry that is started without files.

Usage:  desktop_exec.py ROOT ENTRY

ENTRY is the entry's path inside the root folder ROOT. Writes the working
folder (empty for the launcher's own) and then each argument of the command,
each ended by a NUL, as the Desktop Entry Specification 1.5 reads Exec: the
string escapes, then the quoting, then the field codes. Exits 1 with the
reason when a launcher would refuse or fail to start the entry.
"""

import os
import sys

GROUP = "Desktop Entry"
# Field codes that stand for files or addresses, or are deprecated: a start
# without files drops them.
DROPPED = set("fFuUdDnNvm")


class Refused(Exception):
    pass


def read_group(text):
    """The keys of the [Desktop Entry] group, which must come first; localised
    keys (Name[de]) are left out."""
    keys = {}
    group = None
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line.startswith("["):
            if group is None and line != f"[{GROUP}]":
                raise Refused(f"line {number}: the first group is {line}, not [{GROUP}]")
            group = line[1:-1]
            continue
        if group is None:
            raise Refused(f"line {number}: a key before the [{GROUP}] group")
        if group != GROUP:
            continue
        key, equals, value = line.partition("=")
        if not equals:
            raise Refused(f"line {number}: not a key=value line: {line!r}")
        key = key.strip()
        if "[" in key:
            continue
        if key in keys:
            raise Refused(f"line {number}: {key} given twice")
        keys[key] = value.strip()
    if group is None:
        raise Refused(f"no [{GROUP}] group")
    return keys


def unescape(value):
    """The escapes of a string value: \\s \\n \\t \\r \\\\."""
    out = []
    chars = iter(value)
    for c in chars:
        if c == "\\":
            c = next(chars, "")
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(c, "\\" + c))
        else:
            out.append(c)
    return "".join(out)


def split_exec(line):
    """The arguments of Exec, each with whether it was quoted."""
    args = []
    current = None
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if quoted:
            if c == "\\" and i + 1 < len(line) and line[i + 1] in '"`$\\':
                current += line[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                current += c
        elif c == " ":
            if current is not None:
                args.append((current, was_quoted))
                current = None
        elif c == '"':
            if current is not None:
                raise Refused(f"Exec: a quote inside an argument: {line!r}")
            current, quoted, was_quoted = "", True, True
        else:
            if current is None:
                current, was_quoted = "", False
            if c in '\t\n`$\\"\'><~|&;*?#()':
                raise Refused(f"Exec: the reserved character {c!r} outside quotes: {line!r}")
            current += c
        i += 1
    if quoted:
        raise Refused(f"Exec: an unclosed quote: {line!r}")
    if current is not None:
        args.append((current, was_quoted))
    return args


def expand(args, keys, entry):
    out = []
    for arg, quoted in args:
        if quoted:
            if "%" in arg.replace("%%", ""):
                raise Refused(f"Exec: a field code inside a quoted argument: {arg!r}")
            out.append(arg.replace("%%", "%"))
            continue
        if len(arg) == 2 and arg[0] == "%":
            code = arg[1]
            if code in DROPPED:
                continue
            if code == "i":
                if keys.get("Icon"):
                    out += ["--icon", keys["Icon"]]
                continue
            if code == "c":
                out.append(keys.get("Name", ""))
                continue
            if code == "k":
                out.append(entry)
                continue
        text = ""
        rest = iter(arg)
        for c in rest:
            if c == "%":
                code = next(rest, "")
                if code != "%":
                    raise Refused(f"Exec: the field code %{code} inside an argument: {arg!r}")
            text += c
        out.append(text)
    return out


def found_in(root, program, path="/usr/local/bin:/usr/bin:/bin:/usr/games"):
    """Whether the program would be found in the root, on the user's PATH."""
    places = [program] if "/" in program else [d + "/" + program for d in path.split(":")]
    return any(os.access(root + place, os.X_OK) and os.path.isfile(root + place) for place in places)


def launch_line(root, entry):
    with open(root + entry, encoding="utf-8") as f:
        keys = read_group(f.read())
    if keys.get("Type") != "Application":
        raise Refused(f"Type is {keys.get('Type')!r}, not Application")
    for flag in ("Hidden", "Terminal"):
        if keys.get(flag, "false") not in ("true", "false"):
            raise Refused(f"{flag} is {keys[flag]!r}, not true or false")
    if keys.get("Hidden") == "true":
        raise Refused("Hidden=true: the entry counts as deleted")
    if keys.get("Terminal") == "true":
        raise Refused("Terminal=true: it would need a terminal emulator")
    if "TryExec" in keys and not found_in(root, unescape(keys["TryExec"])):
        raise Refused(f"TryExec {keys['TryExec']!r} is not an executable program in the root")
    if "Exec" not in keys:
        raise Refused("no Exec key")
    argv = expand(split_exec(unescape(keys["Exec"])), keys, entry)
    if not argv:
        raise Refused(f"Exec {keys['Exec']!r} names no program")
    if not found_in(root, argv[0]):
        raise Refused(f"Exec's program {argv[0]!r} is not an executable program in the root")
    return unescape(keys.get("Path", "")), argv


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    root, entry = sys.argv[1], sys.argv[2]
    try:
        folder, argv = launch_line(root, entry)
    except (Refused, OSError, UnicodeDecodeError) as e:
        sys.exit(f"{entry}: {e}")
    sys.stdout.write("".join(field + "\0" for field in [folder] + argv))


if __name__ == "__main__":
    main()
