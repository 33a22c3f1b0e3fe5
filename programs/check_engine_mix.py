#!/usr/bin/env python3
"""Runs soundplay's engine mode on a bank sound and a music stream it writes, and checks the captured mix:
the sound and the music are heard together at first, and the mix ends in silence after the fade-out.

usage: check_engine_mix.py SOUNDPLAY
"""
import math
import struct
import subprocess
import sys
import wave

RATE = 48000


def pcm_format():
    return struct.pack(">HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)


def tone(hz, seconds, level):
    return b"".join(struct.pack(">h", int(level * math.sin(2 * math.pi * hz * i / RATE))) for i in range(int(RATE * seconds)))


def write_files():
    pcm = tone(1000, 1.0, 8000)
    bank = bytearray(64)
    bank[0:4] = b"PASD"
    struct.pack_into(">I", bank, 8, 1)
    struct.pack_into(">II", bank, 32, 64, 80)
    struct.pack_into(">II", bank, 48, 16, len(pcm))
    with open("engine_bank.bin", "wb") as f:
        f.write(bytes(bank) + pcm_format() + pcm)
    music = tone(440, 0.5, 8000)
    head = bytearray(2048)
    head[0:4] = b"PASX"
    struct.pack_into(">IIIII", head, 8, 16, len(music), 64, 128, 2048)
    head[64:80] = pcm_format()
    struct.pack_into(">II", head, 128, 0, len(music) // 2)
    head[128 + 12] = 255  # loops for ever
    with open("engine_music.bin", "wb") as f:
        f.write(bytes(head) + music)


def peak(samples, start, count):
    part = samples[start * 2:(start + count) * 2]
    return max((abs(s) for s in part), default=0) / 32768.0


def main():
    write_files()
    subprocess.run([sys.argv[1], "--engine", "--bank", "engine_bank.bin", "--sound", "0", "--stream",
                    "engine_music.bin", "--seconds", "1.5", "--fade", "0.5", "--wav", "engine_mix.wav"], check=True)
    with wave.open("engine_mix.wav", "rb") as w:
        frames = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    count = len(samples) // 2
    early, last = peak(samples, RATE // 2, RATE // 10), peak(samples, count - RATE // 100, RATE // 100)
    print("frames %d, peak at 0.5 s %.3f, peak at the end %.3f" % (count, early, last))
    # The sound and the music, both at about 0.24, play together; the fade ends in silence.
    ok = early > 0.4 and last == 0.0 and count > RATE
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
