# The build rules of the CMake package (cmake/s1dconvConfig.cmake) against
# small projects, one for each line of the tables below: a wrong call stops
# the configuration with the message that names the argument; a right one
# configures, builds (s1dpack takes every option it was handed) and writes
# the files it promises. The package is used from the source tree with an
# imported s1dpack pointing at this build, so nothing is installed.
#
#   cmake -DCMAKE=... -DTOOL=... -DCONFIG=.../s1dconvConfig.cmake -DDATA=... -DBDF=... -DSCRATCH=...
#         -P cmake_package_test.cmake

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/package" "${SCRATCH}/src/img" "${SCRATCH}/src/fonts")
file(COPY "${CONFIG}" DESTINATION "${SCRATCH}/package")
file(WRITE "${SCRATCH}/package/s1dconvTargets.cmake"
     "add_executable(s1dconv::s1dpack IMPORTED)\n"
     "set_target_properties(s1dconv::s1dpack PROPERTIES IMPORTED_LOCATION \"${TOOL}\")\n")
file(WRITE "${SCRATCH}/src/main.c" "int main(void) { return 0; }\n")
configure_file("${DATA}/editor.bmp" "${SCRATCH}/src/img/logo.bmp" COPYONLY)
configure_file("${DATA}/editor.bmp" "${SCRATCH}/src/img/my-icon.bmp" COPYONLY)
# Three frames of 32 x 16 pixels (tests/data/make_gif_fixtures.sh).
configure_file("${DATA}/moving.gif" "${SCRATCH}/src/img/moving.gif" COPYONLY)
configure_file("${DATA}/squares.ttf" "${SCRATCH}/src/fonts/squares.ttf" COPYONLY)
configure_file("${BDF}" "${SCRATCH}/src/fonts/squares.bdf" COPYONLY)
# Names that collide as C symbols or include guards, and one that CMake's
# lists cannot hold.
configure_file("${DATA}/editor.bmp" "${SCRATCH}/src/img/my_icon.bmp" COPYONLY)
configure_file("${DATA}/editor.bmp" "${SCRATCH}/src/img/LOGO.bmp" COPYONLY)
configure_file("${DATA}/editor.bmp" "${SCRATCH}/src/img/a;b.bmp" COPYONLY)
# A text layer's text, of letters every font here has.
file(WRITE "${SCRATCH}/src/text.txt" "AB\n")

set(failures 0)
set(case_number 0)

# Configures (and with `build`, builds) a project making `fw` with `call`;
# the configure step's output in `out_var`, its exit status in `status_var`.
function(run_case call build out_var status_var)
    math(EXPR number "${case_number} + 1")
    set(case_number ${number} PARENT_SCOPE)
    set(dir "${SCRATCH}/case${number}")
    file(COPY "${SCRATCH}/src/" DESTINATION "${dir}")
    file(WRITE "${dir}/CMakeLists.txt"
         "cmake_minimum_required(VERSION 3.20)\n"
         "project(s1dpack_case LANGUAGES C)\n"
         "find_package(s1dconv REQUIRED)\n"
         "add_executable(fw main.c)\n"
         "${call}\n")
    execute_process(COMMAND "${CMAKE}" -S "${dir}" -B "${dir}/build" "-Ds1dconv_DIR=${SCRATCH}/package"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    # CMake wraps long messages; the words are what counts.
    string(REGEX REPLACE "[ \n]+" " " text "${out}${err}")
    if(status EQUAL 0 AND build)
        execute_process(COMMAND "${CMAKE}" --build "${dir}/build" OUTPUT_VARIABLE out ERROR_VARIABLE err
                        RESULT_VARIABLE status)
        string(APPEND text " build: ${out}${err}")
    endif()
    set(${out_var} "${text}" PARENT_SCOPE)
    set(${status_var} "${status}" PARENT_SCOPE)
    set(case_dir "${dir}" PARENT_SCOPE)
endfunction()

function(fail call text why)
    message("FAIL: ${call}\n  ${why}\n  output: ${text}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
endfunction()

# Each line: the call, then after " => " the message configuring must stop with.
set(refused [=[
s1dpack_add_images(fw IMAGES img/logo.bmp RESIZE 64) => s1dpack_add_images: RESIZE 64: not of the form WxH, Wx or xH
s1dpack_add_images(fw IMAGES img/logo.bmp RESIZE x) => s1dpack_add_images: RESIZE x: not of the form WxH, Wx or xH
s1dpack_add_images(fw IMAGES img/logo.bmp RESIZE 0x10) => s1dpack_add_images: RESIZE 0x10: not of the form
s1dpack_add_images(fw IMAGES img/logo.bmp RESIZE 65536x) => s1dpack_add_images: RESIZE 65536x: not of the form WxH, Wx or xH (sides 1 to 65535)
s1dpack_add_images(fw IMAGES img/logo.bmp FIT 64x) => s1dpack_add_images: FIT 64x: not of the form WxH (sides 1 to 65535)
s1dpack_add_images(fw IMAGES img/logo.bmp RESIZE 8x FIT 8x8) => s1dpack_add_images: RESIZE 8x and FIT 8x8: give one of them
s1dpack_add_images(fw IMAGES img/logo.bmp PAD) => s1dpack_add_images: PAD: only with FIT WxH
s1dpack_add_images(fw IMAGES img/logo.bmp CROP 0,0,0,4) => s1dpack_add_images: CROP 0,0,0,4: not of the form X,Y,W,H
s1dpack_add_images(fw IMAGES img/logo.bmp CROP 1,2,3) => s1dpack_add_images: CROP 1,2,3: not of the form X,Y,W,H
s1dpack_add_images(fw IMAGES img/logo.bmp CROP 0,0,1234567890,4) => s1dpack_add_images: CROP 0,0,1234567890,4: not of the form X,Y,W,H
s1dpack_add_images(fw IMAGES img/logo.bmp LEVELS 5) => s1dpack_add_images: LEVELS 5: not 2, 3 or 4
s1dpack_add_images(fw IMAGES img/logo.bmp BPP 3) => s1dpack_add_images: BPP 3: not 1, 2 or 4
s1dpack_add_images(fw IMAGES img/logo.bmp BPP 1 LEVELS 4) => s1dpack_add_images: LEVELS 4: not 2, the one level count of BPP 1
s1dpack_add_images(fw IMAGES img/logo.bmp BPP 4 LEVELS 4) => s1dpack_add_images: LEVELS 4: not 16, the one level count of BPP 4
s1dpack_add_images(fw IMAGES img/logo.bmp LEVELS 16) => s1dpack_add_images: LEVELS 16: not 2, 3 or 4
s1dpack_add_images(fw IMAGES img/logo.bmp STRIDE 0) => s1dpack_add_images: STRIDE 0: not a whole number from 1 to 65535
s1dpack_add_images(fw IMAGES img/logo.bmp STRIDE 65536) => s1dpack_add_images: STRIDE 65536: not a whole number from 1 to 65535
s1dpack_add_font(fw BPP 8) => s1dpack_add_font: BPP 8: not 1, 2 or 4
s1dpack_add_font(fw TTF fonts/squares.ttf SIZE 16 BPP 4 LEVELS 4) => s1dpack_add_font: LEVELS 4: not 16, the one level count of BPP 4
s1dpack_add_images(fw IMAGES img/logo.bmp FORMAT bin) => s1dpack_add_images: FORMAT bin: gives no C source to compile (use FORMAT c)
s1dpack_add_images(fw IMAGES img/logo.bmp DITHER floyd) => s1dpack_add_images: DITHER floyd: not none, nearest, bayer, floyd-steinberg or atkinson
s1dpack_add_image(fw img/logo.bmp COMPRESS zip) => s1dpack_add_image: COMPRESS zip: not none, lz, rle, lzb or auto
s1dpack_add_images(fw IMAGES img/logo.bmp LAYOUT planar) => s1dpack_add_images: LAYOUT planar: not packed or planes
s1dpack_add_images(fw IMAGES img/logo.bmp BACKGROUND gray) => s1dpack_add_images: BACKGROUND gray: not white or black
s1dpack_add_images(fw IMAGES img/logo.bmp ROTATE 45) => s1dpack_add_images: ROTATE 45: not 90, 180 or 270
s1dpack_add_images(fw IMAGES img/logo.bmp FLIP x) => s1dpack_add_images: FLIP x: not h or v
s1dpack_add_images(fw IMAGES img/logo.bmp GAMMA 0.05) => s1dpack_add_images: GAMMA 0.05: not a number from 0.1 to 10
s1dpack_add_images(fw IMAGES img/logo.bmp GAMMA 10.01) => s1dpack_add_images: GAMMA 10.01: not a number from 0.1 to 10
s1dpack_add_images(fw IMAGES img/logo.bmp GAMMA 2.225) => s1dpack_add_images: GAMMA 2.225: not a number from 0.1 to 10 with at most two decimals
s1dpack_add_images(fw IMAGES img/logo.bmp GAMMA 1,5) => s1dpack_add_images: GAMMA 1,5: not a number
s1dpack_add_images(fw IMAGES img/logo.bmp PREVIEW PREVIEW_SCALE 17) => s1dpack_add_images: PREVIEW_SCALE 17: not a whole number from 1 to 16
s1dpack_add_images(fw IMAGES img/logo.bmp PREVIEW_SCALE 2) => s1dpack_add_images: PREVIEW_SCALE 2: only with PREVIEW
s1dpack_add_images(fw IMAGES img/logo.bmp LEVELS 2 4) => s1dpack_add_images: unknown arguments: 4
s1dpack_add_images(fw IMAGES img/logo.bmp LEVELS) => s1dpack_add_images: no value given for LEVELS
s1dpack_add_images(fw IMAGES img/logo.bmp ROTATION 90) => s1dpack_add_images: unknown arguments: ROTATION
s1dpack_add_images(fw IMAGES img/logo.bmp img/nothing.bmp) => s1dpack_add_images: IMAGES img/nothing.bmp: no such file, and no rule of this folder makes it
s1dpack_add_images(fw LEVELS 2) => s1dpack_add_images: no IMAGES given
s1dpack_add_images(fw IMAGES img/logo.bmp NAME logo) => s1dpack_add_images: unknown arguments: NAME
s1dpack_add_images(nowhere IMAGES img/logo.bmp) => s1dpack: nowhere is no target
s1dpack_add_images(fw IMAGES img/logo.bmp img/logo.bmp) => s1dpack: fw already has logo.c and logo.h (img/logo.bmp)
s1dpack_add_image(fw img/logo.bmp NAME 2logo) => s1dpack_add_image: NAME 2logo: not a C name
s1dpack_add_image(fw img/logo.bmp NAME my-logo) => s1dpack_add_image: NAME my-logo: not a C name
s1dpack_add_image(fw NAME small img/logo.bmp) => s1dpack_add_image: the picture comes before the options, not NAME
s1dpack_add_image(fw img/logo.bmp IMAGES img/my-icon.bmp) => s1dpack_add_image: unknown arguments: IMAGES img/my-icon.bmp
s1dpack_add_image(fw img/logo.bmp RESIZE 64) => s1dpack_add_image: RESIZE 64: not of the form WxH, Wx or xH
s1dpack_add_font(fw BDF fonts/squares.bdf CHARS 32-126,0xC4 CELL 8) => s1dpack_add_font: CELL 8: not of the form WxH (sides 1 to 1024)
s1dpack_add_font(fw BDF fonts/squares.bdf CELL 8x1025) => s1dpack_add_font: CELL 8x1025: not of the form WxH (sides 1 to 1024)
s1dpack_add_font(fw BDF fonts/squares.bdf CHARS 126-32) => s1dpack_add_font: CHARS 126-32: not a list of code points and ranges
s1dpack_add_font(fw BDF fonts/squares.bdf CHARS 32-126,,65) => s1dpack_add_font: CHARS 32-126,,65: not a list
s1dpack_add_font(fw BDF fonts/squares.bdf CHARS 0x110000) => s1dpack_add_font: CHARS 0x110000: not a list
s1dpack_add_font(fw BDF fonts/squares.bdf CHARS A-Z) => s1dpack_add_font: CHARS A-Z: not a list
s1dpack_add_font(fw BDF fonts/squares.bdf CHARS 32 0xG1) => s1dpack_add_font: CHARS 32,0xG1: not a list
s1dpack_add_font(fw BDF fonts/squares.bdf LEVELS 3) => s1dpack_add_font: LEVELS 3: not 2 or 4
s1dpack_add_font(fw BDF fonts/squares.bdf MISSING skip) => s1dpack_add_font: MISSING skip: not error or blank
s1dpack_add_font(fw BDF fonts/squares.bdf FORMAT array) => s1dpack_add_font: FORMAT array: gives no C source to compile (use FORMAT c)
s1dpack_add_font(fw BDF fonts/squares.bdf NAME ter-16) => s1dpack_add_font: NAME ter-16: not a C name
s1dpack_add_font(fw BDF fonts/squares.bdf SIZE 16) => s1dpack_add_font: SIZE 16: only with TTF
s1dpack_add_font(fw BDF fonts/squares.bdf TTF fonts/squares.ttf) => s1dpack_add_font: BDF fonts/squares.bdf and TTF fonts/squares.ttf: give one of them
s1dpack_add_font(fw TTF fonts/squares.ttf) => s1dpack_add_font: TTF fonts/squares.ttf: needs SIZE, the pixel height
s1dpack_add_font(fw TTF fonts/squares.ttf SIZE 0) => s1dpack_add_font: SIZE 0: not a whole number from 1 to 1024
s1dpack_add_font(fw TTF fonts/squares.ttf SIZE 1025) => s1dpack_add_font: SIZE 1025: not a whole number from 1 to 1024
s1dpack_add_font(fw TTF fonts/squares.ttf SIZE 16px) => s1dpack_add_font: SIZE 16px: not a whole number from 1 to 1024
s1dpack_add_font(fw TTF fonts/nothing.ttf SIZE 16) => s1dpack_add_font: TTF fonts/nothing.ttf: no such file, and no rule of this folder makes it
s1dpack_add_font(fw CHARS 0) => s1dpack_add_font: CHARS: only with a font of your own (BDF or TTF)
s1dpack_add_font(fw PROPORTIONAL) => s1dpack_add_font: PROPORTIONAL: only with a font of your own (BDF or TTF)
s1dpack_add_font(fw BDF fonts/squares.bdf BOLD) => s1dpack_add_font: unknown arguments: BOLD
s1dpack_add_font(fw NAME font_16x24 font_8x8) => s1dpack_add_font: unknown arguments: font_8x8
s1dpack_add_font(fw BDF) => s1dpack_add_font: no value given for BDF
s1dpack_add_screen(fw boot LAYER1 img/logo.bmp) => s1dpack_add_screen: no PANEL given
s1dpack_add_screen(fw boot PANEL 16x8) => s1dpack_add_screen: no LAYER1 given
s1dpack_add_screen(fw NAME boot PANEL 16x8 LAYER1 img/logo.bmp) => s1dpack_add_screen: the name comes before the options, not NAME
s1dpack_add_screen(fw 2boot PANEL 16x8 LAYER1 img/logo.bmp) => s1dpack_add_screen: NAME 2boot: not a C name
s1dpack_add_screen(fw boot PANEL 16 LAYER1 img/logo.bmp) => s1dpack_add_screen: PANEL 16: not of the form WxH (sides 1 to 65535)
s1dpack_add_screen(fw boot PANEL 16x257 LAYER1 img/logo.bmp) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: Bildschirmgroesse nicht moeglich (Breite ab 1, Hoehe 1 bis 256 Zeilen)
s1dpack_add_screen(fw boot PANEL 2017x8 LAYER1 img/logo.bmp) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: Zeile zu lang (253 Bytes
s1dpack_add_screen(fw boot PANEL 505x1 LAYER1 img/logo.bmp BPP 4) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: Zeile zu lang (253 Bytes
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp LAYER3 img/logo.bmp) => s1dpack_add_screen: LAYER3: needs LAYER2
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp LAYER2 img/logo.bmp BPP 2) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: bei 2 und 4 Bit je Pixel zeigt der Controller nur eine Ebene
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp BPP 3) => s1dpack_add_screen: BPP 3: not 1, 2 or 4
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp LEVELS 4) => s1dpack_add_screen: LEVELS 4: not 2, the one level count of BPP 1
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp OVERLAY nand) => s1dpack_add_screen: OVERLAY nand: not or, xor, and or por
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp VRAM 0) => s1dpack_add_screen: VRAM 0: not a whole number from 1 to 65536
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp TCR 256) => s1dpack_add_screen: TCR 256: not a whole number from 0 to 255
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp TCR 4) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: TC/R zu klein (mindestens C/R + 4 = 5)
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp STRIDE 1) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: Zeilenabstand kleiner als eine Zeile (2 Bytes)
s1dpack_add_screen(fw boot PANEL 320x240 LAYER1 img/logo.bmp LAYER2 img/logo.bmp LAYER3 img/logo.bmp VRAM 28799) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, Ebene 2: 9600 Bytes, Ebene 3: 9600 Bytes, zusammen 28800 Bytes, Speicher 28799 Bytes)
s1dpack_add_screen(fw boot PANEL 320x240 LAYER1 img/logo.bmp VRAM 9599) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, zusammen 9600 Bytes, Speicher 9599 Bytes)
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp LAYER2 img/nothing.bmp) => s1dpack_add_screen: LAYER2 img/nothing.bmp: no such file, and no rule of this folder makes it
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp LAYOUT planes) => s1dpack_add_screen: unknown arguments: LAYOUT planes
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp PREVIEW_SCALE 2) => s1dpack_add_screen: PREVIEW_SCALE 2: only with PREVIEW
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp TEXT_FONT builtin) => s1dpack_add_screen: TEXT_FONT: only with TEXT1, a text layer
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp TEXT1 text.txt) => s1dpack_add_screen: LAYER1 img/logo.bmp and TEXT1 text.txt: give one of them
s1dpack_add_screen(fw boot PANEL 16x8 TEXT1 text.txt CGRAM 8x12) => s1dpack_add_screen: CGRAM 8x12: not 8x8 or 8x16
s1dpack_add_screen(fw boot PANEL 16x8 TEXT1 nothing.txt) => s1dpack_add_screen: TEXT1 nothing.txt: no such file, and no rule of this folder makes it
s1dpack_add_screen(fw boot PANEL 16x8 TEXT1 text.txt TEXT_FONT fonts/nothing.bdf) => s1dpack_add_screen: TEXT_FONT fonts/nothing.bdf: no such file
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp BPP 4 TEXT1 text.txt) => s1dpack_add_screen: LAYER1 img/logo.bmp and TEXT1 text.txt
s1dpack_add_screen(fw boot PANEL 16x8 TEXT1 text.txt BPP 2) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c:
s1dpack_add_cgram_font(fw CGRAM 8x12) => s1dpack_add_cgram_font: CGRAM 8x12: not 8x8 or 8x16
s1dpack_add_cgram_font(fw FIRST_CODE 256) => s1dpack_add_cgram_font: FIRST_CODE 256: not a whole number from 0 to 255
s1dpack_add_cgram_font(fw SIZE 8) => s1dpack_add_cgram_font: SIZE 8: only with TTF
s1dpack_add_cgram_font(fw TTF fonts/squares.ttf) => s1dpack_add_cgram_font: TTF fonts/squares.ttf: needs SIZE
s1dpack_add_cgram_font(fw NAME cg-1) => s1dpack_add_cgram_font: NAME cg-1: not a C name
s1dpack_add_cgram_font(fw CHARS 126-32) => s1dpack_add_cgram_font: CHARS 126-32: not a list
s1dpack_add_cgram_font(fw BOLD) => s1dpack_add_cgram_font: unknown arguments: BOLD
s1dpack_add_cgram_font(fw) s1dpack_add_cgram_font(fw) => s1dpack: fw already has cgram_8x8.c and cgram_8x8.h
s1dpack_add_image(fw img/logo.bmp NAME int) => s1dpack_add_image: img/logo.bmp as int: s1dpack: kein gueltiger C-Name: int
s1dpack_add_image(fw img/logo.bmp NAME errno) => s1dpack_add_image: img/logo.bmp as errno: s1dpack: C-Name ist in der C-Bibliothek schon vergeben: errno
s1dpack_add_image(fw img/logo.bmp NAME _X) => s1dpack_add_image: img/logo.bmp as _X: s1dpack: C-Name ist reserviert (beginnt mit _ oder enthaelt __): _X
s1dpack_add_image(fw img/logo.bmp NAME S1DPACK_OK) => s1dpack_add_image: img/logo.bmp as S1DPACK_OK: s1dpack: C-Name ist fuer s1dpack selbst reserviert: S1DPACK_OK
s1dpack_add_font(fw NAME time) => s1dpack_add_font: font time: s1dpack: C-Name ist in der C-Bibliothek schon vergeben: time
s1dpack_add_screen(fw main PANEL 16x8 LAYER1 img/logo.bmp) => s1dpack_add_screen: screen main: s1dpack: C-Name ist in der C-Bibliothek schon vergeben: main
s1dpack_add_cgram_font(fw NAME int8_t) => s1dpack_add_cgram_font: CGRAM font int8_t: s1dpack: C-Name ist in der C-Bibliothek schon vergeben: int8_t
s1dpack_add_images(fw IMAGES img/my-icon.bmp img/my_icon.bmp) => s1dpack_add_images: img/my_icon.bmp defines S1DPACK_MY_ICON_H, which img/my-icon.bmp defines too: both are compiled into fw
s1dpack_add_images(fw IMAGES img/logo.bmp img/LOGO.bmp) => s1dpack_add_images: img/LOGO.bmp defines S1DPACK_LOGO_H, which img/logo.bmp defines too: both are compiled into fw
s1dpack_add_image(fw img/logo.bmp NAME scr_init) s1dpack_add_screen(fw scr PANEL 16x8 LAYER1 img/logo.bmp) => s1dpack_add_screen: screen scr defines scr_init, which img/logo.bmp as scr_init defines too: both are compiled into fw
s1dpack_add_screen(fw scr PANEL 16x8 LAYER1 img/logo.bmp) s1dpack_add_image(fw img/logo.bmp NAME scr_layer1) => s1dpack_add_image: img/logo.bmp as scr_layer1 defines scr_layer1, which screen scr defines too
s1dpack_add_font(fw NAME logo) s1dpack_add_images(fw IMAGES img/LOGO.bmp) => s1dpack_add_images: img/LOGO.bmp defines S1DPACK_LOGO_H, which font logo defines too
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp VIRTUAL 32) => s1dpack_add_screen: VIRTUAL 32: not of the form WxH (sides 1 to 65535)
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp VIEW 1,0) => s1dpack_add_screen: VIEW: only with VIRTUAL
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp VIRTUAL 32x8 VIEW 1) => s1dpack_add_screen: VIEW 1: not of the form X,Y
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp VIRTUAL 32x8 VIEW 17,0) => s1dpack_add_screen: screen boot: s1dpack: --view 17,0: der Ausschnitt reicht ueber den virtuellen Bildschirm hinaus (x bis 16, y bis 0)
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp CLOCK 10 CLOCK_DIV 1) => s1dpack_add_screen: screen boot: s1dpack: ungueltiger Taktteiler (erlaubt: 4, 8, 16): 1
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp CLOCK 10 FRAME_RATE 70) => s1dpack_add_screen: screen boot: s1dpack: ... boot.c: Bildwiederholrate 70.0 Hz nicht erreichbar
s1dpack_add_cgram_font(fw CGRAM 8x16 BESIDE_ROM) => s1dpack_add_cgram_font: CGRAM font cgram_8x16: s1dpack:
s1dpack_add_anim(fw spin FRAMES img/moving.gif) => s1dpack_add_anim: no PANEL given
s1dpack_add_anim(fw spin PANEL 32x16) => s1dpack_add_anim: no FRAMES given
s1dpack_add_anim(fw FRAMES img/moving.gif PANEL 32x16) => s1dpack_add_anim: the name comes before the options, not FRAMES
s1dpack_add_anim(fw 2spin PANEL 32x16 FRAMES img/moving.gif) => s1dpack_add_anim: NAME 2spin: not a C name
s1dpack_add_anim(fw spin PANEL 32x16 FRAMES img/moving.gif MODE swap) => s1dpack_add_anim: MODE swap: not auto, flip or stream
s1dpack_add_anim(fw spin PANEL 32x16 FRAMES img/moving.gif DELAY 0) => s1dpack_add_anim: DELAY 0: not a whole number from 1 to 655350
s1dpack_add_anim(fw spin PANEL 32x16 FRAMES img/moving.gif DELAY 655351) => s1dpack_add_anim: DELAY 655351: not a whole number from 1 to 655350
s1dpack_add_anim(fw spin PANEL 32x16 FRAMES img/moving.gif img/nothing.gif) => s1dpack_add_anim: FRAMES img/nothing.gif: no such file, and no rule of this folder makes it
s1dpack_add_anim(fw spin PANEL 32x16 STRIDE 4 FRAMES img/moving.gif) => s1dpack_add_anim: unknown arguments: STRIDE 4
s1dpack_add_anim(fw spin PANEL 32x16 FRAMES img/moving.gif BPP 1 LEVELS 4) => s1dpack_add_anim: LEVELS 4: not 2, the one level count of BPP 1
s1dpack_add_anim(fw spin PANEL 32x16 FRAMES img/moving.gif FORMAT bin) => s1dpack_add_anim: FORMAT bin: gives no C source to compile (use FORMAT c)
]=])

string(REPLACE "\n" ";" refused "${refused}")
foreach(line IN LISTS refused)
    if(line STREQUAL "")
        continue()
    endif()
    string(FIND "${line}" " => " at)
    string(SUBSTRING "${line}" 0 ${at} call)
    math(EXPR from "${at} + 4")
    string(SUBSTRING "${line}" ${from} -1 expected)
    string(REPLACE ") s1dpack_" ")\ns1dpack_" call "${call}")
    run_case("${call}" FALSE text status)
    if(status EQUAL 0)
        fail("${call}" "${text}" "configured, expected: ${expected}")
    else()
        # " ... " stands for any text (a path of the build folder).
        string(REPLACE " ... " ";" parts "${expected}")
        set(rest "${text}")
        foreach(part IN LISTS parts)
            string(FIND "${rest}" "${part}" found)
            if(found EQUAL -1)
                fail("${call}" "${text}" "does not say: ${expected}")
                break()
            endif()
            string(LENGTH "${part}" length)
            math(EXPR after "${found} + ${length}")
            string(SUBSTRING "${rest}" ${after} -1 rest)
        endforeach()
    endif()
endforeach()

# A ';' in a file name, which no line of the table above can hold.
foreach(call "s1dpack_add_image(fw \"img/a;b.bmp\")" "s1dpack_add_images(fw IMAGES \"img/a;b.bmp\")"
        "s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp PREVIEW \"shown/a;b.png\")")
    run_case("${call}" FALSE text status)
    string(FIND "${text}" "a;b.bmp: a ';' in a file name, which CMake takes for a list separator" found)
    if(found EQUAL -1)
        string(FIND "${text}" "a;b.png: a ';' in a file name, which CMake takes for a list separator" found)
    endif()
    if(status EQUAL 0 OR found EQUAL -1)
        fail("${call}" "${text}" "not refused for the ';' in its file name")
    endif()
endforeach()

# Each line: the call, then after " => " the files (relative to the target's
# folder) the build must have written. Together they hand s1dpack every
# option, in each form a value may take.
set(accepted [=[
s1dpack_add_images(fw LEVELS 3 FORMAT c DITHER bayer LAYOUT planes BACKGROUND black NO_INVERT CROP 0,0,8,4 FIT 4x4 PAD ROTATE 90 FLIP h NEGATE GAMMA 2.2 PREVIEW PREVIEW_SCALE 2 IMAGES img/logo.bmp img/my-icon.bmp) => logo.c logo.h logo.png my-icon.c my-icon.h my-icon.png
s1dpack_add_images(fw IMAGES img/logo.bmp RESIZE x3 DITHER floyd-steinberg GAMMA 0.5 FLIP v) => logo.c logo.h
s1dpack_add_image(fw img/logo.bmp NAME logo_small RESIZE 5x ROTATE 270 DITHER atkinson) => logo_small.c logo_small.h
s1dpack_add_image(fw img/logo.bmp) s1dpack_add_image(fw img/logo.bmp NAME logo2 LEVELS 2 GAMMA 10) => logo.c logo.h logo2.c logo2.h
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/drawn.bmp COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/img/logo.bmp ${CMAKE_CURRENT_BINARY_DIR}/drawn.bmp) s1dpack_add_image(fw ${CMAKE_CURRENT_BINARY_DIR}/drawn.bmp LEVELS 2) => drawn.c drawn.h
s1dpack_add_font(fw) => font_16x24.c font_16x24.h
s1dpack_add_font(fw NAME sq BDF fonts/squares.bdf LEVELS 2 CHARS 32 0x41 196 MISSING blank CELL 8x10 CLIP PROPORTIONAL FORMAT c) => sq.c sq.h
s1dpack_add_font(fw TTF fonts/squares.ttf SIZE 16 CHARS 32,0x41-0x42 LEVELS 4) => squares_16.c squares_16.h
s1dpack_add_image(fw img/logo.bmp NAME logo1 BPP 1 LEVELS 2 STRIDE 40) s1dpack_add_image(fw img/logo.bmp NAME logo4 BPP 4 DITHER floyd-steinberg) => logo1.c logo1.h logo4.c logo4.h
s1dpack_add_font(fw NAME f1 BPP 1) s1dpack_add_font(fw TTF fonts/squares.ttf SIZE 16 CHARS 0x41-0x42 BPP 4 LEVELS 16) => f1.c f1.h squares_16.c squares_16.h
s1dpack_add_image(fw img/logo.bmp NAME logo_b COMPRESS lzb) s1dpack_add_font(fw NAME fa COMPRESS auto) s1dpack_add_screen(fw sa PANEL 16x8 LAYER1 img/logo.bmp COMPRESS auto) => logo_b.c logo_b.h fa.c fa.h sa.c sa.h
s1dpack_add_screen(fw boot PANEL 16x8 LAYER1 img/logo.bmp LAYER2 img/my-icon.bmp LAYER3 img/logo.bmp OVERLAY xor VRAM 65536 TCR 40 STRIDE 4 COMPRESS lz PREVIEW shown/boot.png PREVIEW_SCALE 2 DITHER floyd-steinberg GAMMA 2.2 NEGATE BACKGROUND black NO_INVERT) => boot.c boot.h ../../shown/boot.png
s1dpack_add_screen(fw menu PANEL 16x16 TEXT1 text.txt CGRAM 8x16 LAYER2 img/logo.bmp PREVIEW menu.png) s1dpack_add_screen(fw small PANEL 16x8 TEXT1 text.txt TEXT_FONT builtin) s1dpack_add_screen(fw drawn PANEL 16x16 TEXT1 text.txt TEXT_FONT fonts/squares.ttf TEXT_SIZE 8 CGRAM 8x16) => menu.c menu.h ../../menu.png small.c small.h drawn.c drawn.h
s1dpack_add_cgram_font(fw) s1dpack_add_cgram_font(fw NAME cg16 CGRAM 8x16 FIRST_CODE 32 CHARS 32-90 COMPRESS lz FORMAT c) s1dpack_add_cgram_font(fw BDF fonts/squares.bdf CHARS 32 65 MISSING blank CLIP) s1dpack_add_cgram_font(fw TTF fonts/squares.ttf SIZE 8 CHARS 65-66 CLIP) => cgram_8x8.c cgram_8x8.h cg16.c cg16.h squares.c squares.h squares_8.c squares_8.h
s1dpack_add_screen(fw wide PANEL 16x8 LAYER1 img/logo.bmp VIRTUAL 48x16 VIEW 3,2) => wide.c wide.h
s1dpack_add_screen(fw panel PANEL 320x240 LAYER1 img/logo.bmp CLOCK 10 CLOCK_DIV 4 FRAME_RATE 70) s1dpack_add_cgram_font(fw NAME rom_side BESIDE_ROM CHARS 48-57) => panel.c panel.h rom_side.c rom_side.h
s1dpack_add_images(fw IMAGES img/logo.bmp) s1dpack_add_image(fw img/logo.bmp NAME logo_small) s1dpack_add_image(fw img/logo.bmp NAME logo_init) s1dpack_add_screen(fw logo_screen PANEL 16x8 LAYER1 img/logo.bmp) => logo.c logo.h logo_small.c logo_small.h logo_init.c logo_init.h logo_screen.c logo_screen.h
s1dpack_add_screen(fw gray PANEL 16x8 LAYER1 img/logo.bmp BPP 2 LEVELS 3 CROP 0,0,8,4 RESIZE 16x ROTATE 180 FLIP h COMPRESS rle FORMAT c) s1dpack_add_screen(fw four PANEL 16x8 LAYER1 img/my-icon.bmp BPP 4 LEVELS 16 FIT 16x8 PAD OVERLAY por) => gray.c gray.h four.c four.h
s1dpack_add_anim(fw spin PANEL 32x16 FRAMES img/moving.gif) => spin.c spin.h
s1dpack_add_anim(fw walk PANEL 16x8 FRAMES img/logo.bmp img/my-icon.bmp MODE stream DELAY 250 BPP 2 LEVELS 3 VRAM 1024 TCR 20 COMPRESS lzb PREVIEW shown/walk.png PREVIEW_SCALE 2 DITHER floyd-steinberg GAMMA 2.2 NEGATE BACKGROUND black NO_INVERT FORMAT c) => walk.c walk.h ../../shown/walk.png
s1dpack_add_anim(fw tick PANEL 32x16 FRAMES img/moving.gif MODE flip CLOCK 10 CLOCK_DIV 8 FRAME_RATE 200 COMPRESS auto CROP 0,0,32,16 ROTATE 180 FLIP v) s1dpack_add_anim(fw fitted PANEL 16x16 FRAMES img/moving.gif BPP 4 LEVELS 16 FIT 16x16 PAD) s1dpack_add_anim(fw grown PANEL 64x32 FRAMES img/moving.gif RESIZE 64x MODE auto) => tick.c tick.h fitted.c fitted.h grown.c grown.h
]=])

string(REPLACE "\n" ";" accepted "${accepted}")
foreach(line IN LISTS accepted)
    if(line STREQUAL "")
        continue()
    endif()
    string(FIND "${line}" " => " at)
    string(SUBSTRING "${line}" 0 ${at} call)
    math(EXPR from "${at} + 4")
    string(SUBSTRING "${line}" ${from} -1 files)
    string(REPLACE ") s1dpack_" ")\ns1dpack_" call "${call}")
    run_case("${call}" TRUE text status)
    if(NOT status EQUAL 0)
        fail("${call}" "${text}" "did not configure and build")
        continue()
    endif()
    string(REPLACE " " ";" files "${files}")
    foreach(file IN LISTS files)
        if(NOT EXISTS "${case_dir}/build/s1dpack/fw/${file}")
            fail("${call}" "${text}" "wrote no ${file}")
        endif()
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of ${case_number} cases failed")
endif()
message(STATUS "all ${case_number} cases as expected")
