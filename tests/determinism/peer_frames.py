#!/usr/bin/env python3
"""One run of matchrun's two peers, checked by more than one ctest entry.

  peer_frames.py run OUTPUT MATCHRUN ARG...   runs MATCHRUN ARG..., prints its
      output and keeps it in OUTPUT; fails as the run does.
  peer_frames.py check OUTPUT FRAMES          the kept run's first FRAMES frames:
      each listed once, in order, with the same hash on both peers.

A shorter run of the same seed is the longer run's first frames, so a check
of the first frames reads them from the longer run instead of running again.
"""
import re
import subprocess
import sys

FRAME = re.compile(r"^frame (\d+) ([0-9a-f]{16}) ([0-9a-f]{16})$")


def run(output, command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(done.stdout)
    with open(output, "w", encoding="utf-8") as f:
        f.write(done.stdout)
    if done.returncode != 0:
        print(f"peer_frames: the run failed with status {done.returncode}")
    return done.returncode


def check(output, frames):
    try:
        with open(output, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        print(f"peer_frames: no kept run to check ({e})")
        return 1
    seen = 0
    for line in lines:
        m = FRAME.match(line)
        if not m or seen == frames:
            continue
        number, a, b = int(m.group(1)), m.group(2), m.group(3)
        if number != seen + 1:
            print(f"peer_frames: frame {number} where frame {seen + 1} was due")
            return 1
        if a != b:
            print(f"peer_frames: the peers part at frame {number}: {a} against {b}")
            return 1
        seen = number
    if seen < frames:
        print(f"peer_frames: the kept run has {seen} frames, not the {frames} to check")
        return 1
    print(f"frames checked: {frames}, desyncs: 0")
    return 0


def main(argv):
    if len(argv) >= 4 and argv[1] == "run":
        return run(argv[2], argv[3:])
    if len(argv) == 4 and argv[1] == "check" and argv[3].isdigit():
        return check(argv[2], int(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
