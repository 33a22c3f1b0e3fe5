#!/usr/bin/env python3
"""Runs soundplay's front-end mode on a sound pack and a music stream it writes, and checks the captured mix:
sound effect 0 gives its 1 kHz tone at the level of its pack entry, and music played as a track fades out and
stops.

usage: check_front_end.py SOUNDPLAY
"""
import struct
import subprocess
import sys
import wave

from check_engine_mix import RATE, pcm_format, tone


def bank(pcm):
    head = bytearray(64)
    head[0:4] = b"PASD"
    struct.pack_into(">I", head, 8, 1)
    struct.pack_into(">II", head, 32, 64, 80)
    struct.pack_into(">II", head, 48, 16, len(pcm))
    return bytes(head) + pcm_format() + pcm


def pack(blocks):
    """A pack with the letters SPK, version 256 and (header, wave) blocks."""
    p = bytearray(24 + 16 * len(blocks))
    p[0:3] = b"SPK"
    struct.pack_into(">II", p, 16, 256, len(blocks))
    for i, (header, wave_data) in enumerate(blocks):
        while len(p) % 16:
            p.append(0)
        struct.pack_into(">II", p, 24 + 16 * i, len(p), len(header))
        p += header
        while len(p) % 16:
            p.append(0)
        struct.pack_into(">II", p, 24 + 16 * i + 8, len(p), len(wave_data))
        p += wave_data
    return bytes(p) + bytes(max(0, 256 - len(p)))


def header(volume, channel):
    h = bytearray(48)
    struct.pack_into(">i", h, 4, 1)
    struct.pack_into(">i", h, 16 + 4, volume)
    struct.pack_into(">ii", h, 16 + 16, channel, channel)
    return bytes(h)


def read(path):
    with wave.open(path, "rb") as w:
        frames = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return samples[0::2]


def peak(left, start, count):
    return max((abs(s) for s in left[start:start + count]), default=0) / 32768.0


def crossings(left, start, count):
    part = left[start:start + count]
    return sum(1 for a, b in zip(part, part[1:]) if (a < 0) != (b < 0))


def main():
    soundplay = sys.argv[1]
    with open("front_end_pack.bin", "wb") as f:
        f.write(pack([(header(127, 3), bank(tone(1000, 2.0, 16384)))]))
    music = tone(440, 0.5, 16384)
    head = bytearray(2048)
    head[0:4] = b"PASX"
    struct.pack_into(">IIIII", head, 8, 16, len(music), 64, 128, 2048)
    head[64:80] = pcm_format()
    struct.pack_into(">II", head, 128, 0, len(music) // 2)
    head[128 + 12] = 255  # loops for ever
    with open("front_end_music.bin", "wb") as f:
        f.write(bytes(head) + music)

    subprocess.run([soundplay, "--pack", "front_end_pack.bin", "--effect", "0", "--seconds", "1",
                    "--wav", "front_end_effect.wav"], check=True)
    left = read("front_end_effect.wav")
    level, cross = peak(left, RATE // 4, RATE // 10), crossings(left, RATE // 4, RATE // 10)
    print("effect: peak %.3f, sign changes in 0.1 s %d" % (level, cross))
    ok = abs(level - 0.5) < 0.02 and abs(cross - 200) <= 4

    subprocess.run([soundplay, "--pack", "front_end_pack.bin", "--music", "front_end_music.bin", "--seconds", "1",
                    "--fade", "1", "--wav", "front_end_music.wav"], check=True)
    left = read("front_end_music.wav")
    count = len(left)
    early, late = peak(left, RATE // 2, RATE // 10), peak(left, count - RATE // 10, RATE // 10)
    print("music: frames %d, peak at 0.5 s %.3f, peak at the end %.3f" % (count, early, late))
    ok = ok and early > 0.3 and late == 0.0
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
