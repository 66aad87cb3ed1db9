# Runs the real tool as a user would: console input from a file, in an empty
# working directory. Compares every byte it prints and writes. On Windows,
# text-mode output turns every line end into CR LF, in the console output and
# in both files, while the byte 0xFC (u-umlaut) passes unchanged.
#
#   cmake -DTOOL=... -DEMULATOR=... -DDATA=... -DSCRATCH=... -DWINDOWS=ON|OFF -P session_test.cmake

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(COPY "${DATA}/editor.bmp" DESTINATION "${SCRATCH}")

execute_process(COMMAND ${EMULATOR} "${TOOL}"
                INPUT_FILE "${DATA}/session.in"
                OUTPUT_FILE "${SCRATCH}/console.out"
                WORKING_DIRECTORY "${SCRATCH}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the tool ended with status ${status}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/expect_file.cmake)

expect_file("${SCRATCH}/console.out" "${DATA}/session.out")
expect_file("${SCRATCH}/editor.c" "${DATA}/editor-choice2.c")

file(READ "${SCRATCH}/example.txt" font_head LIMIT 38 HEX)
if(WINDOWS)
    set(expected_head "546869732069732061206c696e652e0d0a546869732069732061")  # "This is a line.\r\nThis is a"
else()
    set(expected_head "546869732069732061206c696e652e0a5468697320697320616e")  # "This is a line.\nThis is an"
endif()
string(SUBSTRING "${font_head}" 0 52 font_head)
if(NOT font_head STREQUAL expected_head)
    message(FATAL_ERROR "example.txt begins with ${font_head}, not ${expected_head}")
endif()

file(GLOB left_behind RELATIVE "${SCRATCH}" "${SCRATCH}/*")
list(SORT left_behind)
if(NOT left_behind STREQUAL "console.out;editor.bmp;editor.c;example.txt;expected")
    message(FATAL_ERROR "unexpected files: ${left_behind}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
