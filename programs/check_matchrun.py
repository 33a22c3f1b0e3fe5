#!/usr/bin/env python3
"""Checks matchrun's command line and its verdicts: refused combinations, an
expectation that must cover every frame of the run, the listing and picture
of two snapshots' differences, the comparison's progress lines (and, on a
terminal, the runs' log lines above them), the road's fill comparison and
fight summary, and the one line that counts the routines not built yet that
a run reached.

    check_matchrun.py MATCHRUN
"""
import os
import pty
import random
import re
import select
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ElementTree

MATCHRUN = None
ENV = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=0"))


def free_port_base():
    """A first port whose pair (it and the next) is free on both sides' loopback addresses, so that an online
    pair of this run shares no port with another run's on the same machine."""
    for _ in range(200):
        base = random.randrange(20000, 60000, 2)
        held = []
        try:
            for address in ("127.0.0.2", "127.0.0.3"):
                for port in (base, base + 1):
                    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                    held.append(s)
                    s.bind((address, port))
            return base
        except OSError:
            continue
        finally:
            for s in held:
                s.close()
    raise RuntimeError("no free pair of loopback ports")


def matchrun(*args):
    return subprocess.run([MATCHRUN, *args], capture_output=True, text=True, env=ENV, timeout=600)


class MatchrunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        run = matchrun("--frames", "6")
        cls.stream, cls.log = run.stdout, run.stderr
        cls.lines = [line for line in cls.stream.splitlines() if line.startswith("frame ")]
        assert len(cls.lines) == 6, cls.stream

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, name, text=None):
        p = os.path.join(self.tmp.name, name)
        if text is not None:
            with open(p, "w") as f:
                f.write(text)
        return p

    def test_refused_combinations(self):
        expect = self.path("refused.txt", self.stream)
        cases = [
            (["--peers", "--scene-peers"], "excludes"),
            (["--compare-fill", "0xA5,0x5A", "--expect", expect], "excludes"),
            (["--peers", "--fill", "3"], "excludes"),
            (["--snapshot-at", "5000", "--frames", "100", "--snapshot-file", self.path("x.snap")], "after the run's last frame"),
            (["--snapshot-at", "5"], "requires --snapshot-file"),
            (["--frames"], "--frames"),
            (["--frames", "0"], "not in range"),
            (["--fill", "256"], "not in range"),
            (["--compare-fill", "3,3"], "two different bytes"),
            (["--playback", "5"], "requires --scene-peers"),
            (["--online-wait", "5"], "requires --online"),
            (["--online-port", "41010"], "requires --online"),
            (["--online", "join", "--online-port", "80"], "not in range"),
            (["--online", "join", "--online-wait", "0"], "not in range"),
            (["--picture", self.path("p.svg")], "requires --diff"),
            (["--diff", expect], "2 required"),
            (["--unknown"], "not expected"),
            (["--road", "no-such-road"], "there is no road named 'no-such-road'"),
            (["--list-roads", "--road"], "excludes"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = matchrun(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(message, r.stderr)
                self.assertNotIn("frame 1 ", r.stdout)
        self.assertFalse(os.path.exists(self.path("x.snap")))
        help_text = matchrun("--help")
        self.assertEqual(help_text.returncode, 0)
        self.assertIn("--compare-fill", help_text.stdout)

    def test_the_roads_are_listed_one_a_line_and_each_name_runs(self):
        # --list-roads names every road, one a line, the versus road among them (the road of --road alone);
        # each name is one --road takes.
        r = matchrun("--list-roads")
        self.assertEqual(r.returncode, 0, r.stderr)
        names = r.stdout.splitlines()
        self.assertIn("versus", names)
        self.assertEqual(len(names), len(set(names)))
        for name in names:
            with self.subTest(road=name):
                self.assertRegex(name, r"^[a-z0-9-]+$")
                run = matchrun("--road", name, "--frames", "3")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn("road summary\n", run.stdout)

    def test_options_that_do_not_go_together(self):
        # Every pair of options that do not go together is refused before anything runs, each option given
        # with a value it takes.
        expect = self.path("pairs.txt", self.stream)
        snap = self.path("pairs.snap")
        value = {
            "--frames": ["--frames", "5"], "--seed": ["--seed", "3"], "--fill": ["--fill", "3"],
            "--computer": ["--computer"], "--compare-fill": ["--compare-fill", "1,2"],
            "--progress": ["--progress", "2", "--compare-fill", "1,2"], "--expect": ["--expect", expect],
            "--snapshot-at": ["--snapshot-at", "3", "--snapshot-file", snap],
            "--snapshot-file": ["--snapshot-file", snap, "--snapshot-at", "3"],
            "--diff": ["--diff", expect, expect], "--peers": ["--peers"], "--online": ["--online", "host"],
            "--online-folder": ["--online-folder", self.tmp.name, "--online", "join"],
            "--online-wait": ["--online-wait", "5", "--online", "join"],
            "--online-port": ["--online-port", "41010", "--online", "join"],
            "--scene-peers": ["--scene-peers"], "--playback": ["--playback", "5", "--scene-peers"],
            "--bout": ["--bout"], "--series": ["--series", "--bout"], "--data": ["--data", self.tmp.name],
        }
        apart = {
            "--diff": ["--frames", "--seed", "--fill", "--computer", "--compare-fill", "--progress", "--expect",
                       "--snapshot-at", "--peers", "--online", "--online-folder", "--online-wait", "--online-port",
                       "--scene-peers", "--playback", "--bout", "--series", "--data"],
            "--peers": ["--fill", "--compare-fill", "--expect", "--snapshot-at", "--online", "--scene-peers",
                        "--bout"],
            "--online": ["--fill", "--compare-fill", "--expect", "--snapshot-at", "--scene-peers", "--bout"],
            "--scene-peers": ["--compare-fill", "--expect", "--snapshot-at", "--bout"],
            "--bout": ["--expect", "--progress"],
            "--compare-fill": ["--fill", "--expect", "--snapshot-at"],
        }
        for first, others in apart.items():
            for second in others:
                with self.subTest(pair=(first, second)):
                    r = matchrun(*value[first], *value[second])
                    self.assertEqual(r.returncode, 2, r.stderr)
                    self.assertRegex(r.stderr, r"excludes|requires")
                    self.assertNotIn("frame 1 ", r.stdout)
                    self.assertFalse(os.path.exists(snap))
        # Pairs that go together still run.
        for args in (["--bout", "--compare-fill", "1,2", "--frames", "3"], ["--scene-peers", "--fill", "3",
                     "--frames", "3"], ["--bout", "--snapshot-at", "2", "--frames", "3", "--snapshot-file", snap],
                     ["--computer", "--expect", expect, "--frames", "6"]):
            with self.subTest(together=args):
                r = matchrun(*args)
                self.assertNotEqual(r.returncode, 2, r.stderr)
                self.assertNotIn("excludes", r.stderr)
        if os.path.exists(snap):
            os.remove(snap)

    def test_an_output_that_cannot_be_written_is_refused_before_the_run(self):
        folder = self.path("a-folder")
        os.makedirs(folder, exist_ok=True)
        cases = [
            (["--snapshot-at", "50", "--snapshot-file", "/no/such/folder/x.bin"],
             "cannot write the snapshot to '/no/such/folder/x.bin': the folder '/no/such/folder' does not exist"),
            (["--snapshot-at", "50", "--snapshot-file", folder], "it is a folder"),
            (["--bout", "--snapshot-at", "50", "--snapshot-file", "/no/such/folder/x.bin"], "does not exist"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = matchrun(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(message, r.stderr)
                self.assertEqual(r.stdout, "")
        # The check leaves no file behind: here the run is refused after it, for its expectation.
        kept = self.path("kept.snap")
        r = matchrun("--snapshot-at", "2", "--snapshot-file", kept, "--frames", "3", "--expect",
                     self.path("not-a-stream.txt", "frames run: 3\n"))
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("holds no frame lines", r.stderr)
        self.assertFalse(os.path.exists(kept))

    def test_a_data_folder_without_a_loadable_image_is_refused(self):
        # The default folder is the fixture game the build writes; another one
        # must hold an image the runtime's reader takes.
        empty = self.path("no-image")
        os.makedirs(empty, exist_ok=True)
        cut = self.path("cut-image")
        os.makedirs(cut, exist_ok=True)
        with open(os.path.join(cut, "default.xex"), "wb") as f:
            f.write(b"XEX2" + bytes(60))
        for folder, why in ((empty, "cannot be loaded"), (cut, "cannot be loaded")):
            with self.subTest(folder=os.path.basename(folder)):
                r = matchrun("--data", folder, "--frames", "2")
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(why, r.stderr)
                self.assertNotIn("frame 1 ", r.stdout)
        r = matchrun("--data", self.path("not-there"), "--frames", "2")
        self.assertEqual(r.returncode, 2, r.stderr)

    def fixture_copy(self, name):
        """A copy of the fixture game the build writes beside matchrun."""
        folder = self.path(name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(os.path.join(os.path.dirname(MATCHRUN), "fixture_game"), folder)
        return folder

    def test_what_is_not_a_file_at_the_main_archive_is_refused_at_once_with_its_cause(self):
        # A pipe there would hold an open for reading until a writer came: the
        # run's time limit is only a guard against that hang.
        kinds = [("a pipe", "is a named pipe, not a file", lambda at: os.mkfifo(at)),
                 ("a folder", "is a folder, not a file", lambda at: os.mkdir(at))]
        if hasattr(os, "mknod"):
            def device(at):
                os.mknod(at, stat.S_IFCHR | 0o600, os.makedev(1, 3))
            kinds.append(("a device", "is a character device, not a file", device))
        for kind, cause, make in kinds:
            folder = self.fixture_copy("at-main-arc")
            at = os.path.join(folder, "data", "main.arc")
            os.remove(at)
            try:
                make(at)
            except PermissionError:
                continue  # no device nodes for this user
            for form in (("--frames", "600"), ("--road",)):
                with self.subTest(kind=kind, form=form[0]):
                    r = subprocess.run([MATCHRUN, "--data", folder, *form], capture_output=True, text=True, env=ENV,
                                       timeout=300)
                    self.assertEqual(r.returncode, 1, r.stderr[-2000:])
                    self.assertIn('"game:\\data\\main.arc" %s (%s)' % (cause, at), r.stderr)

    def test_the_image_and_the_data_are_found_in_any_letter_case(self):
        folder = self.fixture_copy("upper-case")
        os.rename(os.path.join(folder, "default.xex"), os.path.join(folder, "DEFAULT.XEX"))
        os.rename(os.path.join(folder, "data"), os.path.join(folder, "Data"))
        os.rename(os.path.join(folder, "Data", "main.arc"), os.path.join(folder, "Data", "MAIN.Arc"))
        for form in (("--frames", "6"), ("--road", "--frames", "6")):
            with self.subTest(form=form[0]):
                r = matchrun("--data", folder, *form)
                self.assertEqual(r.returncode, 0, r.stderr[-2000:])
                self.assertIn("frame 6 ", r.stdout)
        r = matchrun("--data", folder, "--frames", "6")
        self.assertEqual([line for line in r.stdout.splitlines() if line.startswith("frame ")], self.lines)

    def test_snapshots_of_different_frames_are_told_apart(self):
        three, four = self.path("three.snap"), self.path("four.snap")
        for path, frame in ((three, "3"), (four, "4")):
            r = matchrun("--snapshot-at", frame, "--frames", "5", "--snapshot-file", path)
            self.assertEqual(r.returncode, 0, r.stderr)
        r = matchrun("--diff", three, four)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("the snapshots are of different frames: '%s' after frame 3, '%s' after frame 4" % (three, four),
                      r.stdout)
        same = matchrun("--diff", three, three)
        self.assertEqual(same.returncode, 0, same.stderr)
        self.assertNotIn("different frames", same.stdout)
        for p in (three, four):
            os.remove(p)

    def test_an_expectation_must_cover_the_run(self):
        # Shorter than the run: an error that says which frames went unchecked.
        short = matchrun("--frames", "6", "--expect", self.path("short.txt", "\n".join(self.lines[:3]) + "\n"))
        self.assertEqual(short.returncode, 1)
        self.assertIn("covers 3 frames and the run 6: frames 4 to 6 were not compared", short.stderr)
        self.assertNotIn("desyncs: 0", short.stdout)
        self.assertIn("frames compared: 3", short.stdout)
        # Nothing to compare at all.
        for name, text in (("empty.txt", ""), ("words.txt", "frames run: 6\n")):
            with self.subTest(name=name):
                r = matchrun("--frames", "6", "--expect", self.path(name, text))
                self.assertEqual(r.returncode, 2)
                self.assertIn("holds no frame lines", r.stderr)
        bad = matchrun("--frames", "6", "--expect", self.path("bad.txt", "frame 1 xyz\n"))
        self.assertEqual(bad.returncode, 2)
        self.assertIn("'%s' is not a hash stream: its line 1 is not 'frame N HASH'" % self.path("bad.txt"), bad.stderr)
        # The whole stream: every frame compared.
        whole = matchrun("--frames", "6", "--expect", self.path("whole.txt", self.stream))
        self.assertEqual(whole.returncode, 0, whole.stderr)
        self.assertIn("frames run: 6, desyncs: 0", whole.stdout)
        # One frame changed.
        changed = list(self.lines)
        changed[4] = "frame 5 0123456789abcdef"
        r = matchrun("--frames", "6", "--expect", self.path("changed.txt", "\n".join(changed) + "\n"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("first desync at frame 5", r.stdout)
        self.assertIn("frames run: 6, desyncs: 1", r.stdout)

    def test_diff_lists_every_place_and_draws_the_frames(self):
        one, same, other = self.path("one.snap"), self.path("same.snap"), self.path("other.snap")
        for path, seed in ((one, "1"), (same, "1"), (other, "2")):
            r = matchrun("--snapshot-at", "3", "--frames", "5", "--seed", seed, "--snapshot-file", path)
            self.assertEqual(r.returncode, 0, r.stderr)
        equal = matchrun("--diff", one, same)
        self.assertEqual(equal.returncode, 0, equal.stderr)
        self.assertIn("the snapshots are equal", equal.stdout)
        picture = self.path("agreement.svg")
        r = matchrun("--diff", one, other, "--picture", picture)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertRegex(r.stdout, r"^frame 3: \d+ differing places in \d+ regions")
        self.assertIn("\nfighter record 0:\n  field rawPadWords", r.stdout)
        # A place with no name of its own is said by its address once.
        self.assertRegex(r.stdout, r"\n  \d+ bytes at [0-9A-F]{8}: ")
        self.assertNotRegex(r.stdout, r"at ([0-9A-F]{8}) \(\d+ bytes\) at \1")
        # A region of more places than are listed says how many it left out, and the whole list says how to see
        # them all; --all lists every one.
        total = int(re.match(r"frame 3: (\d+) differing places", r.stdout).group(1))
        left = re.search(r"\n(\d+) of the (\d+) places are left out above \(at most 200 are listed a region\); "
                         r"--diff \S+ \S+ --all lists every one\n", r.stdout)
        self.assertIsNotNone(left, r.stdout[-500:])
        self.assertEqual(int(left.group(2)), total)
        self.assertEqual(sum(int(n) for n in re.findall(r"\n  \.\.\. and (\d+) more in this region", r.stdout)),
                         int(left.group(1)))
        every = matchrun("--diff", one, other, "--all")
        self.assertEqual(every.returncode, 1, every.stderr)
        self.assertNotIn("more in this region", every.stdout)
        self.assertNotIn("left out", every.stdout)
        places = [line for line in every.stdout.splitlines() if line.startswith("  ")]
        self.assertEqual(len(places), total)
        self.assertEqual(matchrun("--all").returncode, 2)
        svg = ElementTree.parse(picture).getroot()
        titles = [t.text for t in svg.iter("{http://www.w3.org/2000/svg}title")]
        # Frames 1 to 5 (the snapshot's frame and the frames around it) for each row.
        self.assertIn("frame 1: fighter record 0", titles)
        self.assertIn("frame 5: fighter record 0", titles)
        unwritable = matchrun("--diff", one, other, "--picture", "/nonexistent/agreement.svg")
        self.assertEqual(unwritable.returncode, 2)
        self.assertIn("cannot write the picture", unwritable.stderr)
        for p in (one, same, other):
            os.remove(p)

    def test_routines_not_built_yet_are_counted_in_one_line(self):
        # Not one error line per routine not built yet: one line with their count at the end.
        summary = [line for line in self.log.splitlines() if "Routines not built yet reached: " in line]
        self.assertEqual(len(summary), 1, self.log)
        self.assertIn("[info]", summary[0])
        count = int(summary[0].split("Routines not built yet reached: ")[1].split()[0])
        self.assertGreater(count, 0)
        self.assertNotIn("Call to a routine not built yet", self.log)
        # At debug level each is named once when first reached, and once more in the list at the end.
        debug = matchrun("--frames", "6", "--log-level", "DEBUG")
        self.assertEqual(debug.returncode, 0, debug.stderr)
        self.assertEqual(debug.stdout, self.stream)
        reached = [line.split("Call to a routine not built yet: ")[1] for line in debug.stderr.splitlines()
                   if "Call to a routine not built yet: " in line]
        listed = [line.split("Not built yet: ")[1] for line in debug.stderr.splitlines() if "Not built yet: " in line]
        self.assertEqual(len(reached), count)
        self.assertEqual(len(set(reached)), count)
        self.assertEqual(sorted(listed), sorted(reached))
        # Whatever is still an error names an address that is not a routine with a pending line.
        for line in debug.stderr.splitlines():
            if "Call to unregistered guest address" in line:
                self.assertNotIn(line.split()[-1], " ".join(reached))
        self.assertEqual(matchrun("--log-level", "loud").returncode, 2)

    def test_a_bout_runs_to_its_outcome(self):
        # Without --frames the bout ends at its outcome, well before the bound.
        whole = matchrun("--bout")
        self.assertEqual(whole.returncode, 0, whole.stderr)
        frames = [line for line in whole.stdout.splitlines() if line.startswith("frame ")]
        self.assertGreater(len(frames), 600)
        self.assertLess(len(frames), 10000)
        self.assertRegex(whole.stdout, r"\noutcome [1-9]\d*\n")
        # The fight ends its rounds: a time-up on the round clock, then a life run out to hits, with its replay;
        # nothing is answered by hand.
        self.assertIn("\ntrail 6 7 1 2 3 5 11 1 2 3 4 5\n", whole.stdout)
        self.assertIn("\nrounds 4 1\n", whole.stdout)
        self.assertNotIn("stand-in:", whole.stdout)
        # Past the outcome the versus result screen shows it (fighter 0 won both rounds and the match), side 1's
        # player presses on, and the game asks for the selection, whose mode starts in place of the match's.
        self.assertRegex(whole.stdout, r"\nresult screen 821AF1D8/821AF1E0 from frame \d+, \d+ frames shown: winner "
                                       r"side 1, rounds won 2 0, counts 1 0, shared 0, finished 1\n")
        self.assertIn("\nafter the outcome 5 0\n", whole.stdout)
        self.assertRegex(whole.stdout, r"\nnext mode 10 \(from 7\) on frame \d+\n")
        self.assertNotIn("second bout", whole.stdout)
        # With --second-bout the next match comes in from the selection and its bout starts again from the opening.
        second = matchrun("--bout", "--second-bout")
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertRegex(second.stdout, r"\nsecond bout from frame \d+ \(leg start: [^)]*\), states 0 6 7 1 2\n")
        self.assertIn("\ntrail 6 7 1 2 3 5 11 1 2 3 4 5\n", second.stdout)
        # With --series the beaten opponent is the one thing set on purpose, and the bout goes on to its outcome.
        series = matchrun("--bout", "--series")
        self.assertEqual(series.returncode, 0, series.stderr)
        self.assertIn("\ntrail 6 7 1 2 16 18 17 2 3 5 11 1 2 3 4 5\n", series.stdout)
        self.assertEqual(len([line for line in series.stdout.splitlines() if line.startswith("stand-in:")]), 1)
        # Cut short by --frames: no outcome, and a line that says why and what to pass.
        short = matchrun("--bout", "--frames", "600")
        self.assertEqual(short.returncode, 1)
        self.assertIn("outcome 0", short.stdout)
        self.assertIn("the bout has no outcome yet after its 600 frames", short.stderr)
        self.assertIn("pass a larger --frames, or leave --frames out", short.stderr)

    def test_a_run_that_went_as_designed_prints_no_error(self):
        # What the headless world cannot provide is no error: a plain run ends with its one summary line.
        self.assertEqual(len(self.log.splitlines()), 1, self.log)
        self.assertIn("Routines not built yet reached: ", self.log)
        for args in (["--computer", "--frames", "6"], ["--bout"], ["--compare-fill", "1,2", "--frames", "4"]):
            with self.subTest(args=args):
                r = matchrun(*args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertNotRegex(r.stderr, r"\[(warning|error|critical)\]")
        # At debug level each gap is named once, with the reason.
        debug = matchrun("--frames", "6", "--log-level", "debug").stderr
        for text in ("Call to unregistered guest address", "[warning]", "[error]"):
            self.assertNotIn(text, debug)
        told = [line for line in debug.splitlines() if "the headless world" in line or "the fixture" in line]
        self.assertGreaterEqual(len(told), 5, debug)
        self.assertEqual(len(told), len(set(line[line.index("]"):] for line in told)), debug)
        self.assertIn("A call to address 0 (through a virtual table of the game image) answers 0", debug)
        # The fixture game's archives are mounted by the game's own mount task.
        self.assertNotIn("not mounted", debug)

    def test_the_online_pair_waits_for_the_other_side(self):
        folder = self.path("online")
        port = ["--online-port", str(free_port_base())]
        # A lone side says what it waits for and where, waits its --online-wait, then says what to do.
        for role, waiting, ending in (
                ("host", "hosting an online session in the service folder %s; waiting up to 1 s" % folder,
                 "nobody joined the session in %s within 1 s: start matchrun --online join --online-folder %s"),
                ("join", "looking for an online session in the service folder %s; waiting up to 1 s" % folder,
                 "no session was hosted in %s within 1 s: start matchrun --online host --online-folder %s")):
            with self.subTest(role=role):
                r = matchrun("--online", role, "--online-folder", folder, "--online-wait", "1", "--frames", "5", *port)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(waiting, r.stderr)
                self.assertIn(ending % (folder, folder), r.stderr)
                self.assertIn("--online-wait more seconds", r.stderr)
                self.assertNotIn("frame 1 ", r.stdout)
        # A port of the side's pair that another process holds is refused before anything runs, with the way out.
        held = free_port_base()
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as taken:
            taken.bind(("127.0.0.2", held + 1))
            r = matchrun("--online", "host", "--online-folder", folder, "--online-wait", "1", "--frames", "5",
                         "--online-port", str(held))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("the loopback ports %d and %d of 127.0.0.2 are in use" % (held, held + 1), r.stderr)
        self.assertIn("give both sides another --online-port", r.stderr)
        self.assertNotIn("frame 1 ", r.stdout)
        # A joiner started first searches again until the host is there: the host starts only once the
        # joiner's first search has found nothing.
        joiner = subprocess.Popen([MATCHRUN, "--online", "join", "--online-folder", folder, "--online-wait", "120",
                                   "--frames", "30", "--seed", "5", "--log-level", "debug", *port],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=ENV)
        log = []
        try:
            for line in joiner.stderr:
                log.append(line)
                if "searching again" in line:
                    break
            self.assertIn("searching again", "".join(log))
            drain = threading.Thread(target=lambda: log.extend(joiner.stderr))
            drain.start()
            host = matchrun("--online", "host", "--online-folder", folder, "--frames", "30", "--seed", "5", *port)
            # A host that gave up leaves nobody for the joiner: it is not waited out.
            if host.returncode != 0:
                joiner.kill()
            out, _ = joiner.communicate(timeout=120)
            drain.join()
        finally:
            if joiner.poll() is None:
                joiner.kill()
        self.assertEqual(host.returncode, 0, host.stderr)
        self.assertEqual(joiner.returncode, 0, "".join(log))
        self.assertIn("the other side is there; the match runs", host.stderr)
        frames = [line for line in out.splitlines() if line.startswith("frame ")]
        self.assertEqual(len(frames), 30)
        self.assertEqual(frames, [line for line in host.stdout.splitlines() if line.startswith("frame ")])
        # Both sides ended cleanly: they leave the folder as they found it, no lock nor presence file in it.
        self.assertEqual(sorted(os.listdir(folder)), [])

    def online_pair(self, folder, frames=5):
        """A host and a joiner started together on `folder`: both finished runs."""
        port = ["--online-port", str(free_port_base())]
        args = ["--online-folder", folder, "--online-wait", "120", "--frames", str(frames), *port]
        host = subprocess.Popen([MATCHRUN, "--online", "host", *args], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=ENV)
        try:
            joiner = matchrun("--online", "join", *args)
            out, err = host.communicate(timeout=600)
        finally:
            if host.poll() is None:
                host.kill()
        return subprocess.CompletedProcess(host.args, host.returncode, out, err), joiner

    def test_a_road_of_two_programs_runs_forked_or_in_two_terminals(self):
        # The pair road forks its joiner: a line a frame with both sides' hashes, both sides' lines.
        r = matchrun("--road", "online-pair-boards", "--frames", "40")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertRegex(r.stdout, r"\nframe 40 [0-9a-f]{16} [0-9a-f]{16}\n")
        # The lock step runs the host's frame, then the joiner's: their lines come in that order.
        self.assertTrue(r.stdout.startswith("host road: scene state 0 (frame 1)\njoiner road: scene state 0 (frame 1)\n"),
                        r.stdout[:200])
        # A side of a pair road is no road alone; --online goes only with a pair road.
        refused = matchrun("--road", "versus", "--online", "host")
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn("only for a road of two programs", refused.stderr)
        # The same road in two terminals: each side prints its own stream, the other side's in its own process.
        folder = self.path("pair-road")
        args = ["--road", "online-pair-boards", "--online-folder", folder, "--online-wait", "120", "--frames", "40",
                "--online-port", str(free_port_base())]
        host = subprocess.Popen([MATCHRUN, "--online", "host", *args], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=ENV)
        try:
            joiner = matchrun("--online", "join", *args)
            out, err = host.communicate(timeout=600)
        finally:
            if host.poll() is None:
                host.kill()
        self.assertEqual(host.returncode, 0, err)
        self.assertEqual(joiner.returncode, 0, joiner.stderr)
        self.assertRegex(out, r"\nframe 40 [0-9a-f]{16}\n")
        self.assertRegex(joiner.stdout, r"\nframe 39 [0-9a-f]{16}\n")
        self.assertFalse(os.path.exists(os.path.join(folder, "pair-to-joiner")), "the host takes its pipes away")

    def test_a_folder_where_the_online_service_writes_is_replaced_or_refused_on_both_sides(self):
        # An empty folder at the folder's lock or at the host's or the joiner's presence stamp is nobody's file:
        # it is replaced, and the pair plays its match.
        for name in ("lock", "presence-7f000002", "presence-7f000003"):
            with self.subTest(name=name, holding="nothing"):
                folder = self.path("online-empty-" + name)
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(os.path.join(folder, name))
                os.chmod(folder, 0o700)
                host, joiner = self.online_pair(folder)
                self.assertEqual(host.returncode, 0, host.stderr)
                self.assertEqual(joiner.returncode, 0, joiner.stderr)
                self.assertRegex(host.stderr + joiner.stderr, r"%s (was an empty folder|is a folder), not a file; it "
                                 r"was removed" % re.escape(os.path.join(folder, name)))
                frames = [line for line in host.stdout.splitlines() if line.startswith("frame ")]
                self.assertEqual(len(frames), 5)
                self.assertEqual(frames, [line for line in joiner.stdout.splitlines() if line.startswith("frame ")])
                self.assertEqual(os.listdir(folder), [])
        # One with something in it is left alone, and the service cannot work there: the side that needs the name
        # says so at once with the reason, not after its wait (both sides for the lock, which both need).
        for name, stopped in (("lock", ("host", "join")), ("presence-7f000002", ("host",)),
                              ("presence-7f000003", ("join",))):
            with self.subTest(name=name, holding="a file"):
                folder = self.path("online-full-" + name)
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(os.path.join(folder, name))
                os.chmod(folder, 0o700)
                kept = os.path.join(folder, name, "kept.txt")
                with open(kept, "w") as f:
                    f.write("the user's")
                for role in stopped:
                    r = matchrun("--online", role, "--online-folder", folder, "--online-wait", "120", "--frames", "5",
                                 "--online-port", str(free_port_base()))
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn("side %d cannot use the online service in %s: %s is a folder with files in it, "
                                  "not a file: remove it" % (0 if role == "host" else 1, folder,
                                                             os.path.join(folder, name)), r.stderr)
                    self.assertNotIn("within 120 s", r.stderr)
                    self.assertNotIn("frame 1 ", r.stdout)
                with open(kept) as f:
                    self.assertEqual(f.read(), "the user's")
        # A host's session whose presence stamp cannot be read (the host stopped without leaving, and a folder
        # stands at its stamp's name): the joiner says that a host is there and why it cannot be seen, not that
        # no session was hosted.
        folder = self.path("online-unseen")
        shutil.rmtree(folder, ignore_errors=True)
        host = subprocess.Popen([MATCHRUN, "--online", "host", "--online-folder", folder, "--online-wait", "120",
                                 "--frames", "5", "--online-port", str(free_port_base())],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=ENV)
        try:
            for line in host.stderr:
                if "hosting an online session" in line:
                    break
            # Until both its session and its first presence stamp are in the folder.
            def hosted():
                names = os.listdir(folder)
                return "presence-7f000002" in names and any(n.startswith("session-") for n in names)
            for _ in range(6000):
                if hosted():
                    break
                select.select([], [], [], 0.01)
            self.assertTrue(hosted(), os.listdir(folder))
        finally:
            host.kill()
            host.wait()
            host.stderr.close()
        presence = os.path.join(folder, "presence-7f000002")
        os.remove(presence)
        os.makedirs(os.path.join(presence, "inside"))
        r = matchrun("--online", "join", "--online-folder", folder, "--online-wait", "1", "--frames", "5",
                     "--online-port", str(free_port_base()))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("no session could be joined in %s within 1 s: the host at 127.0.0.2 has a session there, but its "
                      "presence cannot be read (%s is a folder, not a file), so whether that host is there cannot be "
                      "told" % (folder, presence), r.stderr)
        self.assertNotIn("no session was hosted", r.stderr)

    def test_the_online_folder_is_the_users_own(self):
        # By default the two sides share a folder of the user's own, never a fixed name in the shared
        # temporary folder; a folder that another user could write to is refused before anything runs.
        home = self.path("home")
        runtime = self.path("runtime")
        os.makedirs(runtime, exist_ok=True)
        for env, expected in (({"XDG_RUNTIME_DIR": runtime}, os.path.join(runtime, "matchrun-online")),
                              ({"HOME": home}, os.path.join(home, ".local/share/vostremalin2/matchrun-online"))):
            with self.subTest(env=env):
                run_env = {k: v for k, v in ENV.items() if k not in ("XDG_RUNTIME_DIR", "XDG_DATA_HOME")}
                run_env.update(env)
                r = subprocess.run([MATCHRUN, "--online", "host", "--online-wait", "1", "--frames", "5", "--online-port",
                                    str(free_port_base())],
                                   capture_output=True, text=True, env=run_env, timeout=600)
                self.assertIn("in the service folder %s;" % expected, r.stderr)
                self.assertEqual(os.stat(expected).st_mode & 0o777, 0o700)
        shared = self.path("shared-by-all")
        os.makedirs(shared, exist_ok=True)
        os.chmod(shared, 0o777)
        r = matchrun("--online", "host", "--online-folder", shared, "--online-wait", "1", "--frames", "5",
                     "--online-port", str(free_port_base()))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("could not sign in to the online service in %s" % shared, r.stderr)
        self.assertEqual(os.listdir(shared), [])

    def test_the_comparison_reports_progress(self):
        r = matchrun("--compare-fill", "0xA5,0x5A", "--frames", "4", "--progress", "2")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("matchrun: frames 4 of 4, desyncs so far 0", r.stderr)
        self.assertIn("frames run: 4, desyncs: 0", r.stdout)

    def test_on_a_terminal_the_runs_log_lines_come_above_the_progress_line(self):
        # The progress line is kept up to date on a terminal; the runs' own log lines (here those of debug level)
        # are printed above it, each on a row of its own, and the line is drawn again below them.
        leader, follower = pty.openpty()
        run = subprocess.Popen([MATCHRUN, "--compare-fill", "0xA5,0x5A", "--frames", "120", "--log-level", "debug"],
                               stdout=subprocess.PIPE, stderr=follower, env=ENV)
        os.close(follower)
        raw = b""
        while True:
            ready, _, _ = select.select([leader], [], [], 600)
            if not ready:
                break
            try:
                chunk = os.read(leader, 65536)
            except OSError:  # the terminal's other end closed: the program ended
                break
            if not chunk:
                break
            raw += chunk
        os.close(leader)
        out, _ = run.communicate(timeout=600)
        self.assertEqual(run.returncode, 0, raw.decode(errors="replace")[-2000:])
        self.assertIn(b"frames run: 120, desyncs: 0", out)
        # What each row of the terminal shows at the end: the text after its last return and line erase.
        # (The terminal ends each row with a return of its own.)
        text = raw.decode(errors="replace").replace("\r\n", "\n")
        rows = [re.split(r"\r\x1b\[K|\r", row)[-1] for row in text.split("\n")]
        logs = [row for row in rows if "] [" in row and "debug" in row]
        self.assertGreater(len(logs), 0, rows[:20])
        for row in rows:
            self.assertFalse("desyncs so far" in row and "] [" in row, row)
        self.assertTrue(any(row.startswith("frames 120 of 120, desyncs so far 0") for row in rows), rows[-5:])

    def test_the_roads_fill_comparison_ends_where_the_road_does(self):
        # Without --frames both roads end on their second bout's first fight frame, as a single road does, well
        # before the bound of 10,000 frames; the progress says so.
        r = matchrun("--road", "--compare-fill", "1,2", "--progress", "1000")
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        frames = int(re.search(r"frames run: (\d+), desyncs: 0\n", r.stdout).group(1))
        self.assertGreater(frames, 1000)
        self.assertLess(frames, 10000)
        self.assertRegex(r.stderr, r"matchrun: frames [1-9]\d* \(up to the road's end\), desyncs so far 0, ")
        self.assertIn("matchrun: frames %d (up to the road's end), desyncs so far 0" % frames, r.stderr)
        self.assertNotIn(" of 10000", r.stderr)

    def test_the_roads_summary_counts_only_its_matches_and_a_good_run_logs_no_error(self):
        # 850 frames of the road (seed 1) end in the selection, before the first match: the fight summary counts
        # nothing (the selection loads the fighters' records at full life and resets them to 0, which is no hit).
        # The run went as designed: nothing on standard error looks like an error or a warning (the fixture game's
        # known gaps, such as the title's voice played from the front-end file that no mode on the way from the boot
        # puts in arena 0, are said at debug level).
        r = matchrun("--road", "--frames", "850", "--summary")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("\n  modes: 0 1 38 11 5 40 10\n", r.stdout)
        self.assertIn("summary: frames 850, 0 of them in a match (only those are counted: no match ran)\n", r.stderr)
        for side in (1, 2):
            self.assertIn("summary: side %d: hits landed 0, life lost 0.0, distance walked 0.00, falls 0\n" % side,
                          r.stderr)
        self.assertIn("summary: sound requests 0, voices started 0\n", r.stderr)
        self.assertNotIn("error", r.stderr.lower())
        self.assertNotIn("[critical]", r.stderr)
        warnings = [line.split("] ", 3)[-1] for line in r.stderr.splitlines() if "[warning]" in line]
        self.assertEqual(warnings, [], warnings)


if __name__ == "__main__":
    MATCHRUN = sys.argv.pop(1)
    unittest.main()
