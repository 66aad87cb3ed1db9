#!/usr/bin/python3
"""The page against s1dpack: for each case the page, in headless Chromium,
converts a file with some options, and every file it offers (and the text it
shows) must be byte for byte what the native s1dpack writes for the same file
and options; where s1dpack refuses the file, the page must show its message.
Then the pictures must fit the screen at every zoom, narrow or wide, and the
page must speak German with its umlauts. Last, the time from an option
change to the updated preview of a 1024 x 768 picture is printed (a
measurement, not a check).

Usage: tests/web_test.py [--web build/wasm/page] [--s1dpack build/debug/s1dpack]
Runs with Debian's python3-selenium, chromium and chromium-driver."""

import argparse
import base64
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402
from selenium.common.exceptions import TimeoutException  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data')


@dataclass
class Case:
    """One conversion: `fixture` (in tests/data, or made by make_fixtures)
    with `settings` (control id: value) on the page and `args` for s1dpack
    (after `image`, and before the picture; for the font tab the whole
    command line); `tab` is 'image' or 'font' (a fixture there is a font
    file); `then`:
    (control id, value) changes made in quick succession while the first
    conversion runs; `later`: (control id, value) changes made once the
    first result is shown, each told by a `change` event alone, as scripts
    do; `drop`: the fixture is dropped on the tab instead of chosen in the
    file input; `placeholder`: the C name the empty name field must then
    show, the one s1dpack gives (worked out by hand); `unpacked`: for a
    compressed output, the bytes it unpacks to, which the page must show
    beside the stream's size (worked out by hand).

    The screen tab ('screen'): `layers` are the layers' fixtures in order
    (`fixture` stays None; `args` the whole command line, -o as the page
    names the files), `drop`: each dropped on its layer's field; worked out
    by hand: `panel`, the preview as rows of '#' (black) and '.' (white);
    `memory_map`, the rows of the map (layer, SAD, bytes) and its total;
    `downloads`, the files offered; `message`, the first line of the
    refusal shown; `frame_rate`, the frame rate shown (with a clock).

    The animation tab ('anim'): `frames` are the frames' fixtures, chosen
    (or with `drop`, dropped) together; `args` the whole command line, the
    frames last in the order the page sorts them; worked out by hand:
    `frames_shown`, what the page says of the frames and pages; `downloads`
    and `message` as for the screen; `preview_size`, the animated preview's
    width and height."""
    name: str
    fixture: str
    settings: dict
    args: list = field(default_factory=list)
    tab: str = 'image'
    then: list = field(default_factory=list)
    later: list = field(default_factory=list)
    drop: bool = False
    placeholder: str = None
    unpacked: int = None
    layers: list = field(default_factory=list)
    panel: list = None
    memory_map: tuple = None
    downloads: list = None
    message: str = None
    frame_rate: str = None
    frames: list = field(default_factory=list)
    frames_shown: str = None
    preview_size: tuple = None


# The picture and settings of the speed measurement; the levels then change
# back and forth and each change is timed to the drawn preview.
TIMED_PICTURE = 'scene-1024x768.bmp'
TIMED_SETTINGS = {'dither': 'floyd-steinberg'}
TIMED_LEVELS = ['3', '2', '4', '3', '2', '4']

# Options that s1dpack takes later get a line each here once the page shows
# their controls (web/app.js, NOT_YET_IN_S1DPACK), for example:
CASES = [
    # 24-bit BMP: black and white (the menu's choice 0)
    Case('bmp, 2 levels', 'editor.bmp', {'levels': '2'}, ['-l', '2']),
    # 24-bit BMP: one gray (choice 1)
    Case('bmp, 3 levels', 'editor.bmp', {'levels': '3'}, ['-l', '3']),
    # 24-bit BMP: two grays (choice 2), the default
    Case('bmp, 4 levels', 'editor.bmp', {'levels': '4'}, []),
    # C source and header, with a C name of our own
    Case('bmp, --format c', 'editor.bmp', {'levels': '3', 'format': 'c', 'name': 'panel_logo'},
         ['-l', '3', '-f', 'c', '-n', 'panel_logo']),
    # a picture dropped on the page
    Case('dropped bmp', 'editor.bmp', {'levels': '3'}, ['-l', '3'], drop=True),
    # a file name that is no C name: the symbol made from it
    Case('name with a space', 'my logo.bmp', {'format': 'c'}, ['-f', 'c'], placeholder='my_logo'),
    # selects and a checkbox set by a script that sends only `change`
    Case('change events only', 'editor.bmp', {}, ['-l', '2', '--negate', '-f', 'c'],
         later=[('levels', '2'), ('negate', True), ('format', 'c')]),
    # a C name that s1dpack refuses: its usage error
    Case('bad C name', 'editor.bmp', {'name': 'not-a-name'}, ['-n', 'not-a-name']),
    # a larger picture, every width class: 1022 = 4k + 2 leaves a half byte
    Case('scene 1022 x 40', 'scene-1022x40.bmp', {'levels': '4', 'format': 'c'}, ['-f', 'c']),
    # changes while a large picture converts: the result of the last one
    Case('changes while running', TIMED_PICTURE, {}, ['-l', '3'],
         then=[('levels', '2'), ('format', 'c'), ('levels', '3'), ('format', 'array')]),
    # a file that ends inside the pixel rows
    Case('broken bmp', 'cut.bmp', {}, []),
    # a header beyond the size limit (70000 x 1 pixels), no pixels
    Case('too large', 'wide.bmp', {}, []),
    # a file that is no BMP at all
    Case('not a bmp', 'note.bmp', {}, []),
    # the built-in font as the menu writes it
    Case('font, array', None, {}, ['font'], tab='font', placeholder='font_16x24'),
    # the built-in font as C source and header
    Case('font, --format c', None, {'font-format': 'c'}, ['font', '-f', 'c'], tab='font'),
    # a PNG with alpha, put onto black
    Case('png with alpha', 'alpha.png', {'background': 'black'}, ['--background', 'black']),
    # a GIF, taken as its first frame
    Case('gif, its first frame', 'moving.gif', {}, []),
    # every dithering mode, gamma and negate
    Case('floyd-steinberg', 'scene-1022x40.bmp', {'dither': 'floyd-steinberg'}, ['--dither', 'floyd-steinberg']),
    Case('atkinson 2 levels', 'scene-1022x40.bmp', {'dither': 'atkinson', 'levels': '2'},
         ['--dither', 'atkinson', '-l', '2']),
    Case('bayer gamma', 'scene-1022x40.bmp', {'dither': 'bayer', 'gamma': '2.2'}, ['--dither', 'bayer', '--gamma', '2.2']),
    Case('nearest negate', 'scene-1022x40.bmp', {'dither': 'nearest', 'negate': True}, ['--dither', 'nearest', '--negate']),
    # the picture steps
    Case('crop rotate flip', 'scene-1022x40.bmp', {'crop': '10,5,101,30', 'rotate': '90', 'flip': 'h'},
         ['--crop', '10,5,101,30', '--rotate', '90', '--flip', 'h']),
    Case('fit pad', 'scene-1022x40.bmp', {'fit': '64x64', 'pad': True}, ['--fit', '64x64', '--pad']),
    Case('resize', 'scene-1022x40.bmp', {'resize': '50x9'}, ['--resize', '50x9']),
    # the layouts and formats
    Case('bin', 'editor.bmp', {'format': 'bin'}, ['-f', 'bin']),
    # editor.bmp: 10 x 6 pixels, 3 bytes a row
    Case('lz bin', 'editor.bmp', {'format': 'bin', 'compress': 'lz'}, ['-f', 'bin', '--compress', 'lz'],
         unpacked=18),
    Case('rle c', 'editor.bmp', {'format': 'c', 'compress': 'rle'}, ['-f', 'c', '--compress', 'rle'],
         unpacked=18),
    Case('lzb c', 'editor.bmp', {'format': 'c', 'compress': 'lzb'}, ['-f', 'c', '--compress', 'lzb'],
         unpacked=18),
    Case('no-invert c', 'editor.bmp', {'no-invert': True, 'format': 'c'}, ['--no-invert', '-f', 'c']),
    Case('planes c', 'editor.bmp', {'layout': 'planes', 'format': 'c'}, ['--layout', 'planes', '-f', 'c']),
    Case('bad gamma', 'editor.bmp', {'gamma': '99'}, ['--gamma', '99']),
    # user fonts
    Case('ttf', 'squares.ttf', {'font-size': '16'}, ['font', '--ttf', 'squares.ttf', '--size', '16'], tab='font',
         placeholder='squares_16'),
    # a BDF font whose file name is no C name
    Case('bdf c', 'ter-u16n.bdf', {'font-chars': '32,65,196', 'font-format': 'c'},
         ['font', '--bdf', 'ter-u16n.bdf', '--chars', '32,65,196', '-f', 'c'], tab='font', placeholder='ter_u16n'),
    # array text says nothing of the 6 x 16 cell: the sheet comes from the font's header all the same
    Case('ttf array, no cell', 'squares.ttf', {'font-size': '16', 'font-chars': '65,66'},
         ['font', '--ttf', 'squares.ttf', '--size', '16', '--chars', '65,66'], tab='font'),
    # every pixel mode of the panel: -l is left to --bpp
    Case('1 bit a pixel', 'editor.bmp', {'levels': '3', 'bpp': '1'}, ['--bpp', '1']),
    Case('4 bits dithered c', 'scene-1022x40.bmp', {'bpp': '4', 'dither': 'floyd-steinberg', 'format': 'c'},
         ['--bpp', '4', '--dither', 'floyd-steinberg', '-f', 'c']),
    Case('4 bits bin', 'editor.bmp', {'bpp': '4', 'format': 'bin'}, ['--bpp', '4', '-f', 'bin']),
    Case('font, 1 bit', None, {'font-bpp': '1'}, ['font', '--bpp', '1'], tab='font'),
    Case('ttf, 4 bits c', 'squares.ttf', {'font-size': '16', 'font-bpp': '4', 'font-format': 'c'},
         ['font', '--ttf', 'squares.ttf', '--size', '16', '--bpp', '4', '-f', 'c'], tab='font'),
    Case('ttf, 4 bits array', 'squares.ttf', {'font-size': '16', 'font-bpp': '4', 'font-chars': '65,66'},
         ['font', '--ttf', 'squares.ttf', '--size', '16', '--bpp', '4', '--chars', '65,66'], tab='font'),
    Case('ttf c 2 levels', 'squares.ttf', {'font-size': '20', 'font-levels': '2', 'font-format': 'c', 'font-chars': '65-70'},
         ['font', '--ttf', 'squares.ttf', '--size', '20', '--levels', '2', '--chars', '65-70', '-f', 'c'], tab='font'),
]


# The screen's layers: 8 x 4 pixels on a panel of 16 x 6, so the pictures sit
# at the top left on white. LEFT is black in its columns 0..3, TOP in its
# rows 0 and 1. At one bit a pixel a row of 16 pixels is 2 bytes, so a
# layer is 2 x 6 = 12 bytes: SAD1 0, SAD2 12, 24 bytes in all.
LEFT, TOP = 'left-8x4.bmp', 'top-8x4.bmp'
# Grays 100 in columns 0..3 and 200 in 4..7: at one bit the screen cuts at
# the middle gray (128) by default, so the left half is black and the right
# white; the menu's monochrome would make all of it black.
GRAYS = 'grays-8x4.bmp'
GRAYS_PANEL = ['####............'] * 4 + ['................'] * 2
# A third layer as large as the panel, black in its last row.
BOTTOM = 'bottom-16x6.png'
SMALL_PANEL = ['screen', '--panel', '16x6', '--layer1', LEFT, '--layer2', TOP]
SMALL_MAP = ([['1', '0', '12'], ['2', '12', '12']], '24 von 32768')
# OR: black where either layer is; XOR: where one of them is, not both.
OR_PANEL = ['########........'] * 2 + ['####............'] * 2 + ['................'] * 2
XOR_PANEL = ['....####........'] * 2 + ['####............'] * 2 + ['................'] * 2
# AND of the first two, OR the third: black where LEFT and TOP both are, and the last row.
AND_PANEL = ['####............'] * 2 + ['................'] * 3 + ['################']
# On a virtual screen of 24 x 6 the window from x = 3: of the OR above, the
# columns 3..18.
VIRTUAL_PANEL = ['#####...........'] * 2 + ['#...............'] * 2 + ['................'] * 2

CASES += [
    Case('screen, or', None, {'screen-panel': '16x6'}, SMALL_PANEL + ['-o', 'screen.c'], tab='screen',
         layers=[LEFT, TOP], panel=OR_PANEL, memory_map=SMALL_MAP, downloads=['preview.png', 'screen.c', 'screen.h'],
         placeholder='screen'),
    # bin with a name of our own, the second layer dropped on its field; the
    # memory map from the C pair the page writes aside
    Case('screen, xor bin', None, {'screen-panel': '16x6', 'screen-overlay': 'xor', 'screen-format': 'bin',
                                   'screen-name': 'logo'},
         SMALL_PANEL + ['--overlay', 'xor', '-f', 'bin', '-n', 'logo', '-o', 'logo.vram'], tab='screen',
         layers=[LEFT, TOP], drop=True, panel=XOR_PANEL, memory_map=SMALL_MAP,
         downloads=['logo.init', 'logo.on', 'logo.vram', 'logo.vram.sum', 'preview.png']),
    # rows 4 bytes apart: each layer 4 x 6 = 24 bytes
    Case('screen, and, three layers', None, {'screen-panel': '16x6', 'screen-overlay': 'and', 'screen-stride': '4'},
         SMALL_PANEL + ['--layer3', BOTTOM, '--overlay', 'and', '--stride', '4', '-o', 'screen.c'], tab='screen',
         layers=[LEFT, TOP, BOTTOM], panel=AND_PANEL,
         memory_map=([['1', '0', '24'], ['2', '24', '24'], ['3', '48', '24']], '72 von 32768')),
    # a virtual screen: rows of 24 pixels, AP 3, each layer 3 x 6 = 18 bytes
    Case('screen, virtual', None, {'screen-panel': '16x6', 'screen-virtual': '24x6', 'screen-view': '3,0'},
         SMALL_PANEL + ['--virtual', '24x6', '--view', '3,0', '-o', 'screen.c'], tab='screen',
         layers=[LEFT, TOP], panel=VIRTUAL_PANEL, memory_map=([['1', '0', '18'], ['2', '18', '18']], '36 von 32768')),
    # compressed: each layer on its own (12 bytes each), or the whole memory (24 bytes)
    Case('screen, rle c', None, {'screen-panel': '16x6', 'screen-compress': 'rle'},
         SMALL_PANEL + ['-f', 'c', '--compress', 'rle', '-o', 'screen.c'], tab='screen', layers=[LEFT, TOP],
         panel=OR_PANEL, unpacked=24),
    Case('screen, auto c', None, {'screen-panel': '16x6', 'screen-compress': 'auto'},
         SMALL_PANEL + ['-f', 'c', '--compress', 'auto', '-o', 'screen.c'], tab='screen', layers=[LEFT, TOP],
         panel=OR_PANEL, unpacked=24),
    Case('screen, lz bin', None, {'screen-panel': '16x6', 'screen-compress': 'lz', 'screen-format': 'bin'},
         SMALL_PANEL + ['-f', 'bin', '--compress', 'lz', '-o', 'screen.vram'], tab='screen', layers=[LEFT, TOP],
         panel=OR_PANEL, memory_map=SMALL_MAP,
         downloads=['preview.png', 'screen.init', 'screen.on', 'screen.vram', 'screen.vram.sum'],
         unpacked=24),
    # 320 x 240 at one bit: 40 bytes a row, 9600 a layer, two of them in 16384 bytes
    Case('screen does not fit', None, {'screen-vram': '16384'},
         ['screen', '--panel', '320x240', '--layer1', LEFT, '--layer2', TOP, '--vram', '16384', '-o', 'screen.c'],
         tab='screen', layers=[LEFT, TOP],
         message='s1dpack: screen.c: passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, '
                 'Ebene 2: 9600 Bytes, zusammen 19200 Bytes, Speicher 16384 Bytes)'),
    # 8 x 4 pictures on a panel 6 pixels wide: refused, naming the layer
    Case('screen, layer beyond the panel', None, {'screen-panel': '6x4'},
         ['screen', '--panel', '6x4', '--layer1', LEFT, '--layer2', TOP, '-o', 'screen.c'], tab='screen',
         layers=[LEFT, TOP]),
    # one bit by default: the grays of a picture are cut at the middle
    Case('screen, grays at one bit', None, {'screen-panel': '16x6'},
         ['screen', '--panel', '16x6', '--layer1', GRAYS, '-o', 'screen.c'], tab='screen', layers=[GRAYS],
         panel=GRAYS_PANEL),
    # the menu's monochrome makes the grays all black: the page shows s1dpack's note
    Case('grays at 2 levels, the note', GRAYS, {'levels': '2'}, ['-l', '2']),
    # two layers at two bits a pixel: the controller shows one
    Case('screen, gray layers', None, {'screen-panel': '16x6', 'screen-bpp': '2'},
         SMALL_PANEL + ['--bpp', '2', '-o', 'screen.c'], tab='screen', layers=[LEFT, TOP]),
    # 320 x 240 at 10 MHz / 4 (HFS p.101-102 at one bit): K = [TC/R] + 4 and
    # f = 10e6 / (8 x 240 x K); 70 Hz wants K 74.4, [TC/R] 70 gives 70.38 Hz:
    # TC/R 69 as the register holds it
    Case('screen, frame rate', None, {'screen-panel': '320x240', 'screen-clock': '10', 'screen-frame-rate': '70'},
         ['screen', '--panel', '320x240', '--layer1', LEFT, '--clock', '10', '--frame-rate', '70', '-o', 'screen.c'],
         tab='screen', layers=[LEFT], frame_rate='Bildrate: 70.4 Hz bei 10.000 MHz / 4 (TC/R 69)'),
    # the same rules as s1dpack: --tcr with --frame-rate is refused
    Case('screen, TC/R and a frame rate', None,
         {'screen-panel': '16x6', 'screen-tcr': '9', 'screen-clock': '10', 'screen-frame-rate': '70'},
         SMALL_PANEL + ['--tcr', '9', '--clock', '10', '--frame-rate', '70', '-o', 'screen.c'], tab='screen',
         layers=[LEFT, TOP], message='s1dpack: --tcr und --frame-rate schliessen sich aus'),
    # priority-OR, which the F01 part reserves: converted, with the note shown
    Case('screen, priority-OR', None, {'screen-panel': '16x6', 'screen-overlay': 'por'},
         SMALL_PANEL + ['--overlay', 'por', '-o', 'screen.c'], tab='screen', layers=[LEFT, TOP], panel=OR_PANEL),
]


# The animation's frames. moving.gif (tests/data/make_gif_fixtures.sh): three
# frames of 32 x 16 pixels. At one bit a pixel a row of 32 pixels is 4 bytes,
# a page 4 x 16 = 64 bytes: all three fit the 32768 bytes (flip, a page a
# frame); with 128 bytes only two pages fit, so auto streams over two.
MOVING = 'moving.gif'
ANIM_GIF = ['anim', '--panel', '32x16']
# LEFT and TOP, 8 x 4, as two frames of a 16 x 6 panel: pages of 2 x 6 = 12 bytes.
CASES += [
    Case('anim, gif flip', None, {'anim-panel': '32x16'}, ANIM_GIF + ['-o', 'anim.c', MOVING], tab='anim',
         frames=[MOVING], frames_shown='3 Bilder, flip: jedes Bild ganz im Anzeigespeicher; 3 Seiten zu 64 Bytes',
         downloads=['anim.c', 'anim.h', 'preview.png'], preview_size=(32, 16), placeholder='anim'),
    Case('anim, gif streamed in 128 bytes', None, {'anim-panel': '32x16', 'anim-vram': '128', 'anim-compress': 'lzb'},
         ANIM_GIF + ['--vram', '128', '--compress', 'lzb', '-o', 'anim.c', MOVING], tab='anim', frames=[MOVING],
         frames_shown='3 Bilder, stream: nur die Änderungen; 2 Seiten zu 64 Bytes'),
    Case('anim, gif as one bin file', None, {'anim-panel': '32x16', 'anim-format': 'bin', 'anim-name': 'spin',
                                             'anim-delay': '250'},
         ANIM_GIF + ['--delay', '250', '-f', 'bin', '-n', 'spin', '-o', 'spin.anim', MOVING], tab='anim',
         frames=[MOVING], downloads=['preview.png', 'spin.anim', 'spin.anim.sum'],
         frames_shown='3 Bilder, flip: jedes Bild ganz im Anzeigespeicher; 3 Seiten zu 64 Bytes'),
    # Chosen as TOP, LEFT: the page takes them in the order of their names.
    Case('anim, two pictures dropped', None, {'anim-panel': '16x6', 'anim-mode': 'stream', 'anim-delay': '40'},
         ['anim', '--panel', '16x6', '--mode', 'stream', '--delay', '40', '-o', 'anim.c', LEFT, TOP], tab='anim',
         frames=[TOP, LEFT], drop=True, preview_size=(16, 6),
         frames_shown='2 Bilder, stream: nur die Änderungen; 2 Seiten zu 12 Bytes'),
    Case('anim, frames larger than the panel', None, {'anim-panel': '16x8'},
         ['anim', '--panel', '16x8', '-o', 'anim.c', MOVING], tab='anim', frames=[MOVING]),
]


# The pictures on screens of two widths: (window width, side of the square
# picture, zoom, the panel stacked above the original, the width in pixels
# the panel is shown at, or None where zoom times side does not fit and the
# picture is scaled down to the column). The options column is 17rem (272
# px) beside the result from 801 px up.
LAYOUTS = [
    (400, 256, '2', True, None),  # 512 px on a phone
    (400, 40, '8', True, 320),  # 320 px fits the 368 px column
    (1280, 256, '2', False, None),  # two of 512 px do not fit beside the options
    (1280, 64, '2', False, 128),
]

# Words the page must spell with umlauts, and what it must not call the panel.
TRANSLITERATED = ['fuer', 'waehlen', 'weiss', 'naechste', 'groesse', 'auffuellen', 'menue', 'kantenglaettung',
                  'verlaesst', 'laeuft', 'gekuerzt', 'ueber', 'display']
SPELLED = ['für', 'wählen', 'weiß', 'nächste', 'Größe', 'auffüllen', 'Menü', 'Kantenglättung', 'verlässt']


def make_fixtures(folder):
    """The pictures the cases need beyond tests/data."""
    scene = web_support.scene_pixel
    web_support.write_bmp(os.path.join(folder, 'scene-1022x40.bmp'), 1022, 40, scene(1022, 40))
    web_support.write_bmp(os.path.join(folder, TIMED_PICTURE), 1024, 768, scene(1024, 768))
    web_support.write_png_rgba(os.path.join(folder, 'alpha.png'), 6, 4,
                               lambda x, y: (200, 40 * y, 30 * x, 255 * x // 5))
    with open(os.path.join(DATA, 'editor.bmp'), 'rb') as good:
        whole = good.read()
    shutil.copy(os.path.join(DATA, 'editor.bmp'), os.path.join(folder, 'my logo.bmp'))
    with open(os.path.join(folder, 'cut.bmp'), 'wb') as out:
        out.write(whole[:len(whole) - 40])
    with open(os.path.join(folder, 'wide.bmp'), 'wb') as out:
        out.write(struct.pack('<2sIHHIIiiHHIIiiII', b'BM', 54, 0, 0, 54, 40, 70000, 1, 1, 24, 0, 0, 2835, 2835, 0, 0))
    with open(os.path.join(folder, 'note.bmp'), 'wb') as out:
        out.write(b'no picture here\n')
    # A small BDF font (scripts/make_font_fixtures.py): the characters 32, 65, 196.
    shutil.copy(os.path.join(ROOT, 'fuzz', 'corpus', 'bdf', 'squares.bdf'), os.path.join(folder, 'ter-u16n.bdf'))
    web_support.write_bmp(os.path.join(folder, LEFT), 8, 4, lambda x, y: (0, 0, 0) if x < 4 else (255, 255, 255))
    web_support.write_bmp(os.path.join(folder, TOP), 8, 4, lambda x, y: (0, 0, 0) if y < 2 else (255, 255, 255))
    web_support.write_bmp(os.path.join(folder, GRAYS), 8, 4, lambda x, y: (100,) * 3 if x < 4 else (200,) * 3)
    web_support.write_png_rgba(os.path.join(folder, BOTTOM), 16, 6,
                               lambda x, y: (0, 0, 0, 255) if y == 5 else (255, 255, 255, 255))
    for side in sorted({side for _, side, _, _, _ in LAYOUTS}):
        web_support.write_bmp(os.path.join(folder, 'square-%d.bmp' % side), side, side, scene(side, side))


def fixture_path(fixtures, name):
    made = os.path.join(fixtures, name)
    return made if os.path.exists(made) else os.path.join(DATA, name)


def run_native(s1dpack, case, fixtures):
    """s1dpack in a fresh folder holding the fixture: (status, stderr, {file: bytes})."""
    folder = tempfile.mkdtemp(prefix='s1dconv-web-native-')
    try:
        args = list(case.args)
        inputs = ([case.fixture] if case.fixture else []) + case.layers + case.frames
        for name in inputs:
            shutil.copy(fixture_path(fixtures, name), os.path.join(folder, name))
        # The preview the command line shown on the page writes, and the
        # page offers too.
        if case.tab == 'image':
            args = ['image'] + args + ['--preview', PREVIEW, case.fixture]
        elif case.tab in ('screen', 'anim'):
            args += ['--preview', PREVIEW]
        done = subprocess.run([s1dpack] + args, cwd=folder, capture_output=True, check=False)
        files = {}
        for name in sorted(os.listdir(folder)):
            if name not in inputs:
                with open(os.path.join(folder, name), 'rb') as made:
                    files[name] = made.read()
        return done.returncode, done.stderr.decode(), files
    finally:
        shutil.rmtree(folder)


READ_DOWNLOADS = """
const done = arguments[arguments.length - 1];
const links = [...document.querySelectorAll('#' + arguments[0] + ' a')];
Promise.all(links.map(async (link) => {
  const blob = await (await fetch(link.href)).blob();
  const url = await new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.readAsDataURL(blob);
  });
  return [link.dataset.file, url.slice(url.indexOf(',') + 1)];
})).then(done);
"""


# Outputs that the page shows as a hex dump, not as text.
BINARY = ('.bin', '.png', '.vram', '.init', '.on', '.anim')
# The file the page's command line names for the panel's preview.
PREVIEW = 'preview.png'
# What the page's folder holds: the page alone, nothing of the build.
PAGE_FILES = ['app.js', 'favicon.svg', 'index.html', 'panel.js', 's1dpack_web.js', 's1dpack_web.wasm', 'style.css',
              'worker.js']

DROP_FILES = """
const files = new DataTransfer();
for (const [name, data] of arguments[1]) {
  files.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
}
document.getElementById(arguments[0]).dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true}));
"""

READ_PREVIEW = """
const canvas = document.getElementById(arguments[0]);
if (canvas instanceof HTMLImageElement) return [canvas.naturalWidth, canvas.naturalHeight, ''];
if (canvas.width === 0) return [0, 0, ''];
const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let reds = '';
for (let at = 0; at < rgba.length; at += 4) reds += String.fromCharCode(rgba[at]);
return [canvas.width, canvas.height, btoa(reds)];
"""


def panel_shades(files):
    """(width, height, the shade of each pixel) from s1dpack's image files,
    read by a second, plain decoder: two bits a pixel, the first in bits
    7..6, 00 shown white (255) and 11 black (0)."""
    header = next((data.decode() for name, data in files.items() if name.endswith('.h')), None)
    source = next(data.decode() for name, data in files.items() if not name.endswith('.h'))
    if header:
        width = int(re.search(r'_WIDTH (\d+)', header).group(1))
        height = int(re.search(r'_HEIGHT (\d+)', header).group(1))
        cells = [int(t, 16) for t in re.findall(r'0x([0-9a-f]{2})', source.split('S1DPACK_STORAGE = {')[1])]
    else:
        tokens = re.findall(r'0x[0-9a-f]+|\d+', source.split('{', 1)[1])
        height, width = int(tokens[0]), int(tokens[1])
        cells = [int(t, 16) for t in tokens[2:]]
    row_bytes = (width + 3) // 4
    shades = bytes(255 - 85 * (cells[y * row_bytes + x // 4] >> (6 - 2 * (x % 4)) & 3)
                   for y in range(height) for x in range(width))
    return width, height, shades


READ_MEMORY_MAP = """
const table = document.getElementById('screen-map');
if (table.hidden) return null;
const rows = [...document.querySelectorAll('#screen-map-layers tr')];
return [rows.map((row) => [...row.cells].map((cell) => cell.textContent)),
        document.getElementById('screen-map-total').textContent];
"""


def prefix_of(tab):
    """What the ids of a tab's elements begin with."""
    return {'image': '', 'font': 'font-', 'screen': 'screen-', 'anim': 'anim-'}[tab]


def drop_files(driver, target, paths_and_names):
    """Drops the files (path, name) on the element `target`, all at once."""
    dropped = []
    for path, name in paths_and_names:
        with open(path, 'rb') as file:
            dropped.append([name, base64.b64encode(file.read()).decode()])
    driver.execute_script(DROP_FILES, target, dropped)


def drop_file(driver, target, path, name):
    drop_files(driver, target, [(path, name)])


# The animated preview the page shows: the bytes its image plays.
READ_ANIMATION = """
const done = arguments[arguments.length - 1];
const image = document.getElementById('anim-preview');
if (!image.src) { done(''); return; }
fetch(image.src).then((answer) => answer.blob()).then((blob) => {
  const reader = new FileReader();
  reader.onload = () => done(reader.result.slice(reader.result.indexOf(',') + 1));
  reader.readAsDataURL(blob);
});
"""


def run_page(driver, url, case, fixtures):
    """The same conversion on the page: (error text, {file: bytes}, {file:
    shown text}, (preview width, height, red of each pixel), the name
    field's placeholder, the screen's memory map as READ_MEMORY_MAP reads
    it)."""
    driver.get(url)
    prefix = prefix_of(case.tab)
    if case.tab != 'image':
        driver.find_element('id', 'tab-' + case.tab).click()
    for element_id, value in case.settings.items():
        web_support.set_control(driver, element_id, value)
    if case.drop and case.fixture:
        drop_file(driver, case.tab, fixture_path(fixtures, case.fixture), case.fixture)
    elif case.fixture:
        driver.find_element('id', prefix + 'input-file').send_keys(fixture_path(fixtures, case.fixture))
    for number, layer in enumerate(case.layers, 1):
        if case.drop:
            drop_file(driver, 'screen-layer%d-drop' % number, fixture_path(fixtures, layer), layer)
        else:
            driver.find_element('id', 'screen-layer%d-file' % number).send_keys(fixture_path(fixtures, layer))
    if case.frames and case.drop:
        drop_files(driver, 'anim', [(fixture_path(fixtures, frame), frame) for frame in case.frames])
    elif case.frames:
        driver.find_element('id', 'anim-input-file').send_keys(
            '\n'.join(fixture_path(fixtures, frame) for frame in case.frames))
    if case.then:
        WebDriverWait(driver, 30, poll_frequency=0.005).until(lambda d: d.execute_script(
            'return document.getElementById(arguments[0]).dataset.state === "busy";', case.tab))
    web_support.set_controls(driver, case.then)
    web_support.wait_until_shown(driver, case.tab)
    if case.later:
        web_support.set_controls(driver, case.later, events=('change',))
        web_support.wait_until_shown(driver, case.tab)
    if case.tab == 'anim':
        # The animated preview is shown once the browser has read it.
        WebDriverWait(driver, 10).until(lambda d: d.execute_script(
            'const image = document.getElementById("anim-preview");'
            'return !image.src || (image.complete && image.naturalWidth > 0);'))
    error = driver.execute_script('const e = document.getElementById(arguments[0]);'
                                  'return e.hidden ? "" : e.textContent;', prefix + 'error')
    downloads = driver.execute_async_script(READ_DOWNLOADS, prefix + 'download')
    files = {name: base64.b64decode(data) for name, data in downloads}
    shown = {}
    for name in files:
        web_support.set_control(driver, prefix + 'output-file', name)
        shown[name] = driver.find_element('id', prefix + 'output').get_property('value')
    width, height, reds = driver.execute_script(READ_PREVIEW, prefix + 'preview')
    placeholder = driver.find_element('id', prefix + 'name').get_property('placeholder')
    memory_map = driver.execute_script(READ_MEMORY_MAP) if case.tab == 'screen' else None
    return error, files, shown, (width, height, base64.b64decode(reds)), placeholder, memory_map


def panel_of_rows(rows):
    """(width, height, the shade of each pixel) of a panel drawn as rows of '#' and '.'."""
    return len(rows[0]), len(rows), bytes(0 if pixel == '#' else 255 for row in rows for pixel in row)


def screen_faults(case, error, files, preview, memory_map, frame_rate=None):
    """What the screen tab shows wrong against the values worked out by hand."""
    faults = []
    if case.message is not None and error.split('\n')[0] != case.message:
        faults.append('refusal shown %r, not %r' % (error, case.message))
    if case.message is not None and memory_map is not None:
        faults.append('a memory map shown for a screen that does not fit')
    if case.frame_rate is not None and frame_rate != case.frame_rate:
        faults.append('frame rate shown %r, not %r' % (frame_rate, case.frame_rate))
    if case.downloads is not None and sorted(files) != sorted(case.downloads):
        faults.append('offers %s, not %s' % (sorted(files), sorted(case.downloads)))
    if case.panel is not None and preview != panel_of_rows(case.panel):
        faults.append('preview %d x %d does not show the layers composed' % preview[:2])
    if case.memory_map is not None and memory_map != list(case.memory_map):
        faults.append('memory map %s, not %s' % (memory_map, list(case.memory_map)))
    return faults


def anim_faults(driver, case, preview, native):
    """What the animation tab shows wrong: the frames and pages it tells
    and the preview it plays, against the values worked out by hand and
    s1dpack's own preview (`native`, None where s1dpack refused)."""
    faults = []
    told = driver.execute_script('const e = document.getElementById("anim-frames-shown");'
                                 'return e.hidden ? null : e.textContent;')
    if case.frames_shown is not None and told != case.frames_shown:
        faults.append('tells %r of the frames, not %r' % (told, case.frames_shown))
    if native is None and told is not None:
        faults.append('tells %r of frames s1dpack refused' % told)
    if case.preview_size is not None and tuple(preview[:2]) != case.preview_size:
        faults.append('preview %d x %d, not %d x %d' % (preview[:2] + case.preview_size))
    played = base64.b64decode(driver.execute_async_script(READ_ANIMATION))
    if native is not None and played != native.get(PREVIEW):
        faults.append('the preview played is not s1dpack\'s animated PNG')
    # An animated PNG: its acTL chunk before the first image data.
    if native is not None and b'acTL' not in played.split(b'IDAT')[0]:
        faults.append('the preview played is no animated PNG')
    if native is None and played:
        faults.append('plays a preview of frames s1dpack refused')
    return faults


def check_case(driver, url, s1dpack, case, fixtures):
    """The differences between the page and s1dpack, as lines of text."""
    status, stderr, native = run_native(s1dpack, case, fixtures)
    try:
        error, files, shown, preview, placeholder, memory_map = run_page(driver, url, case, fixtures)
    except TimeoutException:
        return ['the page shows no result for its last change']
    frame_rate = driver.find_element('id', 'screen-frame-rate-shown').text if case.tab == 'screen' else None
    faults = screen_faults(case, error, files, preview, memory_map, frame_rate)
    if case.tab == 'anim':
        faults += anim_faults(driver, case, preview, native if status == 0 else None)
    if case.unpacked is not None:
        prefix = prefix_of(case.tab)
        sizes = driver.find_element('id', prefix + 'sizes').text
        stream = len(next(data for name, data in native.items()
                          if not name.endswith(('.h', '.init', '.on', '.png')))) if native else 0
        if case.args[case.args.index('-f') + 1] == 'c':
            # A screen's layers are each compressed on their own.
            header = next(data.decode() for name, data in native.items() if name.endswith('.h'))
            stream = sum(int(size) for size in re.findall(r'_COMPRESSED_BYTES (\d+)', header))
        expected = '%d Bytes komprimiert, %d Bytes entpackt' % (stream, case.unpacked)
        if sizes != expected:
            faults.append('sizes shown %r, not %r' % (sizes, expected))
    if case.placeholder is not None and placeholder != case.placeholder:
        faults.append('the name field suggests %r, s1dpack names it %r' % (placeholder, case.placeholder))
    if status != 0:
        if error != stderr.rstrip():
            faults.append('error shown %r, s1dpack says %r' % (error, stderr))
        if files:
            faults.append('offers %s for a failed conversion' % sorted(files))
        if not error:
            faults.append('no message in the error element')
        return faults
    # A note of s1dpack's (exit 0) is shown as it prints it; otherwise nothing.
    if error != stderr.rstrip():
        faults.append('message shown %r, s1dpack says %r' % (error, stderr))
    if sorted(files) != sorted(native):
        faults.append('files %s, s1dpack writes %s' % (sorted(files), sorted(native)))
    for name, data in native.items():
        if files.get(name) != data:
            faults.append('%s: download differs from s1dpack\'s file' % name)
        if not name.endswith(BINARY) and shown.get(name) != data.decode():
            faults.append('%s: shown text differs from s1dpack\'s file' % name)
    # The second decoder reads the text of the default layout only.
    readable = (not any(name.endswith(BINARY) for name in native) and '--no-invert' not in case.args
                and '--layout' not in case.args and '--compress' not in case.args and '--bpp' not in case.args)
    if case.tab == 'image' and native and readable and preview != panel_shades(native):
        faults.append('preview %d x %d does not show the levels of s1dpack\'s file' % preview[:2])
    # A font's glyph sheet is drawn as soon as the font is loaded, a cell typed or not:
    # 16 cells a row, 1 pixel apart.
    if case.tab == 'font' and native and (preview[0] == 0 or (preview[0] + 1) % 16 != 0):
        faults.append('no glyph sheet for the font (preview %d x %d)' % preview[:2])
    return faults


READ_LAYOUT = """
const box = (id) => {
  const r = document.getElementById(id).getBoundingClientRect();
  return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height};
};
const canvas = document.getElementById('preview');
return {
  view: document.documentElement.clientWidth, scrolled: document.documentElement.scrollWidth,
  original: box('original'), preview: box('preview'), canvas: [canvas.width, canvas.height],
  rendering: ['original', 'preview'].map((id) => getComputedStyle(document.getElementById(id)).imageRendering),
};
"""


def layout_faults(layout, side, zoom, stacked, shown_width):
    """What is wrong with the pictures as READ_LAYOUT measured them."""
    faults = []
    if layout['scrolled'] > layout['view']:
        faults.append('the page is %d px wide on a %d px screen' % (layout['scrolled'], layout['view']))
    original, preview = layout['original'], layout['preview']
    for name, box in (('original', original), ('panel', preview)):
        if box['width'] == 0 or box['left'] < 0 or box['right'] > layout['view'] + 0.5:
            faults.append('%s at x %.0f..%.0f, the screen is %d px' % (name, box['left'], box['right'], layout['view']))
        # Square pictures stay square, however they are scaled.
        if abs(box['width'] - box['height']) > 1:
            faults.append('%s shown %.0f x %.0f' % (name, box['width'], box['height']))
    if layout['canvas'] != [side, side]:
        faults.append('panel canvas %s' % layout['canvas'])
    if stacked and preview['bottom'] > original['top']:
        faults.append('the panel is not above the original')
    if not stacked and (abs(preview['top'] - original['top']) > 1 or preview['left'] < original['right']):
        faults.append('the panel is not beside the original')
    if shown_width is not None and abs(preview['width'] - shown_width) > 0.5:
        faults.append('panel %.0f px wide, at %sx it is %d' % (preview['width'], zoom, shown_width))
    if shown_width is None and preview['width'] >= side * int(zoom):
        faults.append('panel %.0f px wide, not scaled down' % preview['width'])
    # Either keeps each pixel a square of one shade (nearest neighbour).
    if not set(layout['rendering']) <= {'pixelated', 'crisp-edges'}:
        faults.append('enlarged as %s, not as squares' % layout['rendering'])
    return faults


def check_layout(driver, url, fixtures, width, side, zoom, stacked, shown_width):
    """The pictures on a screen `width` pixels wide: their faults, as lines of text."""
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': width, 'height': 900, 'deviceScaleFactor': 1, 'mobile': False})
    try:
        driver.get(url)
        web_support.set_control(driver, 'zoom', zoom)
        driver.find_element('id', 'input-file').send_keys(fixture_path(fixtures, 'square-%d.bmp' % side))
        web_support.wait_until_shown(driver, 'image')
        # The original is zoomed once the browser has read it.
        WebDriverWait(driver, 10).until(lambda d: d.execute_script(
            'return document.getElementById("original").style.width !== "";'))
        layout = driver.execute_script(READ_LAYOUT)
    finally:
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
    return layout_faults(layout, side, zoom, stacked, shown_width)


def check_texts(driver, url, web):
    """The page's own words, on the page and in app.js's messages."""
    driver.get(url)
    shown = driver.execute_script('return document.title + " " + document.body.textContent;')
    with open(os.path.join(web, 'app.js'), encoding='utf-8') as script:
        messages = ' '.join(re.findall(r"'([^'\\n]*)'", script.read()))
    faults = []
    for where, text in (('page', shown), ('app.js', messages)):
        for word in TRANSLITERATED:
            if re.search(r'\b%s\b' % word, text, re.IGNORECASE):
                faults.append('%s says %r' % (where, word))
    faults += ['page lacks %r' % word for word in SPELLED if word not in shown]
    return faults


def icon_faults(driver, url):
    """What is wrong with the page's icon: none named, or not served."""
    driver.get(url)
    icon = driver.execute_script('const link = document.querySelector("link[rel~=icon]");'
                                 'return link ? link.href : null;')
    if not icon:
        return ['no icon: the browser asks for /favicon.ico, which is not there']
    try:
        with urllib.request.urlopen(icon) as answer:
            served = answer.read()
    except urllib.error.URLError as error:
        return ['icon %s not served: %s' % (icon, error)]
    return [] if served else ['icon %s is empty' % icon]


def measure_preview(driver, url, fixtures):
    """Milliseconds from each level change to the redrawn preview, as the page measures them."""
    driver.get(url)
    for element_id, value in TIMED_SETTINGS.items():
        web_support.set_control(driver, element_id, value)
    driver.find_element('id', 'input-file').send_keys(fixture_path(fixtures, TIMED_PICTURE))
    web_support.wait_until_shown(driver, 'image')
    times = []
    for levels in TIMED_LEVELS:
        web_support.set_control(driver, 'levels', levels)
        times.append(web_support.wait_until_shown(driver, 'image'))
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--web', default=os.path.join(ROOT, 'build', 'wasm', 'page'),
                        help='the built page (default: build/wasm/page)')
    parser.add_argument('--s1dpack', default=os.path.join(ROOT, 'build', 'debug', 's1dpack'),
                        help='the native s1dpack to compare with (default: build/debug/s1dpack)')
    options = parser.parse_args()
    for needed in (os.path.join(options.web, 'index.html'), os.path.join(options.web, 's1dpack_web.wasm'),
                   options.s1dpack):
        if not os.path.exists(needed):
            sys.exit('web_test: missing %s (build the wasm and debug presets first)' % needed)

    served = sorted(os.listdir(options.web))
    if served != PAGE_FILES:
        sys.exit('web_test: %s holds %s, not the page alone: %s' % (options.web, served, PAGE_FILES))
    fixtures = tempfile.mkdtemp(prefix='s1dconv-web-fixtures-')
    server, url = web_support.serve(options.web)
    driver = web_support.start_chromium()
    failed = 0
    try:
        make_fixtures(fixtures)
        for case in CASES:
            faults = check_case(driver, url, os.path.abspath(options.s1dpack), case, fixtures)
            print('%-5s %s' % ('ok' if not faults else 'FAIL', case.name))
            for fault in faults:
                print('      ' + fault)
            failed += bool(faults)
        checks = [('%d px, %d px picture at %sx' % layout[:3], lambda layout=layout: check_layout(
            driver, url, fixtures, *layout)) for layout in LAYOUTS]
        checks.append(('German with umlauts', lambda: check_texts(driver, url, options.web)))
        # Last: every file the pages so far asked for was there, and the
        # page's icon is (headless Chromium may not ask for it).
        checks.append(('nothing missing, an icon', lambda: icon_faults(driver, url) + [
            'asked for: %s' % refused for refused in server.refused]))
        for name, check in checks:
            faults = check()
            print('%-5s %s' % ('ok' if not faults else 'FAIL', name))
            for fault in faults:
                print('      ' + fault)
            failed += bool(faults)
        times = measure_preview(driver, url, fixtures)
        print('1024 x 768, %s: preview redrawn %d ms (median of %d; %s) after a change of the levels'
              % (TIMED_SETTINGS or 'no other options', statistics.median(times), len(times),
                 ', '.join(map(str, times))))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(fixtures)
    total = len(CASES) + len(checks)
    print('%d of %d cases failed' % (failed, total) if failed else 'all %d cases passed' % total)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
