#!/usr/bin/env python3
"""Checks soundplay's command line: its help, the combinations it refuses
before playing anything, and a WAV file that cannot be written.

    check_soundplay_args.py SOUNDPLAY
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOUNDPLAY = None
ENV = dict(os.environ, SDL_AUDIODRIVER="dummy", ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=0"))


def soundplay(*args):
    return subprocess.run([SOUNDPLAY, *args], capture_output=True, text=True, env=ENV, timeout=300)


class SoundplayArgsTest(unittest.TestCase):
    def test_help(self):
        r = soundplay("--help")
        self.assertEqual(r.returncode, 0, r.stderr)
        for option in ("--tone", "--bank", "--sound", "--stream", "--engine", "--pack", "--effect", "--music",
                       "--seconds", "--fade", "--wav"):
            self.assertIn(option, r.stdout)

    def test_refused(self):
        with tempfile.NamedTemporaryFile() as f:
            file = f.name
            cases = [
                ([], "give one of"),
                (["--tone", "440", "--bank", file, "--sound", "0"], "give one of"),
                (["--bank", file], "--bank needs --sound N"),
                (["--sound", "3"], "requires --bank"),
                (["--engine", "--bank", file, "--sound", "0"], "--engine needs"),
                (["--pack", file], "--pack needs one of"),
                (["--pack", file, "--effect", "1", "--music", file], "excludes"),
                (["--pack", file, "--tone", "440"], "excludes"),
                (["--tone", "440", "--fade", "2"], "--fade"),
                (["--tone", "abc"], "--tone"),
                (["--tone"], "--tone"),
                (["--tone", "440", "--seconds", "0"], "not in range"),
                (["--bank", "/nonexistent/bank.bin", "--sound", "0"], "--bank"),
                (["--tone", "440", "--wav", "/nonexistent/x.wav"], "/nonexistent does not exist"),
            ]
            for args, message in cases:
                with self.subTest(args=args):
                    r = soundplay(*args)
                    self.assertEqual(r.returncode, 2, r.stderr)
                    self.assertIn(message, r.stderr)

    def test_a_wav_that_cannot_be_written(self):
        # A folder that is there but takes no files.
        r = soundplay("--tone", "440", "--seconds", "0.05", "--wav", "/proc/soundplay.wav")
        self.assertEqual(r.returncode, 1)
        self.assertIn("cannot write /proc/soundplay.wav", r.stderr)
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "tone.wav")
            r = soundplay("--tone", "440", "--seconds", "0.05", "--wav", out)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertGreater(os.path.getsize(out), 44)


if __name__ == "__main__":
    SOUNDPLAY = sys.argv.pop(1)
    unittest.main()
