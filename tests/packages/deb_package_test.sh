#!/usr/bin/env bash
# The Debian package made by CPack from this build: its name, its control
# fields and, by dpkg -c, that it puts both programs, their man pages, the
# README with every guide and picture of docs/, the bash completion, the
# CMake package and the sigrok decoder under /usr; the s1dpack inside it and
# the man pages tell the package's version.
#
#   deb_package_test.sh CPACK BUILD_DIR CONFIG SCRATCH_DIR SOURCE_DIR
set -euo pipefail
cpack=$1 build_dir=$2 config=$3 scratch=$4 source_dir=$5
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -C "$config" -B "$scratch" >cpack.log 2>&1 ||
    { cat cpack.log; fail "cpack -G DEB failed"; }
debs=(*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one .deb: ${debs[*]}"
deb=${debs[0]}

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$deb" = "s1dconv_${version}_${arch}.deb" ] || fail "package file $deb, not s1dconv_${version}_${arch}.deb"
[ "$(dpkg-deb -f "$deb" Package)" = s1dconv ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"
# Computed by dpkg-shlibdeps: without it apt would install programs whose
# libraries may be missing.
dpkg-deb -f "$deb" Depends | grep -q 'libstdc++6' || fail "Depends lacks libstdc++6: '$(dpkg-deb -f "$deb" Depends)'"
echo "ok: $deb, Depends: $(dpkg-deb -f "$deb" Depends)"

# The files, as dpkg -c lists them (path in the last column).
dpkg -c "$deb" | awk '{ print $NF }' | sort >contents
for file in \
    ./usr/bin/s1dconv \
    ./usr/bin/s1dpack \
    ./usr/share/man/man1/s1dconv.1 \
    ./usr/share/man/man1/s1dpack.1 \
    ./usr/share/doc/s1dconv/README.md \
    ./usr/share/bash-completion/completions/s1dpack \
    ./usr/share/cmake/s1dconv/s1dconvConfig.cmake \
    ./usr/share/cmake/s1dconv/s1dconvConfigVersion.cmake \
    ./usr/share/cmake/s1dconv/s1dconvTargets.cmake \
    ./usr/share/libsigrokdecode/decoders/s1d13700/__init__.py \
    ./usr/share/libsigrokdecode/decoders/s1d13700/pd.py \
    ./usr/share/libsigrokdecode/decoders/s1d13700/lists.py \
    ./usr/include/s1dpack/unpack.h; do
    grep -qxF "$file" contents || { cat contents; fail "$file is not in the package"; }
done
# The guides beside the README, where its links (docs/NAME) find them.
guides=0
for guide in "$source_dir"/docs/*.md "$source_dir"/docs/*.png; do
    file=./usr/share/doc/s1dconv/docs/${guide##*/}
    grep -qxF "$file" contents || { cat contents; fail "$file is not in the package"; }
    guides=$((guides + 1))
done
[ "$guides" -gt 0 ] || fail "no guides in $source_dir/docs"
grep -q '^\./usr/share/cmake/s1dconv/s1dconvTargets-.*\.cmake$' contents ||
    fail "the package lacks the imported location of s1dpack"
grep -v '^\./usr/' contents | grep -vqx '\./' && fail "files outside /usr: $(grep -v '^\./usr/' contents)"
echo "ok: programs, man pages, README and its $guides guides and pictures, bash completion and CMake package in /usr"

dpkg-deb -x "$deb" unpacked
[ "$(unpacked/usr/bin/s1dpack --version)" = "s1dpack $version" ] ||
    fail "the packed s1dpack says '$(unpacked/usr/bin/s1dpack --version)', the package $version"
for page in s1dconv.1 s1dpack.1; do
    head -n 1 "unpacked/usr/share/man/man1/$page" | grep -qF "\"s1dconv $version\"" ||
        fail "$page is not for version $version: $(head -n 1 "unpacked/usr/share/man/man1/$page")"
    # The README where the package puts it, whatever prefix the build had.
    named=$(grep -o '[^ ]*README\.md' "unpacked/usr/share/man/man1/$page" | sort -u)
    [ "$named" = /usr/share/doc/s1dconv/README.md ] ||
        fail "$page names '$named', not /usr/share/doc/s1dconv/README.md"
done
echo "ok: version $version, in s1dpack and in the man pages, which name the README in /usr"
