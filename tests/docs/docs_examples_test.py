#!/usr/bin/env python3
"""Every example of s1dpack that the README, its guides (docs/*.md), the npm
package's README and the help texts show runs as shown: each command line
of a fenced sh block that starts with s1dpack (or build/menu/s1dpack, or npx
s1dpack, run here with the native program), and each example line of
`s1dpack --help` and of every command's --help, is run in a folder of its
own, exit status 0 and nothing on standard error but notes. The files a
command reads are made first when the folder lacks them: pictures drawn
here, a BDF font written here, C pairs, bin files, font texts and bus logs
made by s1dpack itself, the system's DejaVu Sans for a TrueType font.

An example not meant to run carries "# (not run)" on its line.

Also: the README's list of what scripts/run.sh and scripts/test.sh install
names every Debian package the scripts ask for; the guide of the page and
npm (docs/web.md): its npm install takes the tarball its npm pack makes, its
web server serves the page's folder to this machine alone; and the tables of
the CMake functions in the guide of the CMake package (docs/cmake.md) name
every keyword they take.

    docs_examples_test.py --root SOURCE_DIR --s1dpack PATH --scratch DIR
"""

import argparse
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import zlib

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The source tree (--root), for the fixtures' GIF encoder.
ROOT = "."
NOT_RUN = "# (not run)"
# The options whose value is a file s1dpack writes, not one it reads.
OUTPUT_OPTIONS = {"-o", "--output", "--preview"}
# Options that take a value (so that the value is not taken for an input).
VALUE_OPTIONS = {
    "-l", "--levels", "-f", "--format", "-n", "--name", "--bpp", "--stride", "--layout", "--background",
    "--crop", "--resize", "--fit", "--rotate", "--flip", "--gamma", "--dither", "--preview-scale",
    "--compress", "--chars", "--missing", "--cell", "--size", "--cgram", "--first-code", "--width",
    "--height", "--panel", "--overlay", "--vram", "--tcr", "--text-size", "--clock", "--clock-div",
    "--frame-rate", "--pins", "--bus", "--log-out", "--virtual", "--view", "--mode", "--delay", "--frames",
} | OUTPUT_OPTIONS
# Options whose value is a file s1dpack reads.
INPUT_OPTIONS = {"--layer1", "--layer2", "--layer3", "--text1", "--text-font", "--bdf", "--ttf", "--commands",
                 "--capture"}


# --- the examples -----------------------------------------------------------

def fenced_command_lines(path):
    """(line number, command line) of each s1dpack command in a fenced sh
    block of the Markdown file at `path`, continuation lines joined. The
    folders a `mkdir -p` line of the block makes before it come first, as
    `mkdir -p DIR... &&`."""
    found = []
    in_shell = False
    pending = None
    made = []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            stripped = line.strip()
            if stripped.startswith("```"):
                in_shell = not in_shell and stripped[3:].strip() in ("sh", "bash", "shell")
                pending = None
                made = []
                continue
            if not in_shell:
                continue
            if pending is not None:
                pending[1] += " " + stripped.rstrip("\\").strip()
                if not stripped.endswith("\\"):
                    found.append(tuple(pending))
                    pending = None
                continue
            if re.match(r"^mkdir\s+-p\s", stripped):
                made += shlex.split(stripped)[2:]
                continue
            # npx runs the npm package's s1dpack, the same program.
            command = re.sub(r"^(\$\s+)?(npx\s+)?", "", stripped)
            if made:
                command = "mkdir -p %s && %s" % (" ".join(made), command)
            if not re.match(r"^(mkdir -p .*? && )?(build/menu/)?s1dpack\s", command):
                continue
            if stripped.endswith("\\"):
                pending = [number, command.rstrip("\\").strip()]
            else:
                found.append((number, command))
    return found


def help_example_lines(s1dpack):
    """(where, command line) of each example line of the help texts."""
    found = []
    for args in ([], ["image"], ["font"], ["decode"], ["screen"], ["anim"]):
        out = subprocess.run([s1dpack, *args, "--help"], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            if line.startswith("  s1dpack "):
                # The description follows after a gap of two spaces or more.
                found.append((" ".join(["s1dpack", *args, "--help"]), re.split(r"\s{2,}", line.strip())[0]))
    return found


def words_of(command):
    """The words of a command line, without its comment, and the file of a
    `< FILE` redirection, if any."""
    if NOT_RUN in command:
        return None, None
    words = shlex.split(command, comments=True)
    stdin = None
    if "<" in words:
        at = words.index("<")
        stdin = words[at + 1]
        del words[at:at + 2]
    return words, stdin


# --- the inputs -------------------------------------------------------------

def gradient(width, height):
    return [[(x * 255 // max(width - 1, 1), y * 255 // max(height - 1, 1), (x + y) * 255 // max(width + height - 2, 1))
             for x in range(width)] for y in range(height)]


def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    pixels = b"".join(bytes(v for r, g, b in row for v in (b, g, r)).ljust(stride, b"\0") for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_bdf(path):
    """An 8 x 16 BDF font of U+0020..U+007E and U+00A0..U+00FF, each glyph a
    frame with the code point's bits inside."""
    points = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))
    lines = ["STARTFONT 2.1", "FONT -test-examples-medium-r-normal--16-160-75-75-c-80-iso10646-1",
             "SIZE 16 75 75", "FONTBOUNDINGBOX 8 16 0 -4", "CHARS %d" % len(points)]
    for point in points:
        rows = ["FF"] + ["%02X" % (0x81 | (((point >> (row % 8)) & 1) << 3)) for row in range(14)] + ["FF"]
        lines += ["STARTCHAR U+%04X" % point, "ENCODING %d" % point, "SWIDTH 500 0", "DWIDTH 8 0",
                  "BBX 8 16 0 -4", "BITMAP", *rows, "ENDCHAR"]
    with open(path, "w", encoding="ascii") as out:
        out.write("\n".join(lines + ["ENDFONT", ""]))


def panel_of(words):
    """The --panel of `words`, 320 x 240 without one."""
    return tuple(int(side) for side in option_value(words, "--panel", "320x240").split("x"))


def write_gif(path, width, height):
    """Three frames of a square moving over white, by the fixtures' own
    encoder (scripts/make_anim_fixtures.py)."""
    sys.path.insert(0, os.path.join(ROOT, "scripts"))
    import make_anim_fixtures
    frames = []
    for k in range(3):
        left = k * width // 4
        frames.append(([0 if left <= x < left + width // 4 and y < height // 2 else 1
                        for y in range(height) for x in range(width)], 10))
    with open(path, "wb") as out:
        out.write(make_anim_fixtures.gif(width, height, [(0, 0, 0), (255, 255, 255)], frames))


def option_value(words, option, default=None):
    for at, word in enumerate(words[:-1]):
        if word == option:
            return words[at + 1]
    return default


def make_input(s1dpack, folder, name, option, words):
    """Makes the file `name` that the command `words` reads (after
    `option`, or as an argument when None), in `folder`."""
    path = os.path.join(folder, name)
    if os.path.dirname(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
    extension = os.path.splitext(name)[1].lower()
    run = lambda *args: subprocess.run([s1dpack, *args], cwd=folder, check=True)
    if extension == ".gif":
        write_gif(path, *panel_of(words))
    elif extension == ".anim":
        gif = os.path.join(folder, "made-for-" + os.path.basename(name) + ".gif")
        write_gif(gif, 320, 240)
        run("anim", "--panel", "320x240", "-f", "bin", "-o", name, gif)
    elif extension == ".c" and "anim" in os.path.basename(name):
        gif = os.path.join(folder, "made-for-" + os.path.basename(name) + ".gif")
        write_gif(gif, 320, 240)
        run("anim", "--panel", "320x240", "-o", name, gif)
    elif extension in (".bmp", ".png"):
        width, height = 640, 480
        panel = option_value(words, "--panel")
        if words[1] in ("screen", "anim") and panel:
            width, height = (int(side) for side in panel.split("x"))
        (write_bmp if extension == ".bmp" else write_png)(path, gradient(width, height))
    elif extension == ".bdf":
        write_bdf(path)
    elif extension in (".ttf", ".otf"):
        shutil.copyfile(DEJAVU, path)
    elif option == "--text1":
        with open(path, "w", encoding="utf-8") as out:
            out.write("Menue\n> Start\n  Einstellungen\n")
    elif option == "--commands":
        bus_log(s1dpack, folder, path, option_value(words, "--panel", "320x240"))
    elif option == "--capture":
        capture(s1dpack, folder, path, option_value(words, "--pins"))
    elif extension == ".txt":
        run("font", "-o", name)
    elif extension == ".c":
        picture = os.path.join(folder, "made-for-" + os.path.basename(name) + ".png")
        if "screen" in os.path.basename(name):
            write_png(picture, gradient(320, 240))
            run("screen", "--panel", "320x240", "--layer1", picture, "-o", name)
        else:
            write_png(picture, gradient(64, 48))
            run("image", "-f", "c", "-o", name, picture)
    elif extension == ".bin":
        width = int(option_value(words, "--width", "64"))
        height = int(option_value(words, "--height", "48"))
        picture = os.path.join(folder, "made-for-" + os.path.basename(name) + ".png")
        write_png(picture, gradient(width, height))
        extra = ["--bpp", option_value(words, "--bpp")] if option_value(words, "--bpp") else []
        run("image", "-f", "bin", *extra, "-o", name, picture)
    else:
        raise RuntimeError("no way to make the input " + name)


def bus_log(s1dpack, folder, path, panel):
    """What a firmware's bus carries for a screen of s1dpack: its start-up
    list, the display memory written from address 0 (CSRW, MWRITE) and,
    where the screen has one, the list that turns the display on."""
    picture = os.path.join(folder, "made-for-bus-log.png")
    width, height = (int(side) for side in panel.split("x"))
    write_png(picture, gradient(width, height))
    subprocess.run([s1dpack, "screen", "--panel", panel, "--layer1", picture, "-f", "bin", "-o", "bus-log.vram"],
                   cwd=folder, check=True)
    lines = []

    def send_list(list_path):
        data = open(list_path, "rb").read()
        at = 0
        while at < len(data) and data[at] != 0:
            command, count = data[at], data[at + 1]
            lines.append("C %02X" % command)
            lines.extend("D %02X" % byte for byte in data[at + 2:at + 2 + count])
            at += 2 + count

    send_list(os.path.join(folder, "bus-log.init"))
    lines += ["C 46", "D 00", "D 00", "C 42"]  # CSRW 0, MWRITE
    lines.extend("D %02X" % byte for byte in open(os.path.join(folder, "bus-log.vram"), "rb").read())
    if os.path.exists(os.path.join(folder, "bus-log.on")):
        send_list(os.path.join(folder, "bus-log.on"))
    with open(path, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


def capture(s1dpack, folder, path, pins):
    """A logic analyser's capture of that bus log: a VCD of 1-bit wires at
    10 ns, RESET# low 1.1 ms and 3.4 ms of wait, then each write as the
    8080 bus makes it: A0 and the data set with CS# low, WR# low 700 ns
    after 300 ns, held 100 ns past its rise, 2 us a write (well inside the
    controller's rules at 10 MHz). A .sr is sigrok-cli's conversion of it."""
    log = os.path.join(folder, "made-for-capture.log")
    bus_log(s1dpack, folder, log, "320x240")
    names = {pin: pin for pin in ["D%d" % bit for bit in range(8)] + ["A0", "WR", "CS", "RD", "RES"]}
    for pair in (pins.split(",") if pins else []):
        pin, channel = pair.split("=")
        names[pin] = channel
    ids = {pin: chr(33 + index) for index, pin in enumerate(names)}
    out = ["$timescale 10 ns $end", "$scope module bus $end"]
    out += ["$var wire 1 %s %s $end" % (ids[pin], names[pin]) for pin in names]
    out += ["$upscope $end", "$enddefinitions $end", "#0"]
    out += ["1" + ids[pin] for pin in ("WR", "CS", "RD")] + ["0" + ids["RES"]]
    out += ["0" + ids[pin] for pin in names if pin.startswith("D") or pin == "A0"]
    out += ["#110000", "1" + ids["RES"]]
    at = 450000
    for line in open(log, encoding="ascii"):
        kind, value = line.split()
        byte = int(value, 16)
        out.append("#%d" % at)
        out += ["%d%s" % (byte >> bit & 1, ids["D%d" % bit]) for bit in range(8)]
        out += ["%d%s" % (kind == "C", ids["A0"]), "0" + ids["CS"]]
        out += ["#%d" % (at + 30), "0" + ids["WR"], "#%d" % (at + 100), "1" + ids["WR"]]
        out += ["#%d" % (at + 110), "1" + ids["CS"]]
        at += 200
    out.append("#%d" % at)
    vcd = path if path.endswith(".vcd") else path + ".vcd"
    with open(vcd, "w", encoding="ascii") as text:
        text.write("\n".join(out) + "\n")
    if vcd != path:
        if not shutil.which("sigrok-cli"):
            raise FileNotFoundError("sigrok-cli")
        subprocess.run(["sigrok-cli", "-I", "vcd", "-i", vcd, "-o", path], check=True, capture_output=True)


def inputs_of(words):
    """(name, option) of each file the command `words` reads: the value of
    an option that reads one, and every argument."""
    found = []
    at = 2
    after_dashes = False
    while at < len(words):
        word = words[at]
        if not after_dashes and word == "--":
            after_dashes = True
        elif not after_dashes and word in INPUT_OPTIONS:
            if at + 1 < len(words) and words[at + 1] != "builtin":
                found.append((words[at + 1], word))
            at += 1
        elif not after_dashes and word in VALUE_OPTIONS:
            at += 1
        elif after_dashes or not word.startswith("-") or word == "-":
            found.append((word, None))
        at += 1
    return found


# --- running ----------------------------------------------------------------

def run_example(s1dpack, folder, command):
    made = re.match(r"^mkdir -p (.*?) && ", command)
    if made:
        command = command[made.end():]
    words, stdin_name = words_of(command)
    if words is None:
        return None
    words[0] = s1dpack
    os.makedirs(folder)
    for name in shlex.split(made.group(1)) if made else []:
        os.makedirs(os.path.join(folder, name), exist_ok=True)
    for name, option in inputs_of(words):
        if name != "-" and not os.path.isabs(name) and not os.path.exists(os.path.join(folder, name)):
            try:
                make_input(s1dpack, folder, name, option, ["s1dpack", *words[1:]])
            except FileNotFoundError as missing:
                return "needs %s, which this machine lacks" % missing
        elif os.path.isabs(name) and not os.path.exists(name):
            return "needs %s, which this machine lacks" % name
    # An output folder named with a trailing '/' is the user's to make.
    for option in OUTPUT_OPTIONS:
        value = option_value(words, option)
        if value and value.endswith("/"):
            os.makedirs(os.path.join(folder, value), exist_ok=True)
    if stdin_name and not os.path.exists(os.path.join(folder, stdin_name)):
        make_input(s1dpack, folder, stdin_name, None, ["s1dpack", *words[1:]])
    stdin = open(os.path.join(folder, stdin_name), "rb") if stdin_name else subprocess.DEVNULL
    result = subprocess.run(words, cwd=folder, stdin=stdin, capture_output=True)
    errors = [line for line in result.stderr.decode("utf-8", "replace").splitlines() if ": Hinweis: " not in line]
    if result.returncode != 0 or errors:
        return "exit %d: %s" % (result.returncode, " | ".join(errors))
    return ""


def package_list_check(root):
    """The packages each script asks for that the README's paragraph on what
    they install does not name."""
    readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
    start = readme.index("Each first installs the Debian packages")
    paragraph = readme[start:readme.index("\n\n", start)]
    named = set(re.findall(r"`([^`]+)`", paragraph))
    missing = []
    for script in ("run.sh", "test.sh"):
        text = open(os.path.join(root, "scripts", script), encoding="utf-8").read().replace("\\\n", " ")
        for call in re.findall(r"^\s*need_debian_packages\s+(.*)$", text, re.M):
            for package in call.split()[1:]:
                if package not in named:
                    missing.append("%s: %s" % (script, package))
    return missing


# The guides that hold the npm and web server lines and the CMake tables.
WEB_GUIDE = os.path.join("docs", "web.md")
CMAKE_GUIDE = os.path.join("docs", "cmake.md")


def npm_paths_check(root):
    """What is wrong with the guide's npm commands: the install must name
    the tarball where the pack command puts it, in the repository (~/s1dconv)."""
    readme = open(os.path.join(root, WEB_GUIDE), encoding="utf-8").read()
    version = re.search(r"project\(s1dconv VERSION (\S+)",
                        open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read()).group(1)
    pack = re.search(r"^npm pack (\S+) --pack-destination (\S+)", readme, re.M)
    install = re.search(r"^npm install --offline (\S+)", readme, re.M)
    if not pack or not install:
        return [WEB_GUIDE + ": no npm pack ... --pack-destination or npm install --offline line"]
    problems = []
    if os.path.normpath(pack.group(1)) != os.path.join("build", "wasm", "npm"):
        problems.append("%s: npm pack packs %s, not the wasm build's build/wasm/npm" % (WEB_GUIDE, pack.group(1)))
    made = "~/s1dconv/%s/s1dpack-%s.tgz" % (pack.group(2).rstrip("/"), version)
    if install.group(1) != made:
        problems.append("%s: npm install takes %s, npm pack made %s" % (WEB_GUIDE, install.group(1), made))
    return problems


def web_server_check(root):
    """What is wrong with the guide's web server lines: each serves the
    page's folder of the wasm build, to this machine alone."""
    readme = open(os.path.join(root, WEB_GUIDE), encoding="utf-8").read()
    lines = re.findall(r"^.*python3 -m http\.server.*$", readme, re.M)
    if not lines:
        return [WEB_GUIDE + ": no python3 -m http.server line"]
    problems = []
    for line in lines:
        words = shlex.split(line, comments=True)
        if option_value(words, "--bind") != "127.0.0.1":
            problems.append("%s: %s: listens on every interface (no --bind 127.0.0.1)" % (WEB_GUIDE, line.strip()))
        if option_value(words, "--directory") != "build/wasm/page":
            problems.append("%s: %s: does not serve build/wasm/page, the page's folder" % (WEB_GUIDE, line.strip()))
    return problems


def cmake_keyword_check(root):
    """The keywords of the CMake package's functions that the guide's part
    on each function does not name: the picture options, the font's, the
    CGRAM font's and the screen's own."""
    config = open(os.path.join(root, "cmake", "s1dconvConfig.cmake"), encoding="utf-8").read()
    readme = open(os.path.join(root, CMAKE_GUIDE), encoding="utf-8").read()

    def words(pattern, text=config):
        found = re.search(pattern, text, re.S)
        return set(re.findall(r"\b[A-Z][A-Z0-9_]+\b", found.group(1))) if found else {"(not found: %s)" % pattern}

    def function_body(name):
        start = config.index("function(%s " % name)
        return config[start:config.index("endfunction()", start)]

    def readme_part(start, end):
        at = readme.find(start)
        until = readme.find(end, at + 1)
        return readme[at:until] if at >= 0 and until >= 0 else ""

    picture = words(r"set\(_S1DPACK_IMAGE_FLAGS([^)]*)\)") | words(r"set\(_S1DPACK_IMAGE_VALUES([^)]*)\)")
    font = (words(r"set\(_S1DPACK_FONT_FLAGS([^)]*)\)") | words(r"set\(_S1DPACK_FONT_VALUES([^)]*)\)")
            | words(r"set\(_S1DPACK_FONT_LISTS([^)]*)\)")) - {"NAME"}
    cgram = words(r"cmake_parse_arguments\(PARSE_ARGV 1 arg (.*?)\)\n", function_body("s1dpack_add_cgram_font"))
    screen_body = function_body("s1dpack_add_screen")
    screen = words(r"set\(flags([^)]*)\)", screen_body) | words(r"set\(values([^)]*)\)", screen_body)
    anim_body = function_body("s1dpack_add_anim")
    anim = (words(r"set\(flags([^)]*)\)", anim_body) | words(r"set\(values([^)]*)\)", anim_body)
            | words(r"set\(lists([^)]*)\)", anim_body))
    parts = [
        ("picture options", picture, readme_part("- The picture options", "- `s1dpack_add_font(")),
        ("s1dpack_add_font", font, readme_part("- `s1dpack_add_font(", "- `s1dpack_add_cgram_font(")),
        ("s1dpack_add_cgram_font", cgram - {"NAME"},
         readme_part("- `s1dpack_add_cgram_font(", "- `s1dpack_add_screen(")),
        # The picture options apply to every layer, as the guide says.
        ("s1dpack_add_screen", screen - picture, readme_part("- `s1dpack_add_screen(", "- `s1dpack_add_anim(")),
        ("s1dpack_add_anim", anim - picture, readme_part("- `s1dpack_add_anim(", "- Every value is checked")),
    ]
    missing = []
    for function, keywords, text in parts:
        for keyword in sorted(keywords):
            if "`%s`" % keyword not in text:
                missing.append("%s: %s: keyword %s not in its table" % (CMAKE_GUIDE, function, keyword))
    return missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--s1dpack", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    global ROOT
    ROOT = os.path.abspath(args.root)
    s1dpack = os.path.abspath(args.s1dpack)
    shutil.rmtree(args.scratch, ignore_errors=True)

    examples = []
    guides = [os.path.join(args.root, "README.md")]
    docs = os.path.join(args.root, "docs")
    guides += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    guides.append(os.path.join(args.root, "npm", "README.md"))
    for guide in guides:
        where = os.path.relpath(guide, args.root)
        examples += [("%s:%d" % (where, number), command) for number, command in fenced_command_lines(guide)]
    examples += help_example_lines(s1dpack)

    failures = ["README.md: the packages the scripts install do not name " + item
                for item in package_list_check(args.root)]
    failures += npm_paths_check(args.root) + web_server_check(args.root) + cmake_keyword_check(args.root)
    ran = 0
    for number, (where, command) in enumerate(examples, 1):
        outcome = run_example(s1dpack, os.path.join(args.scratch, "example%d" % number), command)
        if outcome is None:
            continue
        ran += 1
        if outcome:
            failures.append("%s: %s\n    %s" % (where, command, outcome))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d examples run, %d failed" % (ran, len(failures)))
    if ran == 0:
        print("FAIL: no examples found")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
