#!/usr/bin/env python3
"""Makes the chat's sounds as 16-bit mono WAV files at 22050 Hz: ding.wav
(one 1320 Hz tone, 0.25 s, fading out) for the participant alert and
notify.wav (two short tones, 880 Hz then 1175 Hz) for a new chat message. The
files it writes are kept in the repository; run it again only to change a
sound."""
import math
import os
import struct
import wave

RATE = 22050


def tones(parts):
    samples = []
    for freq, seconds in parts:
        count = int(RATE * seconds)
        for i in range(count):
            fade = min(1.0, i / (0.005 * RATE), (count - i) / (0.3 * count))
            samples.append(int(0.3 * 32767 * fade * math.sin(2 * math.pi * freq * i / RATE)))
    return samples


def write(name, samples):
    with wave.open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


write("ding.wav", tones([(1320, 0.25)]))
write("notify.wav", tones([(880, 0.09), (1175, 0.12)]))
