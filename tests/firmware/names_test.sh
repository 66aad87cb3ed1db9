#!/usr/bin/env bash
# s1dpack's --names against the pairs it writes: for each command line of
# the table, what --names prints must be exactly what the real pair
# defines, as the compiler sees it: the header's macros by the
# preprocessor (cc -E -dM, less those of <stdint.h> alone and the macros
# that headers of a kind define alike, only where not yet defined: the
# storage macro, an animation's modes) and the source's arrays by the symbols
# of its object (nm). And --names refuses what the command refuses, with
# the command's own message, writing nothing.
#
#   names_test.sh S1DPACK DATA_DIR BDF_FONT SCRATCH_DIR
set -euo pipefail
s1dpack=$1 data=$2 bdf=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }
cc=${CC:-cc}

cp "$data/editor.bmp" logo.bmp
cp "$data/moving.gif" moving.gif
cp "$data/squares.ttf" squares.ttf
cp "$bdf" squares.bdf
printf 'Menue\n' >menu.txt
# The macros of <stdint.h> alone.
echo '#include <stdint.h>' >stdint_only.h
"$cc" -E -dM stdint_only.h | awk '{ print $2 }' | sed 's/(.*//' | sort >stdint.macros

# Each case: the pair's name, then the arguments (the output is out/NAME.c).
cases=(
    "logo|image -f c logo.bmp"
    "planes|image -f c -l 2 --layout planes -n planes logo.bmp"
    "four|image -f c --bpp 4 --layout planes -n four logo.bmp"
    "packed|image -f c --bpp 1 --stride 8 --compress lz -n packed logo.bmp"
    "font_16x24|font -f c"
    "small|font -f c --bpp 1 --compress rle -n small"
    "cg|font -f c --cgram 8x16 --first-code 32 -n cg"
    "sq|font -f c --bdf squares.bdf --chars 32,65 -n sq"
    "prop|font -f c --ttf squares.ttf --size 16 --chars 65-66 --proportional -n prop"
    "scr|screen --panel 64x16 --layer1 logo.bmp -n scr"
    "three|screen --panel 64x16 --layer1 logo.bmp --layer2 logo.bmp --layer3 logo.bmp --compress lz -n three"
    "text|screen --panel 64x16 --text1 menu.txt --layer2 logo.bmp -n text"
    "gray|screen --panel 64x16 --layer1 logo.bmp --bpp 4 --compress rle -n gray"
    "bits|image -f c --compress lzb -n bits logo.bmp"
    "chosen|font -f c --bpp 1 --compress auto -n chosen"
    "each|screen --panel 64x16 --layer1 logo.bmp --layer2 logo.bmp --compress auto -n each"
    "wide|screen --panel 64x16 --virtual 128x32 --view 3,2 --layer1 logo.bmp --layer2 logo.bmp -n wide"
    "spin|anim --panel 32x16 -n spin moving.gif"
    "walk|anim --panel 32x16 --mode stream --vram 128 --compress lzb -n walk moving.gif logo.bmp"
    "film|anim --panel 32x16 -n film moving.gif"
    "strm|anim --panel 32x16 --mode stream --compress lzb -n strm moving.gif"
    "pick|anim --panel 32x16 --vram 128 --compress auto -n pick moving.gif"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name arguments <<<"$case"
    read -ra args <<<"$arguments"
    rm -rf out && mkdir out
    "$s1dpack" "${args[@]}" --names -o "out/$name.c" >names 2>err || { cat err; fail "$case --names failed"; }
    [ -s err ] && { cat err; fail "$case --names said something"; }
    [ -z "$(ls out)" ] || fail "$case --names wrote $(ls out)"
    "$s1dpack" "${args[@]}" -o "out/$name.c" || fail "$case failed"
    # The header's own macros; the source's defined symbols.
    "$cc" -E -dM "out/$name.h" | awk '{ print $2 }' | sed 's/(.*//' | sort |
        comm -23 - stdint.macros | grep -vxE 'S1DPACK_STORAGE|S1DPACK_ANIM_(FLIP|STREAM)' >defined || true
    "$cc" -std=c99 -c "out/$name.c" -o "out/$name.o" || fail "$case: $name.c does not compile"
    nm --defined-only -g "out/$name.o" | awk '{ print $3 }' >>defined
    sort -o defined defined
    grep -v '^struct ' names | sort >printed
    diff printed defined >difference || { cat difference; fail "$case: --names printed (<) what the pair does not define (>)"; }
done
echo "ok: ${#cases[@]} pairs named as they are"

# Refused as the command refuses it: exit status 2, the command's message.
refusals=(
    "image -f c -n int logo.bmp|kein gueltiger C-Name: int"
    "image -f c -n errno logo.bmp|C-Name ist in der C-Bibliothek schon vergeben: errno"
    "image -f c -n _X logo.bmp|_X"
    "image -f c -n S1DPACK_OK logo.bmp|S1DPACK_OK"
    "screen --panel 64x16 --layer1 logo.bmp -n main|C-Name ist in der C-Bibliothek schon vergeben: main"
    "screen --panel 64x16 --layer1 logo.bmp --vram 100 -n scr|passt nicht in den Anzeigespeicher"
    "image -f bin -n logo logo.bmp|--names nur mit -f c"
)
for refusal in "${refusals[@]}"; do
    IFS='|' read -r case message <<<"$refusal"
    read -ra args <<<"$case"
    rm -rf out && mkdir out
    status=0
    "$s1dpack" "${args[@]}" --names -o out/x.c >names 2>err || status=$?
    [ $status -eq 2 ] || fail "$case --names: exit $status, not 2"
    grep -qF -- "$message" err || { cat err; fail "$case --names: not refused with '$message'"; }
    [ ! -s names ] || fail "$case --names printed names"
done
echo "ok: ${#refusals[@]} refusals"
