#!/usr/bin/python3
"""Remakes docs/web.png, the README's picture of the page: builds nothing,
serves the built page (build/wasm/web) to headless Chromium, loads a picture
it draws itself and saves a screenshot.

Usage: scripts/web_screenshot.py [--web build/wasm/web] [--out docs/web.png]"""

import argparse
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests'))
import web_support  # noqa: E402

# Small enough that picture and preview fit side by side at 2x.
PICTURE = ('landscape.bmp', 200, 120)
SETTINGS = {'levels': '4', 'format': 'c', 'zoom': '2'}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--web', default=os.path.join(ROOT, 'build', 'wasm', 'web'))
    parser.add_argument('--out', default=os.path.join(ROOT, 'docs', 'web.png'))
    options = parser.parse_args()
    if not os.path.exists(os.path.join(options.web, 's1dpack_web.wasm')):
        sys.exit('web_screenshot: build the page first: cmake --preset wasm && cmake --build --preset wasm')

    folder = tempfile.mkdtemp(prefix='s1dconv-screenshot-')
    server, url = web_support.serve(options.web)
    driver = web_support.start_chromium(1280, 900)
    try:
        name, width, height = PICTURE
        picture = os.path.join(folder, name)
        web_support.write_bmp(picture, width, height, web_support.scene_pixel(width, height))
        driver.get(url)
        for element_id, value in SETTINGS.items():
            web_support.set_control(driver, element_id, value)
        driver.find_element('id', 'input-file').send_keys(picture)
        web_support.wait_until_shown(driver, 'image')
        os.makedirs(os.path.dirname(os.path.abspath(options.out)), exist_ok=True)
        driver.save_screenshot(options.out)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(folder)
    print('wrote ' + options.out)


if __name__ == '__main__':
    main()
