#!/usr/bin/env python3
"""Fails when a library includes a header of a layer above it, or a program's.

The layers, lowest first: platform, net, account secrets, config, account
session and dialogs, media, programs. A library may include its own headers and
those of the layers below it; programs may include every library but never
another program. Inside the transfer library, downloads and uploads stand on the
request folder and never on each other.

Usage: check_layers.py SOURCE_ROOT
"""
import os
import re
import sys

# Each unit with its rank; a unit may include units of a lower or equal rank
# (equal only when it is itself, or when ALLOWED_SIDEWAYS says so).
RANKS = {
    "include/v7_common": 0,
    "lib/platform": 0,
    "lib/net/pac": 1,
    "lib/net/http": 1,
    "lib/net/download": 1,
    "lib/net/upload": 1,
    "lib/account/secret": 2,
    "lib/config": 3,
    "lib/account/session": 4,
    "lib/account/ui": 5,
    "lib/single_instance": 5,
    "lib/media": 6,
    # The stand-in for the outside engine: over our own media engine, as an
    # engine stands on its own; the programs include only its interface.
    "lib/conference_engine": 7,
    # The programs' own presenter of the libraries' message-box interface:
    # shared by the programs, above every library.
    "include/v7_common/wx_message_box.h": 9,
}
PROGRAM_RANK = 10

# Units of one rank that may include each other (one library in several folders).
ALLOWED_SIDEWAYS = {
    "lib/net/pac": {"lib/net/http"},
    "lib/net/http": {"lib/net/pac"},
    "lib/net/download": {"lib/net/http"},
    "lib/net/upload": {"lib/net/http"},
    "include/v7_common": {"lib/platform"},
    "lib/platform": {"include/v7_common"},
    "lib/conference_engine": set(),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def unit_of(relpath):
    """The unit a file of the tree belongs to, or None when it is not checked."""
    parts = relpath.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return "/".join(parts[:2])
    best = None
    for unit in RANKS:
        if (relpath == unit or relpath.startswith(unit + "/")) and (best is None or len(unit) > len(best)):
            best = unit
    return best


def rank_of(unit):
    if unit.startswith("src/"):
        return PROGRAM_RANK
    return RANKS[unit]


def resolve(root, including_dir, name):
    """The tree path an include names, trying the include roots the build uses."""
    for base in (including_dir, "lib", "include"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    faults = []
    for top in ("lib", "src", "include"):
        for folder, _dirs, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                unit = unit_of(path)
                if unit is None:
                    faults.append(f"{path}: belongs to no known layer; add its folder to cmake/check_layers.py")
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    target = resolve(root, os.path.dirname(path), included)
                    if target is None:
                        continue  # generated or system header
                    target_unit = unit_of(target)
                    if target_unit is None or target_unit == unit:
                        continue
                    ok = rank_of(target_unit) < rank_of(unit)
                    if rank_of(unit) == PROGRAM_RANK and target_unit.startswith("src/"):
                        ok = False
                    if rank_of(target_unit) == rank_of(unit):
                        ok = target_unit in ALLOWED_SIDEWAYS.get(unit, set())
                    if not ok:
                        faults.append(f"{path}: includes \"{included}\" of {target_unit}, "
                                      f"which {unit} may not include")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
