# The installed s1dconv for other CMake projects:
#
#   find_package(s1dconv 1.1 REQUIRED)
#   s1dpack_add_images(firmware LEVELS 4 FORMAT c IMAGES img/logo.bmp img/icons/battery.bmp)
#   s1dpack_add_font(firmware NAME font_16x24)
#
# gives the imported program s1dconv::s1dpack and build rules that write
# logo.c/logo.h, battery.c/battery.h and font_16x24.c/font_16x24.h into the
# build tree, compile them into `firmware` and put their folder on its include
# path. A rule runs again when its picture or s1dpack itself changes, and only
# then. Call the functions in the folder whose CMakeLists.txt makes the target:
# a rule belongs to the folder it is written in.

if(CMAKE_VERSION VERSION_LESS 3.20)
    set(s1dconv_FOUND FALSE)
    set(s1dconv_NOT_FOUND_MESSAGE "s1dconv's build rules need CMake 3.20 or later")
    return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/s1dconvTargets.cmake")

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

# s1dpack_add_images(<target> IMAGES <picture>...
#                    [LEVELS 2|3|4] [FORMAT c] [DITHER <mode>] [LAYOUT <layout>]
#                    [BACKGROUND <colour>] [NO_INVERT])
#
# One rule per picture: `s1dpack image` writes NAME.c and NAME.h, NAME being
# the picture's file name without its extension (img/logo.bmp gives logo.c
# and logo.h; the C symbol follows s1dpack's own rule). Relative paths are
# taken from the current source folder. The options are handed to s1dpack as
# -l, --dither, --layout, --background and --no-invert, and only when given,
# so that s1dpack's defaults apply otherwise. FORMAT can only be c: the other
# formats are no C sources to compile.
function(s1dpack_add_images target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_INVERT" "LEVELS;FORMAT;DITHER;LAYOUT;BACKGROUND" "IMAGES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "s1dpack_add_images: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "s1dpack_add_images: no value given for ${arg_KEYWORDS_MISSING_VALUES}")
    endif()
    if(NOT arg_IMAGES)
        message(FATAL_ERROR "s1dpack_add_images: no IMAGES given")
    endif()
    if(DEFINED arg_FORMAT AND NOT arg_FORMAT STREQUAL "c")
        message(FATAL_ERROR "s1dpack_add_images: FORMAT ${arg_FORMAT} gives no C source; use FORMAT c")
    endif()

    set(options -f c)
    if(DEFINED arg_LEVELS)
        list(APPEND options -l "${arg_LEVELS}")
    endif()
    if(DEFINED arg_DITHER)
        list(APPEND options --dither "${arg_DITHER}")
    endif()
    if(DEFINED arg_LAYOUT)
        list(APPEND options --layout "${arg_LAYOUT}")
    endif()
    if(DEFINED arg_BACKGROUND)
        list(APPEND options --background "${arg_BACKGROUND}")
    endif()
    if(arg_NO_INVERT)
        list(APPEND options --no-invert)
    endif()

    _s1dpack_output_dir(${target} dir)
    foreach(image IN LISTS arg_IMAGES)
        cmake_path(ABSOLUTE_PATH image BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE picture)
        cmake_path(GET picture STEM LAST_ONLY name)
        _s1dpack_claim_name(${target} "${name}" "${image}")
        # DEPENDS on the imported target makes the rule depend on the
        # program's file: a new s1dpack converts every picture again.
        add_custom_command(
            OUTPUT "${dir}/${name}.c" "${dir}/${name}.h"
            COMMAND s1dconv::s1dpack image ${options} -o "${dir}/${name}.c" "${picture}"
            DEPENDS "${picture}" s1dconv::s1dpack
            COMMENT "s1dpack: ${image}"
            VERBATIM)
        target_sources(${target} PRIVATE "${dir}/${name}.c" "${dir}/${name}.h")
    endforeach()
endfunction()

# s1dpack_add_font(<target> [NAME <name>])
#
# `s1dpack font -f c -n <name>`: the built-in 16 x 24 font as <name>.c and
# <name>.h (default font_16x24).
function(s1dpack_add_font target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "s1dpack_add_font: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "s1dpack_add_font: no value given for ${arg_KEYWORDS_MISSING_VALUES}")
    endif()
    if(NOT DEFINED arg_NAME)
        set(arg_NAME font_16x24)
    endif()

    _s1dpack_output_dir(${target} dir)
    _s1dpack_claim_name(${target} "${arg_NAME}" "font")
    add_custom_command(
        OUTPUT "${dir}/${arg_NAME}.c" "${dir}/${arg_NAME}.h"
        COMMAND s1dconv::s1dpack font -f c -n "${arg_NAME}" -o "${dir}/${arg_NAME}.c"
        DEPENDS s1dconv::s1dpack
        COMMENT "s1dpack: font ${arg_NAME}"
        VERBATIM)
    target_sources(${target} PRIVATE "${dir}/${arg_NAME}.c" "${dir}/${arg_NAME}.h")
endfunction()

# The decoders of compressed outputs (s1dpack/unpack.h, header-only C99), for
# firmware built with CMake: target_link_libraries(firmware PRIVATE
# s1dconv::unpack), or S1DCONV_INCLUDE_DIR on its include path.
get_filename_component(S1DCONV_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)
if(NOT TARGET s1dconv::unpack)
    add_library(s1dconv::unpack INTERFACE IMPORTED)
    set_target_properties(s1dconv::unpack PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${S1DCONV_INCLUDE_DIR}")
endif()
