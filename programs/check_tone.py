#!/usr/bin/env python3
"""Checks a captured WAV holds a tone of the given frequency and level on both channels.

usage: check_tone.py FILE HZ RMS  (and, when sox is installed, its own reading of the file)
"""
import shutil
import struct
import subprocess
import sys
import wave


def main():
    path, hz, rms = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2, "not 16-bit stereo"
        rate = w.getframerate()
        frames = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    ok = True
    for channel in (0, 1):
        values = [s / 32768.0 for s in samples[channel::2]]
        crossings = sum(1 for a, b in zip(values, values[1:]) if (a < 0) != (b < 0))
        frequency = crossings / 2.0 * rate / len(values)
        level = (sum(v * v for v in values) / len(values)) ** 0.5
        print("channel %d: %.1f Hz, rms %.4f" % (channel, frequency, level))
        ok &= abs(frequency - hz) <= hz * 0.01 and abs(level - rms) <= rms * 0.05
    if shutil.which("sox"):
        # sox reads the rough frequency of interleaved samples: one channel at a time.
        result = subprocess.run(["sox", path, "-n", "remix", "1", "stat"], capture_output=True, text=True)
        rough = [line for line in result.stderr.splitlines() if line.startswith("Rough   frequency")]
        if rough:
            frequency = float(rough[0].split(":")[1])
            print("sox: %.0f Hz" % frequency)
            ok &= abs(frequency - hz) <= hz * 0.02
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
