#!/usr/bin/env bash
# The bash completion the build made for s1dpack, as bash runs it: what it
# offers after each command line of the table below. The words it must
# offer are those s1dpack --help documents, written out here by hand;
# words it must not offer belong to another command or to none.
#
#   bash_completion_test.sh COMPLETION_FILE SCRATCH_DIR
set -euo pipefail
completion=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/pics"
cd "$scratch"
touch pics/logo.bmp pics/logo.png pics/logo.gif pics/other.txt

fail() { echo "FAIL: $*" >&2; exit 1; }
failures=0
wrong() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What the completion offers for a command line whose last word is being
# typed: the words, one a line, sorted.
offered() {  # words...
    bash -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _s1dpack
        printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@" | sed '/^$/d' | sort
}

# Each case: the command line (the last word the one being completed), ':',
# then the words that must be offered, '!' and the words that must not be;
# an empty list after ':' alone means nothing at all may be offered.
check() {
    local line=() must=() must_not=() side=line word
    for word in "$@"; do
        case $side/$word in
            line/:) side=must ;;
            must/'!') side=must_not ;;
            line/*) line+=("$word") ;;
            must/*) must+=("$word") ;;
            must_not/*) must_not+=("$word") ;;
        esac
    done
    local got
    got=$(offered "${line[@]}")
    for word in "${must[@]}"; do
        grep -qxF -- "$word" <<<"$got" || wrong "'${line[*]}' does not offer $word; offers: $(echo $got)"
    done
    for word in "${must_not[@]}"; do
        grep -qxF -- "$word" <<<"$got" && wrong "'${line[*]}' offers $word; offers: $(echo $got)"
    done
    if [ ${#must[@]} -eq 0 ] && [ ${#must_not[@]} -eq 0 ] && [ -n "$got" ]; then
        wrong "'${line[*]}' offers '$(echo $got)', expected nothing"
    fi
    return 0
}

check s1dpack '' : image font decode screen anim --help --version ! --levels --bdf
check s1dpack i : image ! font decode
check s1dpack -- : --help --version ! --levels
check s1dpack image -- : --help --version --levels --format --output --name --no-invert --layout \
    --background --crop --resize --fit --pad --rotate --flip --negate --gamma --dither --preview \
    --preview-scale ! --bdf --ttf --chars --width image
check s1dpack image -l 2 --re : --resize ! --rotate --levels
check s1dpack image --layout '' : packed planes ! white
check s1dpack image --background '' : white black ! packed
check s1dpack image --rotate '' : 90 180 270
check s1dpack image --flip '' : h v
check s1dpack image --rotate 90 '' : pics ! --levels
check s1dpack image pics/lo : pics/logo.bmp pics/logo.png ! pics/other.txt
check s1dpack image -o '' : pics
check s1dpack image --resize '' :
check s1dpack font -- : --bdf --ttf --size --levels --chars --missing --cell --clip --proportional --version \
    ! --resize --dither --width
check s1dpack font --missing '' : error blank
check s1dpack font --bdf pics/ : pics/logo.bmp pics/logo.png pics/other.txt
check s1dpack font '' :
check s1dpack decode -- : --output --width --height --cell --layout --no-invert --version ! --bdf --resize
check s1dpack decode --layout p : packed planes
check s1dpack screen -- : --panel --layer1 --layer2 --layer3 --bpp --overlay --vram --tcr --stride --virtual --view --format \
    --output --name --dither --preview --preview-scale --compress ! --layout --bdf --width
check s1dpack screen --overlay '' : or xor and por ! white
check s1dpack screen --layer2 pics/lo : pics/logo.bmp pics/logo.png ! pics/other.txt
check s1dpack screen --panel '' :
check s1dpack anim -- : --panel --mode --delay --bpp --vram --tcr --clock --clock-div --frame-rate --format \
    --output --name --names --dither --background --preview --preview-scale --compress \
    ! --layer1 --overlay --stride --layout --bdf --width
check s1dpack anim --mode '' : auto flip stream ! or xor
check s1dpack anim --bpp '' : 1 2 4 ! auto
check s1dpack anim pics/lo : pics/logo.bmp pics/logo.png pics/logo.gif ! pics/other.txt
check s1dpack anim --delay '' :

[ "$failures" -eq 0 ] || fail "$failures words offered wrongly"
echo "ok: commands, options and values offered"
