#!/usr/bin/env python3
"""Fails when a library includes a header of a layer above it, or a program's.

The layers, lowest first: platform, net, account secrets, config, account
session and dialogs, media, programs. A library may include its own headers and
those of the layers below it; programs may include every library but never
another program. Inside the transfer library, downloads and uploads stand on the
request folder and never on each other. Inside the platform, each concern's
folder stands on the core folder and on the few others ALLOWED_SIDEWAYS names.
Inside meetingdesk and the player, each folder (one library) has a rank of its
own in PROGRAM_FOLDERS, ranked as the libraries are; a file of the program's
own folder (its entry point) stands above them all.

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
    # The platform's core (log, trace, clock, strings), and the concerns above it,
    # each linking only its own system libraries.
    "lib/platform/core": 0,
    "lib/platform/files": 0.5,
    "lib/platform/text": 0.5,
    "lib/platform/process": 0.5,
    "lib/platform/net": 0.5,
    "lib/platform/x11": 0.5,
    "lib/platform/sound": 0.5,
    "lib/platform/devices": 0.5,
    "lib/platform/desktop": 0.5,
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
    "include/v7_common": {"lib/platform/core"},
    "lib/platform/core": {"include/v7_common"},
    "lib/platform/process": {"lib/platform/files"},
    "lib/platform/net": {"lib/platform/files"},
    "lib/platform/desktop": {"lib/platform/files", "lib/platform/process", "lib/platform/text"},
    "lib/conference_engine": set(),
}

# The folders inside a program, each one library, with their ranks: a folder may
# include its own headers, those of lower ranks, and those ALLOWED_SIDEWAYS
# names; the program's top folder (its entry point) may include them all.
PROGRAM_FOLDERS = {
    "src/meetingdesk": {
        # The windows the logic shows (session log, fly windows, waits) and the
        # controls they are made of, with the log engine and the program folder.
        "popups": 0,
        "slide_bridge": 0,
        # The conference logic: no window of its own.
        "logic": 1,
        # The windows over the logic.
        "video_panel": 2,
        "participant_list": 2,
        "pages": 2,
        "opr": 2,
        # The main frame, its areas and dialogs.
        "frame": 3,
    },
    "src/player": {
        "util": 0,
        "document": 1,
        "playback": 1,
        "controls": 1,
        "recorder": 1,
        "publishing": 2,
        "pages": 2,
        # The main frame.
        "app": 3,
        # The trim dialog, over the frame's command maps.
        "trim": 4,
        # The entry point, which hands the frame its trim dialog.
        "app/lumra_player_app": 5,
    },
}
PROGRAM_SIDEWAYS = {
    # The document, playback and control folders include each other today.
    "src/player/document": {"src/player/playback", "src/player/controls"},
    "src/player/playback": {"src/player/document"},
    "src/player/controls": {"src/player/document", "src/player/playback"},
    "src/player/recorder": {"src/player/playback"},
}
# Single includes against the folder ranks, each with its file: the logic's
# video models still drive the video panel's windows themselves.
KNOWN_UPWARD = {
    ("src/meetingdesk/logic/abs_conf_mode.cpp", "src/meetingdesk/video_panel/video_wnd.h"),
    ("src/meetingdesk/logic/video_panel_model.cpp", "src/meetingdesk/video_panel/video_wnd.h"),
    ("src/meetingdesk/logic/video_rotation.cpp", "src/meetingdesk/video_panel/video_wnd.h"),
    ("src/meetingdesk/logic/video_wnd_list.cpp", "src/meetingdesk/video_panel/video_wnd.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def unit_of(relpath):
    """The unit a file of the tree belongs to, or None when it is not checked."""
    parts = relpath.split("/")
    if parts[0] == "src" and len(parts) > 2:
        program = "/".join(parts[:2])
        folders = PROGRAM_FOLDERS.get(program, {})
        inside = os.path.splitext("/".join(parts[2:]))[0]
        if inside in folders:
            return f"{program}/{inside}"
        if len(parts) > 3:
            if parts[2] in folders:
                return f"{program}/{parts[2]}"
            if folders:
                return None  # a folder that no rank names: reported by main
        return program
    best = None
    for unit in RANKS:
        if (relpath == unit or relpath.startswith(unit + "/")) and (best is None or len(unit) > len(best)):
            best = unit
    return best


def program_of(unit):
    return "/".join(unit.split("/")[:2]) if unit.startswith("src/") else None


def rank_of(unit):
    if unit.startswith("src/"):
        return PROGRAM_RANK
    return RANKS[unit]


def folder_rank(unit):
    """The rank of a folder inside its program; the program's top folder is above them all."""
    program = program_of(unit)
    if unit == program:
        return max(PROGRAM_FOLDERS.get(program, {0: 0}).values(), default=0) + 1
    return PROGRAM_FOLDERS[program][unit[len(program) + 1:]]


def resolve(root, including_dir, name):
    """The tree path an include names, trying the include roots the build uses."""
    parts = including_dir.split("/")
    program = ["/".join(parts[:2])] if parts[0] == "src" and len(parts) > 1 else []
    for base in [including_dir, "lib", "include"] + program:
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
                if unit is None or (unit == "lib/platform" and os.path.dirname(path) != "lib/platform"):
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
                        if program_of(unit) == program_of(target_unit):
                            ok = folder_rank(target_unit) < folder_rank(unit) or (
                                folder_rank(target_unit) == folder_rank(unit)
                                and target_unit in PROGRAM_SIDEWAYS.get(unit, set()))
                            ok = ok or (path, target) in KNOWN_UPWARD
                    elif rank_of(target_unit) == rank_of(unit):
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
