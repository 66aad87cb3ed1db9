#!/usr/bin/env bash
# The firmware example against an installed s1dconv: installs this build into
# a scratch prefix, builds examples/firmware against it with warnings as
# errors, checks what the program prints, and then which arrays each later
# build makes again: none when nothing changed, exactly one after one picture
# is touched, all after s1dpack itself is.
#
#   firmware_example_test.sh CMAKE BUILD_DIR CONFIG EXAMPLE_DIR SCRATCH_DIR
set -euo pipefail
cmake=$1 build_dir=$2 config=$3 example=$4 scratch=$5
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build_dir" --prefix "$scratch/prefix" --config "$config" >/dev/null
mkdir src
cp "$example/CMakeLists.txt" "$example/main.c" "$example/make_pictures.py" src/
python3 src/make_pictures.py src

"$cmake" -S src -B build -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_C_FLAGS=-Werror >configure.log ||
    { cat configure.log; fail "the example does not configure"; }
found=$(sed -n 's/^s1dconv_DIR:PATH=//p' build/CMakeCache.txt)
[ "$found" = "$scratch/prefix/share/cmake/s1dconv" ] || fail "found the package in '$found', not in the prefix"

# The rules that ran in a build, by their comments, sorted.
build_and_list_rules() {  # log
    "$cmake" --build build >"$1" 2>&1 || { cat "$1"; fail "the example does not build"; }
    grep -o 's1dpack: .*' "$1" | sort || true
}

expect_rules() {  # label expected-rules actual-rules
    [ "$2" = "$3" ] || fail "$1: rules run: '$3', expected: '$2'"
    echo "ok: $1"
}

all_rules=$'s1dpack: font digits\ns1dpack: font font_16x24\ns1dpack: img/icons/battery.bmp\ns1dpack: img/logo.bmp\ns1dpack: img/logo.bmp as logo_lz\ns1dpack: img/logo.bmp as logo_small'
expect_rules "first build" "$all_rules" "$(build_and_list_rules first.log)"

# The bytes of the two pictures are worked out by hand in make_pictures.py;
# their CRC-32s come from Python's zlib, so main.c's CRC is checked against a
# second implementation. The font's bytes are read back from its C source.
crc32() {  # python expression for the bytes
    python3 -c "import zlib; print('%08x' % zlib.crc32(bytes($1)))"
}
logo_crc=$(crc32 '[0xff, 0xff, 0x00, 0x00] * 4 + [0xff] * 16')
battery_crc=$(crc32 '[0xff, 0xff, 0xf0] + [0xc0, 0x00, 0x30] * 4 + [0xff, 0xff, 0xf0]')
font_bytes=$(grep '^  { ' build/s1dpack/firmware/font_16x24.c | grep -o '0x[0-9a-f]*' | tr '\n' ',')
font_crc=$(python3 -c "import zlib; b = bytes([$font_bytes]); print(len(b), '%08x' % zlib.crc32(b))")
[ "${font_crc% *}" = 8736 ] || fail "font_16x24.c holds ${font_crc% *} bytes, not 91 x 96"
# logo_small: 16 x 8 halved to 8 x 4 (each 2 x 2 block one colour), rows
# BBBBWWWW twice, then BBBBBBBB twice; turned by 180 degrees, BBBBBBBB twice,
# then WWWWBBBB twice; negated, white twice, then BBBBWWWW twice.
small_crc=$(crc32 '[0x00, 0x00] * 2 + [0xff, 0x00] * 2')
# digits: 0 and 1 as make_pictures.py draws them, the missing 2 blank.
digits_crc=$(crc32 '[0xff, 0xff] + [0xc0, 0x03] * 6 + [0xff, 0xff] + [0x03, 0xc0] * 8 + [0x00] * 16')

cat >expected <<EOF
logo: 16 x 8 pixels, 4 levels, 4 bytes a row, 32 bytes, crc32 $logo_crc
battery: 10 x 6 pixels, 2 levels, 3 bytes a row, 18 bytes, crc32 $battery_crc
logo_small: 8 x 4 pixels, 2 levels, 2 bytes a row, 8 bytes, crc32 $small_crc
logo_lz: scheme 1, status 0, 32 bytes unpacked, crc32 $logo_crc
font_16x24: characters 32 to 122, 16 x 24 pixels, 91 glyphs of 96 bytes, 8736 bytes, crc32 ${font_crc#* }
digits: characters 48 to 50, 8 x 8 pixels, 3 glyphs of 16 bytes, 48 bytes, crc32 $digits_crc
EOF
build/firmware >printed || fail "the example program failed"
diff expected printed || fail "the example printed other sizes or checksums"
echo "ok: sizes and checksums"

expect_rules "nothing changed" "" "$(build_and_list_rules unchanged.log)"
# Past the resolution of any file system's time stamps.
sleep 1
touch src/img/icons/battery.bmp
expect_rules "one picture touched" "s1dpack: img/icons/battery.bmp" "$(build_and_list_rules touched.log)"
# Neither of its files changed, so nothing is compiled again.
grep -q 'Building C object' touched.log && fail "a touched picture made a source compile again"
echo "ok: nothing compiled again for a touched picture"
# Other pixels, the same size: a new C source, the same header, so main.c,
# which includes the header, is not compiled again.
sleep 1
python3 -c "
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
start = int.from_bytes(data[10:14], 'little')  # the first pixel, turned from light to dark or back
data[start:start + 3] = bytes(0xff - b for b in data[start:start + 3])
open(path, 'wb').write(data)" src/img/icons/battery.bmp
build_and_list_rules changed.log >/dev/null
compiled=$(grep -o 'Building C object .*' changed.log | sed 's/.*firmware.dir\///' | sort | paste -sd ' ')
[ "$compiled" = "s1dpack/firmware/battery.c.o" ] || fail "a changed picture compiled '$compiled'"
echo "ok: a changed picture compiles its source alone"
sleep 1
touch src/img/logo.bmp
expect_rules "a picture with three arrays touched" \
    $'s1dpack: img/logo.bmp\ns1dpack: img/logo.bmp as logo_lz\ns1dpack: img/logo.bmp as logo_small' \
    "$(build_and_list_rules touched_twice.log)"
sleep 1
touch src/fonts/digits.bdf
expect_rules "the font touched" "s1dpack: font digits" "$(build_and_list_rules touched_font.log)"
sleep 1
touch prefix/bin/s1dpack
expect_rules "s1dpack touched" "$all_rules" "$(build_and_list_rules new_tool.log)"

# The program and the package it came with tell the same version.
package_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' prefix/share/cmake/s1dconv/s1dconvConfigVersion.cmake)
[ "$(prefix/bin/s1dpack --version)" = "s1dpack $package_version" ] ||
    fail "s1dpack --version says '$(prefix/bin/s1dpack --version)', the package $package_version"
echo "ok: version $package_version"

# The man pages name the README in this prefix, not the one the build was
# configured with.
for page in s1dconv.1 s1dpack.1; do
    named=$(grep -o '[^ ]*README\.md' "prefix/share/man/man1/$page" | sort -u)
    [ "$named" = "$scratch/prefix/share/doc/s1dconv/README.md" ] ||
        fail "$page names '$named', not the README in $scratch/prefix"
done
echo "ok: the man pages name the README in the prefix"
