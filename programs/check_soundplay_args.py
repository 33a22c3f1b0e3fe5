#!/usr/bin/env python3
"""Checks soundplay's command line: its help, the combinations it refuses
before playing anything, a WAV file that cannot be written, and a sound or
sound effect that the bank or pack does not hold.

    check_soundplay_args.py SOUNDPLAY
"""
import os
import subprocess
import sys
import tempfile
import unittest

import check_engine_mix
import check_front_end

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

    def test_a_sound_the_bank_or_pack_does_not_hold(self):
        # A bank of one sound and a pack of one effect (the files the engine and front-end checks play).
        with tempfile.TemporaryDirectory() as folder:
            here = os.getcwd()
            os.chdir(folder)
            try:
                check_engine_mix.write_files()
                with open("pack.bin", "wb") as f:
                    f.write(check_front_end.pack([(check_front_end.header(127, 3),
                                                   check_front_end.bank(check_engine_mix.tone(1000, 0.1, 8000)))]))
            finally:
                os.chdir(here)
            bank, music, pack = (os.path.join(folder, n) for n in ("engine_bank.bin", "engine_music.bin", "pack.bin"))
            out = os.path.join(folder, "out.wav")
            cases = [
                (["--pack", pack, "--effect", "7"], "the pack has no sound effect 7: it holds 1 effect (0)"),
                (["--pack", pack, "--effect", "40"], "there is no sound effect 40: the game's effects are 0 to 34"),
                (["--bank", bank, "--sound", "5"], "the bank has no sound 5: it holds 1 sound (0)"),
                (["--engine", "--bank", bank, "--sound", "5", "--stream", music],
                 "the bank has no sound 5: it holds 1 sound (0)"),
            ]
            for args, message in cases:
                with self.subTest(args=args):
                    r = soundplay(*args, "--seconds", "0.1", "--wav", out)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn(message, r.stderr)
                    self.assertFalse(os.path.exists(out), "no silent WAV is written for a sound not played")
            # What the pack and the bank hold still plays.
            for args in (["--pack", pack, "--effect", "0"], ["--bank", bank, "--sound", "0"]):
                with self.subTest(plays=args):
                    r = soundplay(*args, "--seconds", "0.1", "--wav", out)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertGreater(os.path.getsize(out), 44)
                    os.remove(out)


if __name__ == "__main__":
    SOUNDPLAY = sys.argv.pop(1)
    unittest.main()
