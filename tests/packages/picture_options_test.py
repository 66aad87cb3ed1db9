#!/usr/bin/env python3
"""The picture's steps as the CMake package and the page list them, against
s1dpack's own help.

s1dpack declares the steps once for every command that converts pictures;
the CMake package (_S1DPACK_PICTURE_FLAGS and _S1DPACK_PICTURE_VALUES in
cmake/s1dconvConfig.cmake) and the page (PICTURE_OPTIONS in web/app.js) keep
their own lists, for image and for the screen's layers. The test fails when
the two lists differ, or when one names an option that `s1dpack image` or
`s1dpack screen` does not take.
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path


def cmake_picture_options(config_text):
    """The options of the package's picture keywords: PAD gives --pad."""
    options = set()
    for kind in ('FLAGS', 'VALUES'):
        match = re.search(r'set\(_S1DPACK_PICTURE_' + kind + r'\s+([A-Z_\s]+)\)', config_text)
        if not match:
            sys.exit(f'cmake/s1dconvConfig.cmake: no _S1DPACK_PICTURE_{kind}')
        options |= {'--' + word.lower().replace('_', '-') for word in match.group(1).split()}
    return options


def page_picture_options(app_text):
    """The flags of the page's PICTURE_OPTIONS table."""
    match = re.search(r'const PICTURE_OPTIONS = \[(.*?)\];', app_text, re.S)
    if not match:
        sys.exit('web/app.js: no PICTURE_OPTIONS')
    return set(re.findall(r"flag: '(--[a-z0-9-]+)'", match.group(1)))


def help_options(s1dpack, command):
    """Every long option `s1dpack COMMAND --help` lists."""
    result = subprocess.run([s1dpack, command, '--help'], capture_output=True, text=True, check=True)
    return set(re.findall(r'(?<![\w-])(--[a-z0-9][a-z0-9-]*)', result.stdout))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--root', required=True, help='the source tree')
    parser.add_argument('--s1dpack', required=True, help='the s1dpack program')
    args = parser.parse_args()
    root = Path(args.root)
    cmake = cmake_picture_options((root / 'cmake/s1dconvConfig.cmake').read_text())
    page = page_picture_options((root / 'web/app.js').read_text())
    failures = []
    if not cmake:
        failures.append('the CMake package lists no picture options')
    if cmake != page:
        failures.append(f'the CMake package and the page differ: only CMake {sorted(cmake - page)}, '
                        f'only the page {sorted(page - cmake)}')
    for command in ('image', 'screen'):
        taken = help_options(args.s1dpack, command)
        for where, options in (('the CMake package', cmake), ('the page', page)):
            unknown = sorted(options - taken)
            if unknown:
                failures.append(f'{where} names options that s1dpack {command} does not take: {unknown}')
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
