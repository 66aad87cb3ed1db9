#!/usr/bin/python3
"""Remakes docs/web.png and docs/web-screen.png, the README's pictures of the
page and of its screen tab: builds nothing, serves the built page
(build/wasm/page) to headless Chromium, loads pictures it draws itself and
saves a screenshot of each tab.

Usage: scripts/web_screenshot.py [--web build/wasm/page] [--out docs/web.png]
                                 [--screen-out docs/web-screen.png]"""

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
# The screen: the scene dithered to one bit a pixel, and over it by XOR a
# second layer of a black box around the sun, which shows it inverted.
SCREEN_SIZE = (240, 128)
SCREEN_SETTINGS = {'screen-panel': '240x128', 'screen-overlay': 'xor', 'screen-dither': 'floyd-steinberg',
                   'screen-zoom': '2'}


def box_pixel(x, y):
    return (0, 0, 0) if 136 <= x < 212 and 8 <= y < 72 else (255, 255, 255)


def shoot_screen_tab(driver, url, folder, out):
    width, height = SCREEN_SIZE
    scene = os.path.join(folder, 'scene.bmp')
    box = os.path.join(folder, 'box.bmp')
    web_support.write_bmp(scene, width, height, web_support.scene_pixel(width, height))
    web_support.write_bmp(box, width, height, box_pixel)
    driver.get(url)
    driver.find_element('id', 'tab-screen').click()
    for element_id, value in SCREEN_SETTINGS.items():
        web_support.set_control(driver, element_id, value)
    driver.find_element('id', 'screen-layer1-file').send_keys(scene)
    driver.find_element('id', 'screen-layer2-file').send_keys(box)
    web_support.wait_until_shown(driver, 'screen')
    driver.save_screenshot(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--web', default=os.path.join(ROOT, 'build', 'wasm', 'page'))
    parser.add_argument('--out', default=os.path.join(ROOT, 'docs', 'web.png'))
    parser.add_argument('--screen-out', default=os.path.join(ROOT, 'docs', 'web-screen.png'))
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
        shoot_screen_tab(driver, url, folder, options.screen_out)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(folder)
    print('wrote %s and %s' % (options.out, options.screen_out))


if __name__ == '__main__':
    main()
