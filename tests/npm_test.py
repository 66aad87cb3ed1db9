#!/usr/bin/python3
"""The npm package against s1dpack: packs the package folder of the wasm
build (npm pack), installs the tarball into an empty folder without the
network, and runs `npx s1dpack` there for each case; the files it writes,
what it prints and its exit status must be byte for byte the native
s1dpack's for the same files and arguments.

Then it interrupts the installed program with SIGINT or SIGTERM at random
moments while it writes a C pair and a preview (--interrupts times): each
run must end with 128 + the signal's number (or by the signal, when it
came before Node could handle it) and leave no temporary file of ours.

Usage: tests/npm_test.py [--package build/wasm/npm] [--s1dpack build/debug/s1dpack] [--interrupts 40]
Needs Node 18 or later and npm; without them it says so and passes."""

import argparse
import glob
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data')
# A small BDF font (scripts/make_font_fixtures.py): the characters 32, 65, 196.
SQUARES_BDF = os.path.join(ROOT, 'fuzz', 'corpus', 'bdf', 'squares.bdf')

# (name, fixture files, the arguments after "s1dpack"[, the fixture on
# standard input]): each runs in a fresh folder holding copies of its
# fixtures.
CASES = [
    ('bmp, array', ['editor.bmp'], ['image', 'editor.bmp']),
    ('bmp, c, 3 levels, preview', ['editor.bmp'], ['image', '-f', 'c', '-l', '3', '--preview', 'p.png',
                                                   'editor.bmp']),
    ('png with alpha on black', ['alpha.png'], ['image', '--background', 'black', '-f', 'c', 'alpha.png']),
    ('floyd-steinberg, 1022 x 40', ['scene-1022x40.bmp'], ['image', '--dither', 'floyd-steinberg',
                                                           'scene-1022x40.bmp']),
    ('bin on standard output', ['editor.bmp'], ['image', '-f', 'bin', '-o', '-', 'editor.bmp']),
    ('picture from standard input', [], ['image', '-o', '-', '-'], 'editor.bmp'),
    ('built-in font', [], ['font']),
    ('built-in font, c', [], ['font', '-f', 'c']),
    ('bdf font, c', ['ter-u16n.bdf'], ['font', '--bdf', 'ter-u16n.bdf', '--chars', '32,65,196', '-f', 'c']),
    ('ttf font', ['squares.ttf'], ['font', '--ttf', 'squares.ttf', '--size', '16', '--chars', '65-66']),
    # failures: a BMP that ends inside its pixel rows, a character the font
    # lacks, a wrong command line
    ('broken bmp', ['cut.bmp'], ['image', 'cut.bmp']),
    ('missing character', ['ter-u16n.bdf'], ['font', '--bdf', 'ter-u16n.bdf']),
    ('usage error', [], ['image', '--levels', '5', 'x.bmp']),
    ('version', [], ['--version']),
]


def make_fixtures(folder):
    """The files the cases read, made or copied into `folder`."""
    web_support.write_bmp(os.path.join(folder, 'scene-1022x40.bmp'), 1022, 40, web_support.scene_pixel(1022, 40))
    web_support.write_png_rgba(os.path.join(folder, 'alpha.png'), 6, 4,
                               lambda x, y: (200, 40 * y, 30 * x, 255 * x // 5))
    shutil.copy(os.path.join(DATA, 'editor.bmp'), folder)
    shutil.copy(os.path.join(DATA, 'squares.ttf'), folder)
    shutil.copy(SQUARES_BDF, os.path.join(folder, 'ter-u16n.bdf'))
    with open(os.path.join(DATA, 'editor.bmp'), 'rb') as good:
        whole = good.read()
    with open(os.path.join(folder, 'cut.bmp'), 'wb') as out:
        out.write(whole[:len(whole) - 40])


def run_in_fresh_folder(command, fixtures, names, stdin, parent):
    """`command` in a new folder under `parent` holding copies of `names`,
    reading the fixture `stdin` (or nothing): (exit status, stdout, stderr,
    {new file: bytes})."""
    folder = tempfile.mkdtemp(dir=parent)
    for name in names:
        shutil.copy(os.path.join(fixtures, name), folder)
    with open(os.path.join(fixtures, stdin) if stdin else os.devnull, 'rb') as given:
        done = subprocess.run(command, cwd=folder, stdin=given, capture_output=True, check=False)
    files = {}
    for name in sorted(os.listdir(folder)):
        if name not in names:
            with open(os.path.join(folder, name), 'rb') as made:
                files[name] = made.read()
    return done.returncode, done.stdout, done.stderr, files


def npm(args, cwd, cache):
    """npm with its own cache, never asking the network."""
    command = ['npm', *args, '--offline', '--cache', cache, '--no-audit', '--no-fund', '--no-update-notifier',
               '--loglevel', 'error']
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def install_package(package, scratch):
    """Packs `package` and installs the tarball into an empty folder; returns that folder."""
    cache = os.path.join(scratch, 'npm-cache')
    packed = os.path.join(scratch, 'packed')
    installed = os.path.join(scratch, 'installed')
    os.makedirs(packed)
    os.makedirs(installed)
    npm(['pack', os.path.abspath(package), '--pack-destination', packed], scratch, cache)
    tarballs = glob.glob(os.path.join(packed, 's1dpack-*.tgz'))
    if len(tarballs) != 1:
        sys.exit('npm_test: npm pack made %s' % tarballs)
    npm(['install', tarballs[0]], installed, cache)
    return installed


def node_major():
    """Node's major version, or None without node."""
    if shutil.which('node') is None:
        return None
    version = subprocess.run(['node', '--version'], capture_output=True, text=True, check=True).stdout
    return int(version.strip().lstrip('v').split('.')[0])


def differences(native, packaged):
    faults = []
    for what, index in (('exit status', 0), ('standard output', 1), ('standard error', 2)):
        if native[index] != packaged[index]:
            faults.append('%s %r, s1dpack gives %r' % (what, packaged[index], native[index]))
    if sorted(native[3]) != sorted(packaged[3]):
        faults.append('files %s, s1dpack writes %s' % (sorted(packaged[3]), sorted(native[3])))
    for name, data in native[3].items():
        if name in packaged[3] and packaged[3][name] != data:
            faults.append('%s differs from s1dpack\'s file' % name)
    return faults


TEMPORARY = re.compile(r'^\.s1d-[0-9a-f]{16}-[0-9]+\.tmp$')


def interrupted_runs(program, folder, count, rng):
    """Runs `program` (the installed package's s1dpack) `count` times in
    `folder`, each interrupted at a random moment; the faults found."""
    web_support.write_bmp(os.path.join(folder, 'big.bmp'), 1200, 900, web_support.scene_pixel(1200, 900))
    command = [program, 'image', '-f', 'c', '--preview', 'big.png', 'big.bmp']
    started = time.monotonic()
    subprocess.run(command, cwd=folder, check=True, capture_output=True)
    span = (time.monotonic() - started) * 1.2
    faults = []
    for _ in range(count):
        sent = rng.choice([signal.SIGINT, signal.SIGTERM])
        process = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.3 * span, span))
        process.send_signal(sent)
        status = process.wait()
        if status not in (0, 128 + sent, -sent):
            faults.append('%s ended it with status %d' % (signal.Signals(sent).name, status))
        left = [name for name in os.listdir(folder) if TEMPORARY.match(name)]
        if left:
            faults.append('%s left %s' % (signal.Signals(sent).name, left))
            for name in left:
                os.remove(os.path.join(folder, name))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--package', default=os.path.join(ROOT, 'build', 'wasm', 'npm'),
                        help='the package folder of the wasm build (default: build/wasm/npm)')
    parser.add_argument('--s1dpack', default=os.path.join(ROOT, 'build', 'debug', 's1dpack'),
                        help='the native s1dpack to compare with (default: build/debug/s1dpack)')
    parser.add_argument('--interrupts', type=int, default=40,
                        help='runs interrupted by a signal (default 40)')
    options = parser.parse_args()
    major = node_major()
    if major is None or shutil.which('npm') is None:
        print('npm_test: skipped, needs node (18 or later) and npm')
        return 0
    if major < 18:
        print('npm_test: skipped, node %d is older than the package needs (18)' % major)
        return 0
    for needed in (os.path.join(options.package, 'package.json'),
                   os.path.join(options.package, 'lib', 's1dpack_node.wasm'), options.s1dpack):
        if not os.path.exists(needed):
            sys.exit('npm_test: missing %s (build the wasm and debug presets first)' % needed)

    scratch = tempfile.mkdtemp(prefix='s1dconv-npm-')
    failed = 0
    try:
        fixtures = os.path.join(scratch, 'fixtures')
        os.makedirs(fixtures)
        make_fixtures(fixtures)
        installed = install_package(options.package, scratch)
        # Inside the folder that holds the package, npx finds it there.
        runs = os.path.join(installed, 'runs')
        os.makedirs(runs)
        npx = ['npx', '--offline', '--cache', os.path.join(scratch, 'npm-cache'), 's1dpack']
        native = os.path.abspath(options.s1dpack)
        for name, names, args, *stdin in CASES:
            stdin = stdin[0] if stdin else None
            expected = run_in_fresh_folder([native, *args], fixtures, names, stdin, runs)
            got = run_in_fresh_folder([*npx, *args], fixtures, names, stdin, runs)
            faults = differences(expected, got)
            print('%-5s %s (exit %d)' % ('ok' if not faults else 'FAIL', name, expected[0]))
            for fault in faults:
                print('      ' + fault)
            failed += bool(faults)
        program = os.path.join(installed, 'node_modules', '.bin', 's1dpack')
        interrupts = os.path.join(scratch, 'interrupts')
        os.makedirs(interrupts)
        faults = interrupted_runs(program, interrupts, options.interrupts, random.Random(12))
        print('%-5s %d runs interrupted by SIGINT or SIGTERM' % ('ok' if not faults else 'FAIL', options.interrupts))
        for fault in faults[:10]:
            print('      ' + fault)
        failed += bool(faults)
    finally:
        shutil.rmtree(scratch)
    print('%d of %d cases failed' % (failed, len(CASES) + 1) if failed else 'all %d cases passed' % (len(CASES) + 1))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
