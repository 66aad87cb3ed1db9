#!/usr/bin/python3
"""s1dpack killed with SIGKILL at random moments while it replaces a set of
outputs, which no handler sees: whatever it leaves must never be a set that
is used unknowingly, and the next run in that directory must leave no
temporary file of ours.

Each case switches between two runs, A and B, whose outputs differ (other
pictures, other sizes), and starts from a complete set of A. After each
kill every file on disk must be whole, one of A's or one of B's, and:
  - a C pair whose halves come from one run compiles (cc -fsyntax-only); one
    whose halves come from different runs stops the compiler with the
    source's #error (c_text/c_pair.h);
  - a bin set matches its manifest (NAME.sum, system/set_manifest.h), by
    this script's own CRC-32 (Python's zlib), exactly when all its files
    come from one run, and decode refuses the bytes when they do not.
After a kill that left a temporary file (.s1d-*.tmp), a complete run of
another target in the same directory must remove it.

Usage: tests/kill_test.py --s1dpack build/debug/s1dpack [--kills 300] [--cc cc]
  [--seed N] [--case NAME] [--scratch DIR]
Prints, for each case, how the kills fell: before anything was renamed,
between the files of a set, after the whole set; and how many left a
temporary file."""

import argparse
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402

TEMPORARY = re.compile(r'^\.s1d-[0-9a-f]{16}-[0-9]+\.tmp$')
BATCH_PICTURES = 6


def picture(path, width, height, seed):
    """A BMP whose pixels depend on `seed`, so that A and B differ."""
    web_support.write_bmp(path, width, height,
                          lambda x, y: ((x * 7 + y * 3 + seed * 50) % 256, (x * y + seed * 90) % 256,
                                        (x + seed * 30) % 256))


class Case:
    """A command in two versions (run 'A' and run 'B'), the sets it writes
    (each a list of paths relative to the case's folder) and their kind."""

    def __init__(self, name, kind, make_inputs, command, sets, other_target):
        self.name = name
        self.kind = kind  # 'c' (pairs: source, header) or 'bin' (manifest first, then the files)
        self.make_inputs = make_inputs
        self.command = command  # run -> the arguments after s1dpack
        self.sets = sets
        self.other_target = other_target  # arguments of a run that writes another target there


def make_cases():
    def screen_inputs(folder):
        picture(os.path.join(folder, 'a.bmp'), 320, 240, 1)
        picture(os.path.join(folder, 'b.bmp'), 240, 128, 2)
        picture(os.path.join(folder, 'other.bmp'), 8, 8, 3)

    def screen(run, form, out):
        panel = '320x240' if run == 'A' else '240x128'
        layer = 'a.bmp' if run == 'A' else 'b.bmp'
        return ['screen', '--panel', panel, '--layer1', layer, '-f', form, '-o', out]

    def batch_inputs(folder):
        for run, seed, size in (('A', 1, (96, 64)), ('B', 2, (64, 40))):
            os.makedirs(os.path.join(folder, run), exist_ok=True)
            for index in range(BATCH_PICTURES):
                picture(os.path.join(folder, run, 'p%d.bmp' % index), size[0] + index, size[1], seed + index)
        picture(os.path.join(folder, 'other.bmp'), 8, 8, 3)

    def batch(run):
        return ['image', '-f', 'c', '-o', 'out/'] + [os.path.join(run, 'p%d.bmp' % i) for i in range(BATCH_PICTURES)]

    other_c = ['image', '-f', 'c', '-o', 'other.c', 'other.bmp']
    return [
        Case('screen -f c', 'c', screen_inputs, lambda run: screen(run, 'c', 'scr.c'), [['scr.c', 'scr.h']],
             other_c),
        Case('screen -f bin with a preview', 'bin', screen_inputs,
             lambda run: screen(run, 'bin', 'scr.vram') + ['--preview', 'scr.png'],
             [['scr.vram.sum', 'scr.vram', 'scr.init', 'scr.png']], other_c),
        Case('image -f bin with a preview', 'bin', screen_inputs,
             lambda run: ['image', '-f', 'bin', '--preview', 'p.png', '-o', 'p.bin',
                          'a.bmp' if run == 'A' else 'b.bmp'],
             [['p.bin.sum', 'p.bin', 'p.png']], other_c),
        Case('image -f c, a batch into -o DIR/', 'c', batch_inputs, batch,
             [['out/p%d.c' % i, 'out/p%d.h' % i] for i in range(BATCH_PICTURES)],
             ['image', '-f', 'c', '-o', 'out/other.c', 'other.bmp']),
    ]


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def leftovers(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.join(root, name) for name in names if TEMPORARY.match(name)]
    return found


class Checker:
    """Judges the sets on disk against the complete outputs of A and B."""

    def __init__(self, tool, cc, case, folder):
        self.tool, self.cc, self.case, self.folder = tool, cc, case, folder
        self.runs = {}  # path -> {digest: run}
        self.verdicts = {}  # the set's digests -> (mixed, verdict), each combination judged once
        self.faults = []

    def learn(self, run):
        """Records the complete outputs of `run`, made in the case's folder."""
        for files in self.case.sets:
            for path in files:
                if not os.path.exists(os.path.join(self.folder, path)):
                    sys.exit('kill_test: %s: a whole run did not write %s' % (self.case.name, path))
                self.runs.setdefault(path, {})[digest(os.path.join(self.folder, path))] = run

    def run_of(self, path):
        full = os.path.join(self.folder, path)
        if not os.path.exists(full):
            return None
        made = self.runs[path].get(digest(full))
        if made is None:
            self.faults.append('%s is neither run\'s file (torn?)' % path)
        return made

    def check(self):
        """The runs the sets' files come from, each set judged; True when
        some set held files of two runs."""
        mixed_any = False
        for files in self.case.sets:
            runs = [self.run_of(path) for path in files]
            if None in runs:
                if any(runs):
                    self.faults.append('set %s incomplete after a complete one: %s' % (files, runs))
                continue
            key = tuple(digest(os.path.join(self.folder, path)) for path in files)
            mixed = len(set(runs)) > 1
            mixed_any = mixed_any or mixed
            if key not in self.verdicts:
                self.verdicts[key] = self.judge(files, mixed)
            if self.verdicts[key]:
                self.faults.append('%s (%s): %s' % (files, ''.join(runs), self.verdicts[key]))
        return mixed_any

    def judge(self, files, mixed):
        if self.case.kind == 'c':
            return self.judge_pair(files, mixed)
        return self.judge_bin_set(files, mixed)

    def judge_pair(self, files, mixed):
        source = os.path.join(self.folder, files[0])
        done = subprocess.run([self.cc, '-fsyntax-only', source], capture_output=True, text=True, check=False)
        said = done.stderr[:300]
        if not mixed and done.returncode != 0:
            return 'one run\'s pair does not compile: ' + said
        if mixed and (done.returncode == 0 or '#error' not in done.stderr):
            return 'a mixed pair compiles without its #error (exit %d): %s' % (done.returncode, said)
        return None

    def judge_bin_set(self, files, mixed):
        manifest_path = os.path.join(self.folder, files[0])
        with open(manifest_path, 'rb') as f:
            lines = f.read().decode().split('\n')
        if lines[0] != 's1dpack set 1':
            return 'no manifest of ours: %r' % lines[0]
        matches = True
        for line in filter(None, lines[1:]):
            fields = line.split(' ', 2)
            crc = int(fields[0][len('crc32='):], 16)
            size = int(fields[1][len('size='):])
            with open(os.path.join(os.path.dirname(manifest_path), fields[2]), 'rb') as f:
                data = f.read()
            matches = matches and len(data) == size and zlib.crc32(data) == crc
        if matches == mixed:
            return 'the manifest %s though the files come from %s' % (
                'matches' if matches else 'does not match', 'two runs' if mixed else 'one run')
        # What decode makes of the bytes: they are a picture of some size;
        # a mismatch must be refused before the size matters.
        data = os.path.join(self.folder, files[1])
        done = subprocess.run([self.tool, 'decode', '--width', '8', '--height', '1', '-o', os.devnull, data],
                              capture_output=True, text=True, check=False)
        refused = 'passt nicht zu %s (Dateien verschiedener Laeufe)' % manifest_path in done.stderr
        if refused != mixed:
            return 'decode %s a set of %s: %s' % ('refuses' if refused else 'takes', 'two runs' if mixed else 'one run',
                                                  done.stderr)
        return None


def run_tool(tool, args, folder):
    done = subprocess.run([tool, *args], cwd=folder, capture_output=True, check=False)
    if done.returncode != 0:
        sys.exit('kill_test: %s failed: %s' % (' '.join(args), done.stderr.decode()))


def run_case(case, tool, cc, kills, rng, scratch):
    folder = os.path.join(scratch, re.sub(r'[^a-z]+', '-', case.name))
    os.makedirs(os.path.join(folder, 'out'))
    case.make_inputs(folder)
    checker = Checker(tool, cc, case, folder)
    for run in ('B', 'A'):
        run_tool(tool, case.command(run), folder)
        checker.learn(run)
    # How long a whole run takes, so that the kills fall all over it.
    started = time.monotonic()
    for _ in range(3):
        run_tool(tool, case.command('A'), folder)
    span = (time.monotonic() - started) / 3 * 1.2
    counts = {'finished before the kill': 0, 'killed, a set mixed': 0, 'killed, no set mixed': 0,
              'left a temporary file': 0}
    run = 'A'
    for _ in range(kills):
        run = 'B' if run == 'A' else 'A'
        process = subprocess.Popen([tool, *case.command(run)], cwd=folder, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, span))
        killed = process.poll() is None
        if killed:
            process.send_signal(signal.SIGKILL)
        process.wait()
        mixed = checker.check()
        if not killed:
            counts['finished before the kill'] += 1
        else:
            counts['killed, a set mixed' if mixed else 'killed, no set mixed'] += 1
        left = leftovers(folder)
        if left:
            counts['left a temporary file'] += 1
            run_tool(tool, case.other_target, folder)
            if leftovers(folder):
                checker.faults.append('after a run of another target, still there: %s' % leftovers(folder))
        if len(checker.faults) > 10:
            break
    # Whatever the last kill left, the next run there clears it.
    run_tool(tool, case.other_target, folder)
    if leftovers(folder):
        checker.faults.append('after the last run, still there: %s' % leftovers(folder))
    print('%-36s %s' % (case.name, ', '.join('%s %d' % item for item in counts.items())))
    for fault in checker.faults:
        print('    FAULT ' + fault)
    return not checker.faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--s1dpack', required=True)
    parser.add_argument('--cc', default='cc')
    parser.add_argument('--kills', type=int, default=300, help='kills for each case (default 300)')
    parser.add_argument('--seed', type=int, default=None)
    parser.add_argument('--case', default=None, help='only the case whose name holds this')
    parser.add_argument('--scratch', default=None, help='a folder for the runs (emptied first)')
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    print('kill_test: seed %d, %d kills a case' % (seed, options.kills))
    rng = random.Random(seed)
    tool = os.path.abspath(options.s1dpack)
    if options.scratch:
        shutil.rmtree(options.scratch, ignore_errors=True)
        os.makedirs(options.scratch)
        scratch = options.scratch
    else:
        scratch = tempfile.mkdtemp(prefix='s1dconv-kill-')
    good = True
    try:
        for case in make_cases():
            if options.case is None or options.case in case.name:
                good = run_case(case, tool, options.cc, options.kills, rng, scratch) and good
    finally:
        if not options.scratch:
            shutil.rmtree(scratch)
    print('kill_test: ' + ('every set was safe' if good else 'FAILED (seed %d)' % seed))
    return 0 if good else 1


if __name__ == '__main__':
    sys.exit(main())
