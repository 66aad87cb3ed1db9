# expect_file(ACTUAL EXPECTED): fails unless ACTUAL holds exactly the text of
# EXPECTED, written with the platform's line ends (CR LF when WINDOWS is on).
# The text so written is left in ${SCRATCH}/expected.
function(expect_file actual expected)
    file(READ "${expected}" text)
    if(WINDOWS)
        string(REPLACE "\n" "\r\n" text "${text}")
    endif()
    file(WRITE "${SCRATCH}/expected" "${text}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${actual}" "${SCRATCH}/expected"
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${actual} differs from ${expected} (line ends: WINDOWS=${WINDOWS})")
    endif()
endfunction()
