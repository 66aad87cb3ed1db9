# The installed s1dconv for other CMake projects:
#
#   find_package(s1dconv 1.1 REQUIRED)
#   s1dpack_add_images(firmware LEVELS 4 IMAGES img/logo.bmp img/icons/battery.bmp)
#   s1dpack_add_image(firmware img/photo.png NAME photo_small RESIZE 160x DITHER floyd-steinberg)
#   s1dpack_add_font(firmware NAME font_16x24)
#   s1dpack_add_font(firmware NAME ter16 BDF ter-u16n.bdf CHARS 32-126,0xC4)
#   s1dpack_add_screen(firmware boot PANEL 320x240 LAYER1 img/frame.png LAYER2 img/logo.png OVERLAY xor)
#   s1dpack_add_cgram_font(firmware CGRAM 8x16)
#   s1dpack_add_anim(firmware spinner PANEL 64x32 FRAMES img/spinner.gif MODE flip)
#
# gives the imported program s1dconv::s1dpack and build rules that write
# logo.c/logo.h, battery.c/battery.h, photo_small.c/photo_small.h,
# font_16x24.c/font_16x24.h, ter16.c/ter16.h, boot.c/boot.h (a screen of
# two layers with the controller's start-up list), cgram_8x16.c/.h (the
# characters for the controller's character generator) and spinner.c/.h
# (the frames of a moving picture for the driver's s1d13700_anim) into the
# build tree, compile them into `firmware` and put their folder on its include path. A
# rule runs again when its picture or font or s1dpack itself changes, and
# only then.
# Call the functions in the folder whose CMakeLists.txt makes the target: a
# rule belongs to the folder it is written in.
#
# Every option of `s1dpack image`, `font`, `screen` and `anim` that makes
# sense in a build has a keyword here. Values are checked when the project is
# configured: their forms here, and then each rule's whole command line by
# s1dpack itself (--names), which also says what names the C pair defines,
# so that two outputs of one target cannot define the same. A wrong keyword
# or value stops the configuration with a message naming it, instead of a
# build that fails later or converts with something else than was meant.

if(CMAKE_VERSION VERSION_LESS 3.20)
    set(s1dconv_FOUND FALSE)
    set(s1dconv_NOT_FOUND_MESSAGE "s1dconv's build rules need CMake 3.20 or later")
    return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/s1dconvTargets.cmake")

# The keywords of the picture options, shared by s1dpack_add_images and
# s1dpack_add_image, and of the font options. A macro each function calls,
# not variables of the folder that found the package: the functions may be
# called in any folder.
macro(_s1dpack_keywords)
    # The picture's steps, which every command that converts pictures takes
    # (s1dpack's add_picture_options; the page's PICTURE_OPTIONS in
    # web/app.js lists the same, checked by tests/packages/picture_options_test.py).
    set(_S1DPACK_PICTURE_FLAGS PAD NEGATE)
    set(_S1DPACK_PICTURE_VALUES BACKGROUND CROP RESIZE FIT ROTATE FLIP GAMMA DITHER)
    set(_S1DPACK_IMAGE_FLAGS ${_S1DPACK_PICTURE_FLAGS} NO_INVERT PREVIEW)
    set(_S1DPACK_IMAGE_VALUES ${_S1DPACK_PICTURE_VALUES} LEVELS BPP STRIDE FORMAT LAYOUT PREVIEW_SCALE COMPRESS)
    set(_S1DPACK_FONT_FLAGS CLIP PROPORTIONAL)
    set(_S1DPACK_FONT_VALUES NAME FORMAT BDF TTF SIZE LEVELS BPP MISSING CELL COMPRESS)
    set(_S1DPACK_FONT_LISTS CHARS)
    # The largest side s1dpack takes, in pixels.
    set(_S1DPACK_MAX_SIDE 65535)
endmacro()

# Where the generated files of `target` go: one folder per target, so that two
# targets may convert the same picture with different options.
function(_s1dpack_output_dir target out_var)
    if(NOT TARGET ${target})
        message(FATAL_ERROR "s1dpack: ${target} is no target (make it before adding pictures to it)")
    endif()
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/s1dpack/${target}")
    file(MAKE_DIRECTORY "${dir}")
    target_include_directories(${target} PRIVATE "${dir}")
    set(${out_var} "${dir}" PARENT_SCOPE)
endfunction()

# Refuses a second pair of files of the same name for one target: both rules
# would write the same files.
function(_s1dpack_claim_name target name origin)
    get_property(claimed TARGET ${target} PROPERTY _S1DPACK_NAMES)
    if(name IN_LIST claimed)
        message(FATAL_ERROR "s1dpack: ${target} already has ${name}.c and ${name}.h (${origin})")
    endif()
    set_property(TARGET ${target} APPEND PROPERTY _S1DPACK_NAMES "${name}")
endfunction()

# Asks s1dpack, with the arguments of a rule's command line (ARGN), which
# names its C pair defines: --names runs every check of the command, the
# name's and the screen's included, and writes nothing. A refusal stops the
# configuration with s1dpack's own message; so does a name that another
# output of `target` defines already (two arrays, macros or include guards
# of one name in one program), `origin` saying which output this is. Other
# targets are other programs, which may define the same names.
function(_s1dpack_claim_symbols fn target origin)
    get_target_property(tool s1dconv::s1dpack LOCATION)
    execute_process(COMMAND "${tool}" ${ARGN} --names RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        # The pointer to s1dpack's help is for a command line typed by hand.
        string(REGEX REPLACE "\r?\nHilfe: [^\n]*" "" err "${err}")
        string(STRIP "${err}" err)
        message(FATAL_ERROR "${fn}: ${origin}: ${err}")
    endif()
    string(REPLACE "\r" "" out "${out}")
    string(REPLACE "\n" ";" names "${out}")
    set(keys "")
    foreach(name IN LISTS names)
        if(name STREQUAL "")
            continue()
        endif()
        # A struct tag ("struct NAME") is in a namespace of its own.
        string(REGEX REPLACE "^struct " "TAG_" key "${name}")
        if(key STREQUAL name)
            set(key "ID_${name}")
        endif()
        get_property(owner TARGET ${target} PROPERTY "_S1DPACK_DEFINED_${key}")
        if(owner)
            message(FATAL_ERROR "${fn}: ${origin} defines ${name}, which ${owner} defines too: "
                                "both are compiled into ${target}")
        endif()
        list(APPEND keys "${key}")
    endforeach()
    foreach(key IN LISTS keys)
        set_property(TARGET ${target} PROPERTY "_S1DPACK_DEFINED_${key}" "${origin}")
    endforeach()
endfunction()

# A ';' in a file name, which CMake's lists would split, is refused.
function(_s1dpack_expect_no_semicolon fn keyword value)
    if(value MATCHES ";")
        message(FATAL_ERROR "${fn}: ${keyword} ${value}: a ';' in a file name, which CMake takes for a "
                            "list separator (rename the file)")
    endif()
endfunction()

# Stops on what cmake_parse_arguments could not place (under `prefix`): words
# that are no keyword, a second value for a one-value keyword, or a keyword
# given without its value.
function(_s1dpack_reject_leftovers fn prefix)
    if(${prefix}_UNPARSED_ARGUMENTS)
        list(JOIN ${prefix}_UNPARSED_ARGUMENTS " " words)
        message(FATAL_ERROR "${fn}: unknown arguments: ${words}")
    endif()
    if(${prefix}_KEYWORDS_MISSING_VALUES)
        list(JOIN ${prefix}_KEYWORDS_MISSING_VALUES " " keywords)
        message(FATAL_ERROR "${fn}: no value given for ${keywords}")
    endif()
endfunction()

# The keyword's value must match `regex`; `form` says what it should be.
function(_s1dpack_expect fn keyword value regex form)
    if(NOT value MATCHES "${regex}")
        message(FATAL_ERROR "${fn}: ${keyword} ${value}: ${form}")
    endif()
endfunction()

# A whole number (decimal digits, as s1dpack reads them) from `min` to `max`.
function(_s1dpack_expect_number fn keyword value min max)
    string(LENGTH "${value}" digits)
    if(NOT value MATCHES "^[0-9]+$" OR digits GREATER 9 OR value LESS min OR value GREATER max)
        message(FATAL_ERROR "${fn}: ${keyword} ${value}: not a whole number from ${min} to ${max}")
    endif()
endfunction()

# "WxH" with both sides from 1 to `max`; with `one_side`, also "Wx" and "xH".
function(_s1dpack_expect_size fn keyword value max one_side)
    if(one_side)
        set(form "not of the form WxH, Wx or xH (sides 1 to ${max})")
        set(regex "^([0-9]*)x([0-9]*)$")
    else()
        set(form "not of the form WxH (sides 1 to ${max})")
        set(regex "^([0-9]+)x([0-9]+)$")
    endif()
    if(NOT value MATCHES "${regex}" OR value STREQUAL "x")
        message(FATAL_ERROR "${fn}: ${keyword} ${value}: ${form}")
    endif()
    foreach(side "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        string(LENGTH "${side}" digits)
        if(NOT side STREQUAL "" AND (digits GREATER 9 OR side LESS 1 OR side GREATER max))
            message(FATAL_ERROR "${fn}: ${keyword} ${value}: ${form}")
        endif()
    endforeach()
endfunction()

# A C identifier, for the array and its files.
function(_s1dpack_expect_name fn value)
    _s1dpack_expect(${fn} NAME "${value}" "^[A-Za-z_][A-Za-z0-9_]*$"
                    "not a C name (letters, digits and _, not starting with a digit)")
endfunction()

# A picture or font as an absolute path (relative ones from the current source
# folder) in `out_var`. It must exist now, or be the output of a rule of this
# folder: otherwise a misspelt keyword among the pictures (RESIZE_TO 64x)
# would be taken for a file and fail only when the project is built.
function(_s1dpack_input fn keyword value out_var)
    _s1dpack_expect_no_semicolon(${fn} ${keyword} "${value}")
    cmake_path(ABSOLUTE_PATH value BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE path)
    if(NOT EXISTS "${path}")
        get_source_file_property(generated "${path}" GENERATED)
        if(NOT generated)
            if(value MATCHES "^[A-Z][A-Z0-9_]*$")
                message(FATAL_ERROR "${fn}: unknown arguments: ${value}")
            endif()
            message(FATAL_ERROR "${fn}: ${keyword} ${value}: no such file, and no rule of this folder makes it")
        endif()
    endif()
    set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

# BPP 1|2|4 and LEVELS as s1dpack takes them, appended to the list
# `options_var`: LEVELS matching `levels_regex` (`levels_form` saying what it
# is not) at 2 bits a pixel, only 2 at BPP 1 and only 16 at BPP 4; without a
# BPP the command's own depth, `default_bpp`.
macro(_s1dpack_bpp_and_levels fn prefix default_bpp levels_regex levels_form options_var)
    set(_s1dpack_bpp ${default_bpp})
    if(DEFINED ${prefix}_BPP)
        _s1dpack_expect(${fn} BPP "${${prefix}_BPP}" "^[124]$" "not 1, 2 or 4")
        set(_s1dpack_bpp "${${prefix}_BPP}")
        list(APPEND ${options_var} --bpp "${${prefix}_BPP}")
    endif()
    if(DEFINED ${prefix}_LEVELS)
        if(_s1dpack_bpp STREQUAL "1")
            _s1dpack_expect(${fn} LEVELS "${${prefix}_LEVELS}" "^2$" "not 2, the one level count of BPP 1")
        elseif(_s1dpack_bpp STREQUAL "4")
            _s1dpack_expect(${fn} LEVELS "${${prefix}_LEVELS}" "^16$" "not 16, the one level count of BPP 4")
        else()
            _s1dpack_expect(${fn} LEVELS "${${prefix}_LEVELS}" "${levels_regex}" "${levels_form}")
        endif()
        list(APPEND ${options_var} -l "${${prefix}_LEVELS}")
    endif()
endmacro()

# The s1dpack image options for the picture options parsed under `prefix`,
# checked, in `out_var`; `default_bpp` the depth of the command without BPP.
# Options that are not given are not passed, so that s1dpack's defaults
# apply.
function(_s1dpack_image_options fn prefix default_bpp out_var)
    set(options -f c)
    if(DEFINED ${prefix}_FORMAT)
        _s1dpack_expect(${fn} FORMAT "${${prefix}_FORMAT}" "^c$" "gives no C source to compile (use FORMAT c)")
    endif()
    _s1dpack_bpp_and_levels(${fn} ${prefix} ${default_bpp} "^[234]$" "not 2, 3 or 4" options)
    if(DEFINED ${prefix}_STRIDE)
        _s1dpack_expect_number(${fn} STRIDE "${${prefix}_STRIDE}" 1 65535)
        list(APPEND options --stride "${${prefix}_STRIDE}")
    endif()
    # keyword, s1dpack option, accepted values (regex), what they are
    foreach(choice
            "DITHER;--dither;^(none|nearest|bayer|floyd-steinberg|atkinson)$;not none, nearest, bayer, floyd-steinberg or atkinson"
            "LAYOUT;--layout;^(packed|planes)$;not packed or planes"
            "BACKGROUND;--background;^(white|black)$;not white or black"
            "ROTATE;--rotate;^(90|180|270)$;not 90, 180 or 270"
            "FLIP;--flip;^(h|v)$;not h or v"
            "COMPRESS;--compress;^(none|lz|rle|lzb|auto)$;not none, lz, rle, lzb or auto")
        list(GET choice 0 keyword)
        list(GET choice 1 option)
        list(GET choice 2 regex)
        list(GET choice 3 form)
        if(DEFINED ${prefix}_${keyword})
            _s1dpack_expect(${fn} ${keyword} "${${prefix}_${keyword}}" "${regex}" "${form}")
            list(APPEND options ${option} "${${prefix}_${keyword}}")
        endif()
    endforeach()
    if(DEFINED ${prefix}_CROP)
        set(crop "${${prefix}_CROP}")
        set(form "not of the form X,Y,W,H (whole numbers, W and H at least 1)")
        _s1dpack_expect(${fn} CROP "${crop}" "^[0-9]+,[0-9]+,[0-9]+,[0-9]+$" "${form}")
        string(REPLACE "," ";" parts "${crop}")
        list(GET parts 0 x)
        list(GET parts 1 y)
        list(GET parts 2 w)
        list(GET parts 3 h)
        foreach(part IN ITEMS ${x} ${y} ${w} ${h})
            string(LENGTH "${part}" digits)
            if(digits GREATER 9)
                message(FATAL_ERROR "${fn}: CROP ${crop}: ${form}")
            endif()
        endforeach()
        if(w LESS 1 OR h LESS 1)
            message(FATAL_ERROR "${fn}: CROP ${crop}: ${form}")
        endif()
        list(APPEND options --crop "${crop}")
    endif()
    if(DEFINED ${prefix}_RESIZE AND DEFINED ${prefix}_FIT)
        message(FATAL_ERROR "${fn}: RESIZE ${${prefix}_RESIZE} and FIT ${${prefix}_FIT}: give one of them")
    endif()
    if(DEFINED ${prefix}_RESIZE)
        _s1dpack_expect_size(${fn} RESIZE "${${prefix}_RESIZE}" ${_S1DPACK_MAX_SIDE} TRUE)
        list(APPEND options --resize "${${prefix}_RESIZE}")
    endif()
    if(DEFINED ${prefix}_FIT)
        _s1dpack_expect_size(${fn} FIT "${${prefix}_FIT}" ${_S1DPACK_MAX_SIDE} FALSE)
        list(APPEND options --fit "${${prefix}_FIT}")
    endif()
    if(${prefix}_PAD)
        if(NOT DEFINED ${prefix}_FIT)
            message(FATAL_ERROR "${fn}: PAD: only with FIT WxH")
        endif()
        list(APPEND options --pad)
    endif()
    if(DEFINED ${prefix}_GAMMA)
        # 0.1 to 10 with at most two decimals, as s1dpack takes it.
        set(gamma "${${prefix}_GAMMA}")
        set(form "not a number from 0.1 to 10 with at most two decimals")
        if(NOT gamma MATCHES "^([0-9]+)(\\.([0-9][0-9]?))?$")
            message(FATAL_ERROR "${fn}: GAMMA ${gamma}: ${form}")
        endif()
        set(whole "${CMAKE_MATCH_1}")
        string(SUBSTRING "${CMAKE_MATCH_3}00" 0 2 fraction)
        string(LENGTH "${whole}" digits)
        if(digits GREATER 2)
            message(FATAL_ERROR "${fn}: GAMMA ${gamma}: ${form}")
        endif()
        math(EXPR hundredths "${whole} * 100 + 1${fraction} - 100")
        if(hundredths LESS 10 OR hundredths GREATER 1000)
            message(FATAL_ERROR "${fn}: GAMMA ${gamma}: ${form}")
        endif()
        list(APPEND options --gamma "${gamma}")
    endif()
    if(${prefix}_NEGATE)
        list(APPEND options --negate)
    endif()
    if(${prefix}_NO_INVERT)
        list(APPEND options --no-invert)
    endif()
    if(DEFINED ${prefix}_PREVIEW_SCALE)
        if(NOT ${prefix}_PREVIEW)
            message(FATAL_ERROR "${fn}: PREVIEW_SCALE ${${prefix}_PREVIEW_SCALE}: only with PREVIEW")
        endif()
        _s1dpack_expect_number(${fn} PREVIEW_SCALE "${${prefix}_PREVIEW_SCALE}" 1 16)
        list(APPEND options --preview-scale "${${prefix}_PREVIEW_SCALE}")
    endif()
    set(${out_var} "${options}" PARENT_SCOPE)
endfunction()

# One rule: `s1dpack image` turns `picture` into NAME.c and NAME.h (and with
# PREVIEW NAME.png) in the target's folder and adds them to its sources.
# Without a NAME, the files are named after the picture and s1dpack makes the
# C symbol from that name by its own rule.
function(_s1dpack_image_rule target picture name options preview comment)
    if(name STREQUAL "")
        cmake_path(GET picture STEM LAST_ONLY name)
    else()
        list(APPEND options -n "${name}")
    endif()
    _s1dpack_output_dir(${target} dir)
    _s1dpack_claim_name(${target} "${name}" "${comment}")
    set(outputs "${dir}/${name}.c" "${dir}/${name}.h")
    if(preview)
        list(APPEND outputs "${dir}/${name}.png")
        list(APPEND options --preview "${dir}/${name}.png")
    endif()
    _s1dpack_claim_symbols(${fn} ${target} "${comment}" image ${options} -o "${dir}/${name}.c" "${picture}")
    # DEPENDS on the imported target makes the rule depend on the program's
    # file: a new s1dpack converts every picture again. s1dpack leaves a file
    # whose content stays as it was, so the stamp says when the rule last
    # ran, and only what includes a file that changed is compiled again.
    add_custom_command(
        OUTPUT "${dir}/${name}.stamp"
        BYPRODUCTS ${outputs}
        COMMAND s1dconv::s1dpack image ${options} -o "${dir}/${name}.c" "${picture}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${dir}/${name}.stamp"
        DEPENDS "${picture}" s1dconv::s1dpack
        COMMENT "s1dpack: ${comment}"
        VERBATIM)
    target_sources(${target} PRIVATE "${dir}/${name}.stamp" "${dir}/${name}.c" "${dir}/${name}.h")
endfunction()

# s1dpack_add_images(<target> IMAGES <picture>... [picture options])
#
# One rule per picture, all with the same options: NAME.c and NAME.h, NAME
# being the picture's file name without its extension (img/logo.bmp gives
# logo.c, logo.h and the array `logo`). Picture options (each passed to
# s1dpack only when given):
#   LEVELS 2|3|4            FORMAT c               DITHER none|nearest|bayer|floyd-steinberg|atkinson
#   BPP 1|2|4 (LEVELS only 2 at 1, only 16 at 4)   STRIDE <bytes a row, 1..65535>
#   LAYOUT packed|planes    BACKGROUND white|black NO_INVERT
#   CROP X,Y,W,H            RESIZE WxH|Wx|xH       FIT WxH [PAD]
#   ROTATE 90|180|270       FLIP h|v               NEGATE          GAMMA G (0.1 to 10)
#   PREVIEW [PREVIEW_SCALE 1..16]: also NAME.png, what the panel shows
#   COMPRESS none|lz|rle|lzb|auto: the bytes as a stream for s1dpack/unpack.h (s1dconv::unpack)
function(s1dpack_add_images target)
    set(fn s1dpack_add_images)
    _s1dpack_keywords()
    cmake_parse_arguments(PARSE_ARGV 1 arg "${_S1DPACK_IMAGE_FLAGS}" "${_S1DPACK_IMAGE_VALUES}" "IMAGES")
    _s1dpack_reject_leftovers(${fn} arg)
    if(NOT arg_IMAGES)
        message(FATAL_ERROR "${fn}: no IMAGES given")
    endif()
    _s1dpack_image_options(${fn} arg 2 options)
    foreach(image IN LISTS arg_IMAGES)
        _s1dpack_input(${fn} IMAGES "${image}" picture)
        _s1dpack_image_rule(${target} "${picture}" "" "${options}" "${arg_PREVIEW}" "${image}")
    endforeach()
endfunction()

# s1dpack_add_image(<target> <picture> [NAME <name>] [picture options])
#
# One picture with options of its own, as NAME.c and NAME.h with the array
# NAME (default: as s1dpack_add_images names it). The picture options
# are those of s1dpack_add_images.
function(s1dpack_add_image target image)
    set(fn s1dpack_add_image)
    _s1dpack_keywords()
    if(image IN_LIST _S1DPACK_IMAGE_FLAGS OR image IN_LIST _S1DPACK_IMAGE_VALUES OR image STREQUAL "NAME")
        message(FATAL_ERROR "${fn}: the picture comes before the options, not ${image}")
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 arg "${_S1DPACK_IMAGE_FLAGS}" "NAME;${_S1DPACK_IMAGE_VALUES}" "")
    _s1dpack_reject_leftovers(${fn} arg)
    _s1dpack_input(${fn} picture "${image}" picture)
    set(name "")
    set(comment "${image}")
    if(DEFINED arg_NAME)
        _s1dpack_expect_name(${fn} "${arg_NAME}")
        set(name "${arg_NAME}")
        string(APPEND comment " as ${name}")
    endif()
    _s1dpack_image_options(${fn} arg 2 options)
    _s1dpack_image_rule(${target} "${picture}" "${name}" "${options}" "${arg_PREVIEW}" "${comment}")
endfunction()

# A font of the user's, BDF or TTF (one of them), parsed under `prefix`: its
# file, absolute, in `file_var` ("" for none), added to the s1dpack options
# in the list `options_var` and to the rule's dependencies in `depends_var`.
function(_s1dpack_font_file fn prefix options_var depends_var file_var)
    if(DEFINED ${prefix}_BDF AND DEFINED ${prefix}_TTF)
        message(FATAL_ERROR "${fn}: BDF ${${prefix}_BDF} and TTF ${${prefix}_TTF}: give one of them")
    endif()
    set(font_file "")
    foreach(kind BDF TTF)
        if(DEFINED ${prefix}_${kind})
            _s1dpack_input(${fn} ${kind} "${${prefix}_${kind}}" font_file)
            string(TOLOWER ${kind} option)
            list(APPEND ${options_var} --${option} "${font_file}")
            list(APPEND ${depends_var} "${font_file}")
        endif()
    endforeach()
    set(${options_var} "${${options_var}}" PARENT_SCOPE)
    set(${depends_var} "${${depends_var}}" PARENT_SCOPE)
    set(${file_var} "${font_file}" PARENT_SCOPE)
endfunction()

# SIZE, a TrueType font's pixel height, parsed under `prefix`: TTF needs it
# and nothing else takes it; appended to the list `options_var`.
function(_s1dpack_ttf_size fn prefix options_var)
    if(DEFINED ${prefix}_TTF AND NOT DEFINED ${prefix}_SIZE)
        message(FATAL_ERROR "${fn}: TTF ${${prefix}_TTF}: needs SIZE, the pixel height")
    endif()
    if(DEFINED ${prefix}_SIZE)
        if(NOT DEFINED ${prefix}_TTF)
            message(FATAL_ERROR "${fn}: SIZE ${${prefix}_SIZE}: only with TTF")
        endif()
        _s1dpack_expect_number(${fn} SIZE "${${prefix}_SIZE}" 1 1024)
        list(APPEND ${options_var} --size "${${prefix}_SIZE}")
        set(${options_var} "${${options_var}}" PARENT_SCOPE)
    endif()
endfunction()

# s1dpack_add_font(<target> [NAME <name>] [FORMAT c]
#                  [BDF <file> | TTF <file> SIZE <px>] [LEVELS 2|4] [BPP 1|2|4]
#                  [CHARS <list>...] [MISSING error|blank] [CELL WxH] [CLIP] [PROPORTIONAL]
#                  [COMPRESS none|lz|rle|lzb|auto])
#
# `s1dpack font -f c`: NAME.c and NAME.h. Without BDF or TTF the built-in
# 16 x 24 font (NAME default font_16x24); with one, that font (NAME default:
# its file name without the extension, made a C name). CHARS takes code
# points and ranges, in one value (32-126,0xC4) or several (32-126 0xC4).
# The other options need BDF or TTF, as in s1dpack.
function(s1dpack_add_font target)
    set(fn s1dpack_add_font)
    _s1dpack_keywords()
    cmake_parse_arguments(PARSE_ARGV 1 arg "${_S1DPACK_FONT_FLAGS}" "${_S1DPACK_FONT_VALUES}"
                          "${_S1DPACK_FONT_LISTS}")
    _s1dpack_reject_leftovers(${fn} arg)
    if(DEFINED arg_FORMAT)
        _s1dpack_expect(${fn} FORMAT "${arg_FORMAT}" "^c$" "gives no C source to compile (use FORMAT c)")
    endif()

    set(options -f c)
    set(depends s1dconv::s1dpack)
    _s1dpack_font_file(${fn} arg options depends font_file)
    if(NOT font_file)
        foreach(keyword SIZE LEVELS CHARS MISSING CELL CLIP PROPORTIONAL)
            if((keyword IN_LIST _S1DPACK_FONT_FLAGS AND arg_${keyword}) OR
               (NOT keyword IN_LIST _S1DPACK_FONT_FLAGS AND DEFINED arg_${keyword}))
                message(FATAL_ERROR "${fn}: ${keyword}: only with a font of your own (BDF or TTF)")
            endif()
        endforeach()
    endif()
    _s1dpack_ttf_size(${fn} arg options)
    _s1dpack_bpp_and_levels(${fn} arg 2 "^[24]$" "not 2 or 4" options)
    if(DEFINED arg_CHARS)
        list(JOIN arg_CHARS "," chars)
        _s1dpack_expect_chars(${fn} "${chars}")
        list(APPEND options --chars "${chars}")
    endif()
    if(DEFINED arg_MISSING)
        _s1dpack_expect(${fn} MISSING "${arg_MISSING}" "^(error|blank)$" "not error or blank")
        list(APPEND options --missing "${arg_MISSING}")
    endif()
    if(DEFINED arg_CELL)
        _s1dpack_expect_size(${fn} CELL "${arg_CELL}" 1024 FALSE)
        list(APPEND options --cell "${arg_CELL}")
    endif()
    if(arg_CLIP)
        list(APPEND options --clip)
    endif()
    if(arg_PROPORTIONAL)
        list(APPEND options --proportional)
    endif()
    if(DEFINED arg_COMPRESS)
        _s1dpack_expect(${fn} COMPRESS "${arg_COMPRESS}" "^(none|lz|rle|lzb|auto)$" "not none, lz, rle, lzb or auto")
        list(APPEND options --compress "${arg_COMPRESS}")
    endif()

    # Without a NAME the files keep the font file's name (a TrueType font's
    # with its pixel height), as s1dpack names them, and s1dpack makes the C
    # symbol from that name by its own rule.
    set(name_option "")
    if(DEFINED arg_NAME)
        _s1dpack_expect_name(${fn} "${arg_NAME}")
        set(name "${arg_NAME}")
        set(name_option -n "${name}")
    elseif(font_file)
        cmake_path(GET font_file STEM LAST_ONLY name)
        if(DEFINED arg_TTF)
            string(APPEND name "_${arg_SIZE}")
        endif()
    else()
        set(name font_16x24)
    endif()

    list(APPEND options ${name_option})
    _s1dpack_font_rule(${fn} ${target} "${name}" "${options}" "${depends}" "font ${name}")
endfunction()

# One rule: `s1dpack font` with `options` writes NAME.c and NAME.h in the
# target's folder and adds them to its sources; the rule depends on
# `depends`.
function(_s1dpack_font_rule fn target name options depends comment)
    _s1dpack_output_dir(${target} dir)
    _s1dpack_claim_name(${target} "${name}" "${comment}")
    _s1dpack_claim_symbols(${fn} ${target} "${comment}" font ${options} -o "${dir}/${name}.c")
    # A stamp, as for the pictures: an unchanged header is left as it was.
    add_custom_command(
        OUTPUT "${dir}/${name}.stamp"
        BYPRODUCTS "${dir}/${name}.c" "${dir}/${name}.h"
        COMMAND s1dconv::s1dpack font ${options} -o "${dir}/${name}.c"
        COMMAND "${CMAKE_COMMAND}" -E touch "${dir}/${name}.stamp"
        DEPENDS ${depends}
        COMMENT "s1dpack: ${comment}"
        VERBATIM)
    target_sources(${target} PRIVATE "${dir}/${name}.stamp" "${dir}/${name}.c" "${dir}/${name}.h")
endfunction()

# s1dpack_add_cgram_font(<target> [NAME <name>] [CGRAM 8x8|8x16] [FIRST_CODE <code> | BESIDE_ROM]
#                        [BDF <file> | TTF <file> SIZE <px>] [CHARS <list>...]
#                        [MISSING error|blank] [CLIP] [COMPRESS none|lz|rle|lzb|auto] [FORMAT c])
#
# `s1dpack font --cgram -f c`: characters for the controller's character
# generator RAM, 8 x 8 (the default) or 8 x 16 pixels at one bit, glyph i
# the character code FIRST_CODE + i (or, BESIDE_ROM, the codes beside the
# controller's character ROM, as s1dpack places them), as NAME.c and NAME.h. Without BDF or
# TTF the built-in font halved (NAME default cgram_8x8 or cgram_8x16);
# with one, that font (NAME default as s1dpack_add_font names it).
function(s1dpack_add_cgram_font target)
    set(fn s1dpack_add_cgram_font)
    cmake_parse_arguments(PARSE_ARGV 1 arg "CLIP;BESIDE_ROM"
                          "NAME;CGRAM;FIRST_CODE;FORMAT;BDF;TTF;SIZE;MISSING;COMPRESS" "CHARS")
    _s1dpack_reject_leftovers(${fn} arg)
    if(DEFINED arg_FORMAT)
        _s1dpack_expect(${fn} FORMAT "${arg_FORMAT}" "^c$" "gives no C source to compile (use FORMAT c)")
    endif()
    set(cgram 8x8)
    if(DEFINED arg_CGRAM)
        _s1dpack_expect(${fn} CGRAM "${arg_CGRAM}" "^8x(8|16)$" "not 8x8 or 8x16")
        set(cgram "${arg_CGRAM}")
    endif()
    set(options -f c --cgram ${cgram})
    if(DEFINED arg_FIRST_CODE)
        _s1dpack_expect_number(${fn} FIRST_CODE "${arg_FIRST_CODE}" 0 255)
        list(APPEND options --first-code "${arg_FIRST_CODE}")
    endif()
    set(depends s1dconv::s1dpack)
    _s1dpack_font_file(${fn} arg options depends font_file)
    _s1dpack_ttf_size(${fn} arg options)
    # Named as s1dpack_add_font names it, or for the built-in font the cell.
    string(REPLACE "8x" "cgram_8x" name "${cgram}")
    if(font_file)
        cmake_path(GET font_file STEM LAST_ONLY name)
    endif()
    if(DEFINED arg_SIZE)
        string(APPEND name "_${arg_SIZE}")
    endif()
    if(DEFINED arg_CHARS)
        list(JOIN arg_CHARS "," chars)
        _s1dpack_expect_chars(${fn} "${chars}")
        list(APPEND options --chars "${chars}")
    endif()
    if(DEFINED arg_MISSING)
        _s1dpack_expect(${fn} MISSING "${arg_MISSING}" "^(error|blank)$" "not error or blank")
        list(APPEND options --missing "${arg_MISSING}")
    endif()
    if(arg_CLIP)
        list(APPEND options --clip)
    endif()
    # The codes beside the controller's character ROM (M0 = 0); s1dpack says
    # where they lie and with which cell.
    if(arg_BESIDE_ROM)
        list(APPEND options --beside-rom)
    endif()
    if(DEFINED arg_COMPRESS)
        _s1dpack_expect(${fn} COMPRESS "${arg_COMPRESS}" "^(none|lz|rle|lzb|auto)$" "not none, lz, rle, lzb or auto")
        list(APPEND options --compress "${arg_COMPRESS}")
    endif()
    if(DEFINED arg_NAME)
        _s1dpack_expect_name(${fn} "${arg_NAME}")
        set(name "${arg_NAME}")
        list(APPEND options -n "${name}")
    endif()
    _s1dpack_font_rule(${fn} ${target} "${name}" "${options}" "${depends}" "CGRAM font ${name}")
endfunction()

# The controller's options that a screen and an animation share: the
# caller's VRAM, TCR, CLOCK, CLOCK_DIV and FRAME_RATE, appended to the list
# `options_var` in the forms s1dpack takes.
function(_s1dpack_controller_options fn options_var)
    set(options ${${options_var}})
    if(DEFINED arg_VRAM)
        _s1dpack_expect_number(${fn} VRAM "${arg_VRAM}" 1 65536)
        list(APPEND options --vram "${arg_VRAM}")
    endif()
    if(DEFINED arg_TCR)
        _s1dpack_expect_number(${fn} TCR "${arg_TCR}" 0 255)
        list(APPEND options --tcr "${arg_TCR}")
    endif()
    # The clock and the frame rate; whether they agree is s1dpack's to say.
    foreach(passed "CLOCK;--clock" "CLOCK_DIV;--clock-div" "FRAME_RATE;--frame-rate")
        list(GET passed 0 keyword)
        list(GET passed 1 option)
        if(DEFINED arg_${keyword})
            list(APPEND options ${option} "${arg_${keyword}}")
        endif()
    endforeach()
    set(${options_var} ${options} PARENT_SCOPE)
endfunction()

# The caller's PREVIEW, a PNG of what the panel shows: its absolute path
# (its folder made) appended to the list `outputs_var`, and --preview with
# it to `options_var`.
function(_s1dpack_preview_output fn outputs_var options_var)
    if(NOT DEFINED arg_PREVIEW)
        return()
    endif()
    _s1dpack_expect_no_semicolon(${fn} PREVIEW "${arg_PREVIEW}")
    cmake_path(ABSOLUTE_PATH arg_PREVIEW BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
               OUTPUT_VARIABLE preview)
    cmake_path(GET preview PARENT_PATH preview_dir)
    file(MAKE_DIRECTORY "${preview_dir}")
    set(${outputs_var} ${${outputs_var}} "${preview}" PARENT_SCOPE)
    set(${options_var} ${${options_var}} --preview "${preview}" PARENT_SCOPE)
endfunction()

# s1dpack_add_screen(<target> <name> PANEL WxH (LAYER1 <picture> | TEXT1 <file.txt>)
#                    [LAYER2 <picture> [LAYER3 <picture>]]
#                    [TEXT_FONT builtin|<file.bdf>|<file.ttf>] [TEXT_SIZE <px>] [CGRAM 8x8|8x16]
#                    [BPP 1|2|4] [OVERLAY or|xor|and|por] [VRAM <bytes>] [TCR <n>] [STRIDE <bytes>]
#                    [CLOCK <value>] [CLOCK_DIV <value>] [FRAME_RATE <value>]
#                    [VIRTUAL WxH [VIEW X,Y]]
#                    [COMPRESS none|lz|rle|lzb|auto] [PREVIEW <file.png> [PREVIEW_SCALE 1..16]]
#                    [picture options])
#
# `s1dpack screen -f c`: NAME.c and NAME.h, the controller's start-up list
# NAME_init and the layers NAME_layer1 ... for a panel of W x H pixels. BPP
# is 1 unless given (the controller's mode after reset, and the only depth
# with several layers), OVERLAY or, VRAM 32768, TCR and STRIDE as small as
# the panel allows. TEXT1 makes layer 1 text drawn from the CGRAM in the
# font TEXT_FONT (the built-in one halved unless given; TEXT_SIZE with a
# TrueType font), in cells of CGRAM (8x8 unless given). CLOCK, CLOCK_DIV and
# FRAME_RATE go to s1dpack's --clock, --clock-div and --frame-rate as they
# are. VIRTUAL lays the layers out on a virtual screen of W x H pixels,
# of which the panel shows the window at VIEW (0,0 unless given), moved by
# the driver's s1d13700_scroll_to. PREVIEW also writes what the panel shows,
# a path from the current
# binary folder. The picture options of s1dpack_add_images (LEVELS, DITHER,
# GAMMA, NEGATE, BACKGROUND, NO_INVERT, CROP, RESIZE, FIT, PAD, ROTATE,
# FLIP) apply to every layer. Whether the screen can be (its lines, its
# rows, TCR, STRIDE, every layer within VRAM) is s1dpack's to say, asked
# when the project is configured.
function(s1dpack_add_screen target name)
    set(fn s1dpack_add_screen)
    _s1dpack_keywords()
    set(flags ${_S1DPACK_PICTURE_FLAGS} NO_INVERT)
    set(values ${_S1DPACK_PICTURE_VALUES} PANEL LAYER1 LAYER2 LAYER3 TEXT1 TEXT_FONT TEXT_SIZE CGRAM BPP LEVELS
        OVERLAY VRAM TCR STRIDE CLOCK CLOCK_DIV FRAME_RATE VIRTUAL VIEW FORMAT PREVIEW PREVIEW_SCALE COMPRESS)
    if(name IN_LIST flags OR name IN_LIST values OR name STREQUAL "NAME")
        message(FATAL_ERROR "${fn}: the name comes before the options, not ${name}")
    endif()
    _s1dpack_expect_name(${fn} "${name}")
    cmake_parse_arguments(PARSE_ARGV 2 arg "${flags}" "${values}" "")
    _s1dpack_reject_leftovers(${fn} arg)
    _s1dpack_image_options(${fn} arg 1 options)

    if(NOT DEFINED arg_PANEL)
        message(FATAL_ERROR "${fn}: no PANEL given")
    endif()
    _s1dpack_expect_size(${fn} PANEL "${arg_PANEL}" ${_S1DPACK_MAX_SIDE} FALSE)

    set(layer_options "")
    set(depends s1dconv::s1dpack)
    if(DEFINED arg_TEXT1 AND DEFINED arg_LAYER1)
        message(FATAL_ERROR "${fn}: LAYER1 ${arg_LAYER1} and TEXT1 ${arg_TEXT1}: give one of them")
    endif()
    if(DEFINED arg_TEXT1)
        _s1dpack_input(${fn} TEXT1 "${arg_TEXT1}" text)
        list(APPEND layer_options --text1 "${text}")
        list(APPEND depends "${text}")
    else()
        foreach(keyword TEXT_FONT TEXT_SIZE CGRAM)
            if(DEFINED arg_${keyword})
                message(FATAL_ERROR "${fn}: ${keyword}: only with TEXT1, a text layer")
            endif()
        endforeach()
    endif()
    set(layers 0)
    if(DEFINED arg_TEXT1)
        set(layers 1)
    endif()
    foreach(layer 1 2 3)
        if(NOT DEFINED arg_LAYER${layer})
            continue()
        endif()
        math(EXPR previous "${layer} - 1")
        if(NOT layers EQUAL previous)
            message(FATAL_ERROR "${fn}: LAYER${layer}: needs LAYER${previous}")
        endif()
        _s1dpack_input(${fn} LAYER${layer} "${arg_LAYER${layer}}" picture)
        list(APPEND layer_options --layer${layer} "${picture}")
        list(APPEND depends "${picture}")
        set(layers ${layer})
    endforeach()
    if(layers EQUAL 0)
        message(FATAL_ERROR "${fn}: no LAYER1 given (or TEXT1)")
    endif()
    if(DEFINED arg_TEXT_FONT)
        if(arg_TEXT_FONT STREQUAL "builtin")
            list(APPEND options --text-font builtin)
        else()
            _s1dpack_input(${fn} TEXT_FONT "${arg_TEXT_FONT}" font_file)
            list(APPEND options --text-font "${font_file}")
            list(APPEND depends "${font_file}")
        endif()
    endif()
    if(DEFINED arg_TEXT_SIZE)
        _s1dpack_expect_number(${fn} TEXT_SIZE "${arg_TEXT_SIZE}" 1 1024)
        list(APPEND options --text-size "${arg_TEXT_SIZE}")
    endif()
    if(DEFINED arg_CGRAM)
        _s1dpack_expect(${fn} CGRAM "${arg_CGRAM}" "^8x(8|16)$" "not 8x8 or 8x16")
        list(APPEND options --cgram "${arg_CGRAM}")
    endif()

    if(DEFINED arg_OVERLAY)
        _s1dpack_expect(${fn} OVERLAY "${arg_OVERLAY}" "^(or|xor|and|por)$" "not or, xor, and or por")
        list(APPEND options --overlay "${arg_OVERLAY}")
    endif()
    _s1dpack_controller_options(${fn} options)
    # The virtual screen and the window's start; whether the window lies on
    # it is s1dpack's to say.
    if(DEFINED arg_VIRTUAL)
        _s1dpack_expect_size(${fn} VIRTUAL "${arg_VIRTUAL}" ${_S1DPACK_MAX_SIDE} FALSE)
        list(APPEND options --virtual "${arg_VIRTUAL}")
    endif()
    if(DEFINED arg_VIEW)
        if(NOT DEFINED arg_VIRTUAL)
            message(FATAL_ERROR "${fn}: VIEW: only with VIRTUAL, a virtual screen")
        endif()
        _s1dpack_expect(${fn} VIEW "${arg_VIEW}" "^[0-9]+,[0-9]+$" "not of the form X,Y (whole numbers)")
        list(APPEND options --view "${arg_VIEW}")
    endif()

    _s1dpack_output_dir(${target} dir)
    _s1dpack_claim_name(${target} "${name}" "screen ${name}")
    set(outputs "${dir}/${name}.c" "${dir}/${name}.h")
    _s1dpack_preview_output(${fn} outputs options)
    set(command screen --panel "${arg_PANEL}" ${layer_options} ${options} -n "${name}" -o "${dir}/${name}.c")
    _s1dpack_claim_symbols(${fn} ${target} "screen ${name}" ${command})
    # A stamp, as for the pictures: an unchanged header is left as it was.
    add_custom_command(
        OUTPUT "${dir}/${name}.stamp"
        BYPRODUCTS ${outputs}
        COMMAND s1dconv::s1dpack ${command}
        COMMAND "${CMAKE_COMMAND}" -E touch "${dir}/${name}.stamp"
        DEPENDS ${depends}
        COMMENT "s1dpack: screen ${name}"
        VERBATIM)
    target_sources(${target} PRIVATE "${dir}/${name}.stamp" "${dir}/${name}.c" "${dir}/${name}.h")
endfunction()

# s1dpack_add_anim(<target> <name> PANEL WxH FRAMES <picture>...
#                  [MODE auto|flip|stream] [DELAY <ms>]
#                  [BPP 1|2|4] [VRAM <bytes>] [TCR <n>] [CLOCK <value>] [CLOCK_DIV <value>]
#                  [FRAME_RATE <value>] [COMPRESS none|lz|rle|lzb|auto]
#                  [PREVIEW <file.png> [PREVIEW_SCALE 1..16]] [picture options])
#
# `s1dpack anim -f c`: NAME.c and NAME.h, a moving picture on one graphics
# layer of a panel of W x H pixels: the start-up list, every frame's stream,
# their delays and what the driver's s1d13700_anim needs (NAME_ANIM_INIT).
# FRAMES is one animated GIF, or several pictures shown one after another
# (a GIF among them gives its first frame), each DELAY milliseconds (100
# unless given; with one GIF, DELAY replaces its own delays). MODE auto (the
# default) keeps every frame whole in the display memory when they all fit
# (flip), else writes what changes (stream). BPP, VRAM, TCR, CLOCK,
# CLOCK_DIV, FRAME_RATE, COMPRESS, PREVIEW (an animated PNG, a path from
# the current binary folder) and the picture options (LEVELS, DITHER, GAMMA,
# NEGATE, BACKGROUND, NO_INVERT, CROP, RESIZE, FIT, PAD, ROTATE, FLIP, for
# every frame) are those of s1dpack_add_screen. Whether the frames fit and
# the animation can be is s1dpack's to say, asked when the project is
# configured.
function(s1dpack_add_anim target name)
    set(fn s1dpack_add_anim)
    _s1dpack_keywords()
    set(flags ${_S1DPACK_PICTURE_FLAGS} NO_INVERT)
    set(values ${_S1DPACK_PICTURE_VALUES} PANEL MODE DELAY BPP LEVELS VRAM TCR CLOCK CLOCK_DIV FRAME_RATE FORMAT
        PREVIEW PREVIEW_SCALE COMPRESS)
    set(lists FRAMES)
    if(name IN_LIST flags OR name IN_LIST values OR name IN_LIST lists OR name STREQUAL "NAME")
        message(FATAL_ERROR "${fn}: the name comes before the options, not ${name}")
    endif()
    _s1dpack_expect_name(${fn} "${name}")
    cmake_parse_arguments(PARSE_ARGV 2 arg "${flags}" "${values}" "${lists}")
    _s1dpack_reject_leftovers(${fn} arg)
    _s1dpack_image_options(${fn} arg 1 options)

    if(NOT DEFINED arg_PANEL)
        message(FATAL_ERROR "${fn}: no PANEL given")
    endif()
    _s1dpack_expect_size(${fn} PANEL "${arg_PANEL}" ${_S1DPACK_MAX_SIDE} FALSE)
    if(NOT arg_FRAMES)
        message(FATAL_ERROR "${fn}: no FRAMES given")
    endif()
    set(frames "")
    set(depends s1dconv::s1dpack)
    foreach(frame IN LISTS arg_FRAMES)
        _s1dpack_input(${fn} FRAMES "${frame}" picture)
        list(APPEND frames "${picture}")
        list(APPEND depends "${picture}")
    endforeach()

    if(DEFINED arg_MODE)
        _s1dpack_expect(${fn} MODE "${arg_MODE}" "^(auto|flip|stream)$" "not auto, flip or stream")
        list(APPEND options --mode "${arg_MODE}")
    endif()
    if(DEFINED arg_DELAY)
        _s1dpack_expect_number(${fn} DELAY "${arg_DELAY}" 1 655350)
        list(APPEND options --delay "${arg_DELAY}")
    endif()
    _s1dpack_controller_options(${fn} options)

    _s1dpack_output_dir(${target} dir)
    _s1dpack_claim_name(${target} "${name}" "anim ${name}")
    set(outputs "${dir}/${name}.c" "${dir}/${name}.h")
    _s1dpack_preview_output(${fn} outputs options)
    set(command anim --panel "${arg_PANEL}" ${options} -n "${name}" -o "${dir}/${name}.c" ${frames})
    _s1dpack_claim_symbols(${fn} ${target} "anim ${name}" ${command})
    # A stamp, as for the pictures: an unchanged header is left as it was.
    add_custom_command(
        OUTPUT "${dir}/${name}.stamp"
        BYPRODUCTS ${outputs}
        COMMAND s1dconv::s1dpack ${command}
        COMMAND "${CMAKE_COMMAND}" -E touch "${dir}/${name}.stamp"
        DEPENDS ${depends}
        COMMENT "s1dpack: anim ${name}"
        VERBATIM)
    target_sources(${target} PRIVATE "${dir}/${name}.stamp" "${dir}/${name}.c" "${dir}/${name}.h")
endfunction()

# CHARS: code points (decimal, or hexadecimal after 0x) and ranges FIRST-LAST,
# comma separated, each up to U+10FFFF and each range rising.
function(_s1dpack_expect_chars fn chars)
    set(form "not a list of code points and ranges such as 32-126,0xC4 (up to 0x10FFFF, ranges rising)")
    set(number "(0[xX][0-9A-Fa-f]+|[0-9]+)")
    string(REPLACE "," ";" items "${chars}")
    if(chars MATCHES "(^|,)(,|$)")
        message(FATAL_ERROR "${fn}: CHARS ${chars}: ${form}")
    endif()
    foreach(item IN LISTS items)
        string(STRIP "${item}" item)
        if(NOT item MATCHES "^${number}( *- *${number})?$")
            message(FATAL_ERROR "${fn}: CHARS ${chars}: ${form}")
        endif()
        set(first "${CMAKE_MATCH_1}")
        set(last "${CMAKE_MATCH_3}")
        if(last STREQUAL "")
            set(last "${first}")
        endif()
        foreach(point first last)
            string(LENGTH "${${point}}" digits)
            if(digits GREATER 8)
                message(FATAL_ERROR "${fn}: CHARS ${chars}: ${form}")
            endif()
            math(EXPR ${point} "${${point}}")
        endforeach()
        if(first GREATER 1114111 OR last GREATER 1114111 OR first GREATER last)
            message(FATAL_ERROR "${fn}: CHARS ${chars}: ${form}")
        endif()
    endforeach()
endfunction()

# The decoders of compressed outputs (s1dpack/unpack.h, header-only C99), for
# firmware built with CMake: target_link_libraries(firmware PRIVATE
# s1dconv::unpack), or S1DCONV_INCLUDE_DIR on its include path.
get_filename_component(S1DCONV_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)
if(NOT TARGET s1dconv::unpack)
    add_library(s1dconv::unpack INTERFACE IMPORTED)
    set_target_properties(s1dconv::unpack PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${S1DCONV_INCLUDE_DIR}")
endif()
