#!/usr/bin/env python3
"""Makes the suite's sample recording, a .zyph container, from test patterns.

Chapter 1 holds two media files (640x480 and 1024x768 test patterns, 10 s each, a
440 Hz tone on the first), chapter 2 one (640x480, 6 s, 880 Hz). Each of the three
scenes has a JPEG picture taken from its chapter's video. info.xml carries every
element a recording's description needs. The entries are stored without compression,
named relative to the container's top, as the player writes them.

Usage: make_sample_recording.py [--seconds FIRST,SECOND] [--coding KIND] OUTPUT.zyph
       make_sample_recording.py --help
--seconds gives the chapters' lengths in whole seconds (10,6 unless given); the scenes
keep their places: chapter 1 in two halves, chapter 2 in one.
--coding gives how the video is coded: "recorder" (unless given) as the suite's recorder
codes it, "defaults" as x264 does at its defaults (-preset faster: B-frames and B-pyramid,
CABAC, the 8x8 transform, a key frame every 250 pictures), as ffmpeg or a camera writes it.
The file is written beside OUTPUT first and renamed into place once complete.

Media IDs are unique in the recording (1 and 2 in chapter 1, 3 in chapter 2) and each
chapter's MP4Source names its first medium, the one with the tone. A scene's EndTime is
its last millisecond, as the recorder writes it: the next scene starts one after it. The
video is coded as the recorder codes it, so that the player can trim it anywhere.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

FRAME_RATE = 25
KEY_FRAME_SECONDS = 2

# (file, width, height, seconds, tone in Hz or 0 for none)
def chapters(first, second):
    half = first * 1000 // 2
    return [
        {
            "id": 1,
            "media": [("media/c1_left.mp4", 640, 480, first, 440), ("media/c1_right.mp4", 1024, 768, first, 0)],
            "scenes": [(0, half - 1, "index/c1_1.jpg", "Opening", "pattern;tone", "The first half."),
                       (half, first * 1000 - 1, "index/c1_2.jpg", "Second half", "pattern", "The second half.")],
        },
        {
            "id": 2,
            "media": [("media/c2_1.mp4", 640, 480, second, 880)],
            "scenes": [(0, second * 1000 - 1, "index/c2_1.jpg", "Higher tone", "tone;880", "Chapter two.")],
        },
    ]


CHAPTERS = chapters(10, 6)


def run(argv):
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.exit("make_sample_recording: %s failed:\n%s" % (argv[0], result.stdout))


# The video is coded as the recorder codes its recordings (x264 without B-frames, CABAC or
# the 8x8 transform, counted in the sound's units, or in 90 kHz without sound), so that the
# player's trim, which re-encodes the pictures around a cut with parameter sets equal to
# the file's, can cut it anywhere.
def make_media(path, width, height, seconds, tone, coding):
    argv = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi",
            "-i", "testsrc2=size=%dx%d:rate=%d,setsar=0" % (width, height, FRAME_RATE)]
    if tone:
        argv += ["-f", "lavfi", "-i", "sine=frequency=%d:sample_rate=44100" % tone]
    argv += ["-t", str(seconds), "-c:v", "libx264", "-preset", "faster"]
    if coding == "recorder":
        argv += ["-tune", "zerolatency", "-bf", "0",
                 "-g", str(FRAME_RATE * KEY_FRAME_SECONDS), "-keyint_min", str(FRAME_RATE * KEY_FRAME_SECONDS),
                 "-sc_threshold", "0", "-b:v", "512k", "-x264-params", "cabac=0:8x8dct=0"]
    argv += ["-pix_fmt", "yuv420p", "-video_track_timescale", "44100" if tone else "90000"]
    if tone:
        argv += ["-c:a", "aac", "-b:a", "64k", "-ar", "44100", "-ac", "1"]
    argv += ["-movflags", "+faststart", path]
    run(argv)


def make_picture(video, at_ms, path):
    run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", "%.3f" % (at_ms / 1000.0), "-i", video,
         "-frames:v", "1", "-vf", "scale=320:-2", "-q:v", "4", path])


def element(name, value, indent):
    text = str(value).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return "%s<%s>%s</%s>\n" % ("  " * indent, name, text, name)


def description(work):
    size_of = lambda relative: os.path.getsize(os.path.join(work, relative))
    chapters = []
    total_duration = total_scenes = total_size = 0
    media_id = 0  # counted on through the chapters: one ID a medium in the recording
    for chapter in CHAPTERS:
        first_media_id = media_id + 1
        duration = max(seconds for _, _, _, seconds, _ in chapter["media"]) * 1000
        total_duration += duration
        total_scenes += len(chapter["scenes"])
        xml = "    <Chapter>\n"
        xml += element("ID", chapter["id"], 3) + element("Duration", duration, 3)
        xml += element("SceneCount", len(chapter["scenes"]), 3)
        xml += element("FileCount", len(chapter["media"]), 3)
        xml += element("MP4Source", first_media_id, 3)
        xml += element("MP3Source", sum(1 for m in chapter["media"] if m[4]), 3)
        xml += "      <Media>\n"
        for relative, width, height, _, tone in chapter["media"]:
            media_id += 1
            total_size += size_of(relative)
            xml += "        <MediaFile>\n"
            for name, value in (("ID", media_id), ("File", relative), ("Size", size_of(relative)),
                                ("HasAudio", 1 if tone else 0), ("HasVideo", 1), ("VideoWidth", width),
                                ("VideoHeight", height), ("FrameRate", FRAME_RATE),
                                ("KeyFrameRate", KEY_FRAME_SECONDS), ("VideoBitRate", 512),
                                ("AudioBitRate", 64 if tone else 0)):
                xml += element(name, value, 5)
            xml += "        </MediaFile>\n"
        xml += "      </Media>\n      <Scenes>\n"
        for number, (start, end, picture, title, keywords, notes) in enumerate(chapter["scenes"], 1):
            xml += "        <Scene>\n"
            for name, value in (("ID", number), ("Title", title), ("Keywords", keywords), ("Notes", notes),
                                ("StartTime", start), ("EndTime", end), ("File", picture),
                                ("Size", size_of(picture))):
                xml += element(name, value, 5)
            xml += "        </Scene>\n"
        xml += "      </Scenes>\n      <Chats>\n        <Chat>\n"
        for name, value in (("ID", 1), ("Time", 1000), ("Sender", "Presenter"), ("Receiver", "All"),
                            ("Message", "Welcome to chapter %d" % chapter["id"])):
            xml += element(name, value, 5)
        xml += "        </Chat>\n      </Chats>\n    </Chapter>\n"
        chapters.append(xml)
    text = '<?xml version="1.0" encoding="UTF-8"?>\n<Info>\n  <Course>\n'
    text += element("ID", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", 2)
    text += element("Title", "Sample recording", 2)
    text += element("Description", "Test patterns with a tone, made by the suite's build.", 2)
    text += element("ScheduleID", "", 2)
    text += "    <Date>\n" + element("CreateDate", "2026-01-01 09:00:00", 3)
    text += element("PublishDate", "", 3) + element("ExpireDate", "", 3) + "    </Date>\n"
    text += "    <Security>\n" + element("Type", "none", 3) + "    </Security>\n"
    text += "    <Podcast>\n" + element("MP4", 1, 3) + element("MP3", 0, 3) + "    </Podcast>\n"
    text += "  </Course>\n  <Author>\n"
    for name, value in (("ID", "sample"), ("Name", "sample"), ("DisplayName", "Sample Presenter"),
                        ("Email", "sample@example.org")):
        text += element(name, value, 2)
    text += "  </Author>\n  <ServerSetting>\n"
    text += element("QMS", "", 2) + element("Company", "", 2) + element("Room", "", 2)
    text += "  </ServerSetting>\n  <Recording>\n"
    text += element("TotalDuration", total_duration, 2) + element("TotalScene", total_scenes, 2)
    text += element("TotalChapter", len(CHAPTERS), 2) + element("TotalSize", total_size, 2)
    text += "".join(chapters) + "  </Recording>\n</Info>\n"
    return text


def parse_arguments(argv):
    """The chapters' lengths and the output path, or exits with the usage."""
    lengths = (10, 6)
    coding = "recorder"
    if argv in (["--help"], ["-h"]):
        print(__doc__.strip())
        sys.exit(0)
    options = ("--seconds", "--coding")
    if any(argument.startswith("-") for argument in argv if argument not in options):
        # An option this script does not know is never taken for the output's name.
        sys.exit("make_sample_recording: unknown option among %r\n\n%s" % (argv, __doc__.strip()))
    while len(argv) >= 3 and argv[0] in options:
        if argv[0] == "--seconds":
            try:
                lengths = tuple(int(part) for part in argv[1].split(","))
            except ValueError:
                lengths = ()
            # Two chapters of 2 s to 10 min each: a scene of chapter 1 needs a second.
            if len(lengths) != 2 or not all(2 <= length <= 600 for length in lengths):
                sys.exit("make_sample_recording: --seconds takes two lengths of 2 to 600 s, not %r" % argv[1])
        else:
            coding = argv[1]
            if coding not in ("recorder", "defaults"):
                sys.exit("make_sample_recording: --coding takes recorder or defaults, not %r" % coding)
        argv = argv[2:]
    if len(argv) != 1:
        sys.exit(__doc__)
    return lengths, coding, argv[0]


def main():
    global CHAPTERS
    lengths, coding, output = parse_arguments(sys.argv[1:])
    CHAPTERS = chapters(*lengths)
    output = os.path.abspath(output)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="sample-recording-") as work:
        for folder in ("media", "index"):
            os.mkdir(os.path.join(work, folder))
        for chapter in CHAPTERS:
            for relative, width, height, seconds, tone in chapter["media"]:
                make_media(os.path.join(work, relative), width, height, seconds, tone, coding)
            first = os.path.join(work, chapter["media"][0][0])
            for start, end, picture, *_ in chapter["scenes"]:
                make_picture(first, (start + end) // 2, os.path.join(work, picture))
        with open(os.path.join(work, "info.xml"), "w", encoding="utf-8") as info:
            info.write(description(work))
        partial = output + ".partial"
        with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_STORED) as container:
            container.write(os.path.join(work, "info.xml"), "info.xml")
            for folder in ("index", "media"):
                for name in sorted(os.listdir(os.path.join(work, folder))):
                    container.write(os.path.join(work, folder, name), folder + "/" + name)
        os.replace(partial, output)


if __name__ == "__main__":
    main()
