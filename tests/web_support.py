"""Driving the page in headless Chromium: the local web server, the browser,
waiting for a result, and the pictures the browser test and the screenshot
script make for themselves. Selenium is imported where the browser is
driven, so that the pictures serve tests without a browser too."""

import atexit
import functools
import math
import http.server
import os
import shutil
import struct
import tempfile
import threading
import zlib

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves without a word; the paths of the requests it answers with an
    error are kept in the server's `refused`."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.svg': 'image/svg+xml'}

    def log_message(self, *args):
        pass

    def send_error(self, code, *args, **kwargs):
        self.server.refused.append('%d %s' % (code, self.path))
        super().send_error(code, *args, **kwargs)


def serve(folder):
    """Serves `folder` on 127.0.0.1 at a free port; returns the server and its URL."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    server.refused = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


def start_chromium(width=1400, height=1000):
    """Headless Chromium with a fresh profile; the caller quits it."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix='s1dconv-chromium-')
    atexit.register(shutil.rmtree, profile, True)
    for flag in ('--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 '--window-size=%d,%d' % (width, height)):
        options.add_argument(flag)
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to start for root.
        options.add_argument('--no-sandbox')
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def wait_until_shown(driver, section, timeout=30):
    """Waits until the tab `section` ('image' or 'font') shows the result of
    its latest request; returns the tab's data-ms."""
    from selenium.webdriver.support.ui import WebDriverWait
    script = ('const s = document.getElementById(arguments[0]).dataset;'
              'return s.requested !== undefined && s.shown === s.requested && s.state !== "busy";')
    WebDriverWait(driver, timeout, poll_frequency=0.02).until(lambda d: d.execute_script(script, section))
    return int(driver.execute_script('return document.getElementById(arguments[0]).dataset.ms;', section))


def set_controls(driver, changes, events=('input', 'change')):
    """Sets selects, text fields and checkboxes (True/False) as a user would,
    one after the other: [(element id, value), ...], all in one go, so that
    the page sees them faster than it converts; each change is told by
    `events` (a user's choice fires both, many scripts only `change`)."""
    driver.execute_script("""
        for (const [id, value] of arguments[0]) {
            const control = document.getElementById(id);
            if (control.type === 'checkbox') control.checked = value;
            else control.value = value;
            for (const kind of arguments[1]) control.dispatchEvent(new Event(kind, {bubbles: true}));
        }
    """, [list(change) for change in changes], list(events))


def set_control(driver, element_id, value):
    """Sets one control as a user would."""
    set_controls(driver, [(element_id, value)])


# --- pictures -------------------------------------------------------------------------


def write_bmp(path, width, height, pixel):
    """A 24-bit uncompressed BMP; pixel(x, y) gives (r, g, b), y = 0 the top row."""
    row_size = (width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in reversed(range(height)):  # rows stored bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows += row + bytes(row_size - len(row))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(rows), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + rows)


def write_png_rgba(path, width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter: none
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    head = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', zlib.compress(bytes(raw)))
                  + chunk(b'IEND', b''))


def scene_pixel(width, height):
    """A picture with smooth gradients, hard edges and fine detail, so every
    option shows: a sky from dark to light, a sun, hills and a striped
    ground."""
    def pixel(x, y):
        u, v = x / width, y / height
        sun = (u - 0.72) ** 2 + ((v - 0.3) * height / width) ** 2 < 0.012
        hill = v > 0.6 + 0.08 * math.sin(u * 9)
        if sun:
            return (250, 230, 120)
        if v > 0.85:
            return (200, 170, 90) if (x // 6 + y // 6) % 2 else (60, 45, 20)
        if hill:
            shade = int(80 + 150 * u)
            return (30, shade, 40)
        sky = 30 + 225 * v
        return (int(sky * 0.7), int(sky * 0.9) + 10, min(255, int(sky) + 30))
    return pixel
