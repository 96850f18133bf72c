#!/usr/bin/env python3
"""Rewrites the H.264 track of an MP4 file from 4-byte to 2-byte NAL length fields.

Usage: shorten_nal_lengths.py IN.mp4 OUT.mp4

Each video sample shrinks by 2 bytes per NAL unit. The samples of a chunk are packed
again from the chunk's offset on, so the chunk offsets stay as they are and the bytes
freed at the end of each chunk are simply not referenced; the sample sizes (stsz) and
the length size in avcC are rewritten in place. Fails when a unit is 64 KiB or longer.
"""
import struct
import sys

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl"}


def boxes(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        if size < header or at + size > end:
            raise SystemExit("malformed box at %d" % at)
        yield kind, at, at + header, at + size
        at += size


def find(data, start, end, kind):
    for k, box, body, box_end in boxes(data, start, end):
        if k == kind:
            return box, body, box_end
    raise SystemExit("no %s box" % kind.decode())


def video_stbl(data):
    _, moov, moov_end = find(data, 0, len(data), b"moov")
    for kind, _, body, end in boxes(data, moov, moov_end):
        if kind != b"trak":
            continue
        _, mdia, mdia_end = find(data, body, end, b"mdia")
        _, hdlr, _ = find(data, mdia, mdia_end, b"hdlr")
        if data[hdlr + 8:hdlr + 12] == b"vide":
            _, minf, minf_end = find(data, mdia, mdia_end, b"minf")
            _, stbl, stbl_end = find(data, minf, minf_end, b"stbl")
            return stbl, stbl_end
    raise SystemExit("no video track")


def main():
    data = bytearray(open(sys.argv[1], "rb").read())
    stbl, stbl_end = video_stbl(data)
    avcc = data.find(b"avcC", stbl, stbl_end)
    if avcc < 0 or data[avcc + 8] & 3 != 3:
        raise SystemExit("no avcC with 4-byte lengths")
    data[avcc + 8] = (data[avcc + 8] & 0xFC) | 1

    _, stsz, _ = find(data, stbl, stbl_end, b"stsz")
    if struct.unpack(">I", data[stsz + 4:stsz + 8])[0] != 0:
        raise SystemExit("samples of one size")
    count = struct.unpack(">I", data[stsz + 8:stsz + 12])[0]
    sizes = list(struct.unpack(">%dI" % count, data[stsz + 12:stsz + 12 + 4 * count]))

    _, stsc, _ = find(data, stbl, stbl_end, b"stsc")
    runs = [struct.unpack(">III", data[stsc + 8 + 12 * i:stsc + 20 + 12 * i])
            for i in range(struct.unpack(">I", data[stsc + 4:stsc + 8])[0])]
    try:
        _, stco, _ = find(data, stbl, stbl_end, b"stco")
        chunks = struct.unpack(">%dI" % struct.unpack(">I", data[stco + 4:stco + 8])[0],
                               data[stco + 8:stco + 8 + 4 * struct.unpack(">I", data[stco + 4:stco + 8])[0]])
    except SystemExit:
        _, co64, _ = find(data, stbl, stbl_end, b"co64")
        n = struct.unpack(">I", data[co64 + 4:co64 + 8])[0]
        chunks = struct.unpack(">%dQ" % n, data[co64 + 8:co64 + 8 + 8 * n])

    sample = 0
    for chunk_index, offset in enumerate(chunks):
        per_chunk = [r for r in runs if r[0] <= chunk_index + 1][-1][1]
        read = write = offset
        packed = bytearray()
        for _ in range(per_chunk):
            original = bytes(data[read:read + sizes[sample]])
            read += sizes[sample]
            out = bytearray()
            at = 0
            while at + 4 <= len(original):
                length = struct.unpack(">I", original[at:at + 4])[0]
                if length >= 0x10000:
                    raise SystemExit("a NAL unit of %d bytes" % length)
                out += struct.pack(">H", length) + original[at + 4:at + 4 + length]
                at += 4 + length
            packed += out
            sizes[sample] = len(out)
            sample += 1
        data[write:write + len(packed)] = packed
    data[stsz + 12:stsz + 12 + 4 * count] = struct.pack(">%dI" % count, *sizes)
    open(sys.argv[2], "wb").write(data)


if __name__ == "__main__":
    main()
