# Runs the real s1dpack as a build would: the same bytes as the menu's files
# (tests/data), its exit statuses, and messages on standard error only. On
# Windows every line end of the text files is CR LF.
#
#   cmake -DTOOL=... -DEMULATOR=... -DDATA=... -DSCRATCH=... -DWINDOWS=ON|OFF -P s1dpack_session_test.cmake

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(COPY "${DATA}/editor.bmp" DESTINATION "${SCRATCH}")

# Runs s1dpack with the arguments after `expected_status`; fails unless it
# ends with that status. Leaves what it printed in `out` and `err`.
function(run_pack expected_status)
    execute_process(COMMAND ${EMULATOR} "${TOOL}" ${ARGN}
                    WORKING_DIRECTORY "${SCRATCH}"
                    OUTPUT_VARIABLE printed ERROR_VARIABLE complained
                    RESULT_VARIABLE status)
    if(NOT status EQUAL expected_status)
        message(FATAL_ERROR "s1dpack ${ARGN}: status ${status}, not ${expected_status}; stderr: ${complained}")
    endif()
    set(out "${printed}" PARENT_SCOPE)
    set(err "${complained}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/expect_file.cmake)

run_pack(0 image editor.bmp)
if(NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "s1dpack is not silent on success: '${out}' '${err}'")
endif()
expect_file("${SCRATCH}/editor.c" "${DATA}/editor-choice2.c")

run_pack(0 font -o font.txt)
file(READ "${SCRATCH}/font.txt" font_head LIMIT 17 HEX)
if(WINDOWS)
    set(expected_head "546869732069732061206c696e652e0d0a")  # "This is a line.\r\n"
else()
    set(expected_head "546869732069732061206c696e652e0a54")  # "This is a line.\nT"
endif()
if(NOT font_head STREQUAL expected_head)
    message(FATAL_ERROR "font.txt begins with ${font_head}, not ${expected_head}")
endif()

run_pack(1 image missing.bmp)
if(NOT err MATCHES "^s1dpack: missing.bmp: kann nicht geoeffnet werden: Datei nicht gefunden\r?\n$")
    message(FATAL_ERROR "unexpected message: '${err}'")
endif()
# The reason, from the system's error, on every system.
run_pack(1 image -o gen/editor.c editor.bmp)
if(NOT err MATCHES "^s1dpack: gen/editor.c: kann nicht angelegt werden: Verzeichnis nicht gefunden\r?\n$")
    message(FATAL_ERROR "unexpected message: '${err}'")
endif()
run_pack(2 image --levels 7 editor.bmp)
run_pack(0 --version)
if(NOT out MATCHES "^s1dpack [0-9]+\\.[0-9]+\\.[0-9]+\r?\n$")
    message(FATAL_ERROR "unexpected version: '${out}'")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
