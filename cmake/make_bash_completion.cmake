# Writes the bash completion of s1dpack from what the program itself declares:
# its commands from `s1dpack --help`, each command's options from
# `s1dpack COMMAND --help`. Run at build time, so the completion never
# lists an option the program lacks or misses one it has.
#
#   cmake -DTOOL=path/to/s1dpack -DOUTPUT=path/to/s1dpack -P make_bash_completion.cmake
#
# fills in s1dpack_completion.bash.in beside this script.
#
# An option line of the help is two spaces, `-x,--long` or `--long`, then
# either nothing or one space and the value's name, then the description
# after two or more spaces. A value name of the form a|b|c lists the values
# to offer; FILE, PATH and names ending in .png take a file name.

function(help_of out_var)
    execute_process(COMMAND "${TOOL}" ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " words)
        message(FATAL_ERROR "make_bash_completion: ${TOOL} ${words} --help failed (${status})")
    endif()
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE ";" "," text "${text}")  # no line is split by a semicolon below
    string(REPLACE "\n" ";" lines "${text}")
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# The commands: the first word of each line of the section that
# `s1dpack --help` heads "Befehle:", up to the next blank line.
help_of(lines)
set(commands "")
set(in_commands FALSE)
foreach(line IN LISTS lines)
    if(line STREQUAL "Befehle:")
        set(in_commands TRUE)
    elseif(in_commands AND line MATCHES "^  ([a-z][a-z0-9-]*)( |$)")
        list(APPEND commands "${CMAKE_MATCH_1}")
    elseif(in_commands)
        break()
    endif()
endforeach()
if(NOT commands)
    message(FATAL_ERROR "make_bash_completion: no commands in the help of ${TOOL}")
endif()

# The options of a help text: all names in `names_var`; in `cases_var` the
# bash case branches for the options that take a value.
function(options_of lines names_var cases_var)
    set(names "")
    set(cases "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^  ((-[A-Za-z0-9],)?--[A-Za-z0-9-]+)( ([^ ]+))?(  |$)")
            continue()
        endif()
        string(REPLACE "," ";" spellings "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_4}")
        list(APPEND names ${spellings})
        if(value STREQUAL "")
            continue()
        endif()
        list(JOIN spellings "|" pattern)
        if(value MATCHES "\\|")
            string(REPLACE "|" " " choices "${value}")
            string(APPEND cases "            ${pattern}) COMPREPLY=($(compgen -W \"${choices}\" -- \"$cur\")) ;;\n")
        elseif(value MATCHES "^(FILE|PATH|.*\\.png)$")
            string(APPEND cases "            ${pattern}) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n")
        else()
            # A number, a size or a name: nothing to offer.
            string(APPEND cases "            ${pattern}) COMPREPLY=() ;;\n")
        endif()
    endforeach()
    set(${names_var} "${names}" PARENT_SCOPE)
    set(${cases_var} "${cases}" PARENT_SCOPE)
endfunction()

options_of("${lines}" top_names top_cases)

set(branches "")
foreach(command IN LISTS commands)
    help_of(lines ${command})
    options_of("${lines}" names cases)
    if(NOT names)
        message(FATAL_ERROR "make_bash_completion: no options in the help of ${TOOL} ${command}")
    endif()
    list(JOIN names " " words)
    # Words that are no option are inputs where the command takes some (its
    # help lists INPUT).
    set(inputs "COMPREPLY=()")
    if(lines MATCHES "(^|;)  INPUT ")
        set(inputs "COMPREPLY=($(compgen -f -- \"$cur\"))")
    endif()
    string(APPEND branches
           "    ${command})\n"
           "        case $prev in\n"
           "${cases}"
           "            *)\n"
           "                if [[ $cur == -* ]]; then\n"
           "                    COMPREPLY=($(compgen -W \"${words}\" -- \"$cur\"))\n"
           "                else\n"
           "                    ${inputs}\n"
           "                fi ;;\n"
           "        esac ;;\n")
endforeach()

list(JOIN commands "|" COMMAND_PATTERN)
list(JOIN commands " " COMMAND_WORDS)
list(JOIN top_names " " TOP_WORDS)
set(BRANCHES "${branches}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/s1dpack_completion.bash.in" "${OUTPUT}" @ONLY)
