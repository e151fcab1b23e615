# Runs testhost once under Wine and judges the run. Called by CTest as
#   cmake -DWINE=... -DTESTHOST=... -DARGS=a|b|c [checks] -P RunTesthost.cmake
#
# NAME             the test's name, for the files it leaves in out/
# WINE             the emulator to run the program with; empty on Windows itself
# ARGS             testhost's arguments separated by '|'; under Wine, one that starts with '/'
#                  is a path of this machine and is handed to the program as the Windows path
#                  Wine gives it (winepath -w)
# EXPECT_EXIT      the exit status the run must end with (default 0)
# EXPECTED         a file with the stable part of the standard output: everything before the
#                  line "measured:" (all of it when there is no such line)
# STDOUT_REGEX     a regular expression the standard output must match
# STDERR_REGEX     a regular expression the standard error must match
# JSON             where testhost writes its --json report (a path of this machine)
# CLICK_BRANCH     check the injected click of the first call against the click-point rule
#                  in JSON, and that the rule takes this branch: inside, narrow, short,
#                  beyond or covered (see ClickRule.cmake)
# EXPECT_PNGS      file names, separated by '|', that the run must have left in WORK_DIR as
#                  PNG files
# REQUIRE_FILE     skip the test, saying why, when this file does not exist
# WORK_DIR         a folder created empty before the run (for --shots and the like)
cmake_minimum_required(VERSION 3.20)

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}\n--- testhost ${shownArgs}\n--- exit status ${status}\n"
                        "--- standard output:\n${out}\n--- standard error:\n${err}")
endfunction()

if(DEFINED REQUIRE_FILE AND NOT EXISTS "${REQUIRE_FILE}")
    # Matched by the test's SKIP_REGULAR_EXPRESSION.
    message("SKIPPED: ${REQUIRE_FILE} is not there (build the other architecture first)")
    return()
endif()

if(DEFINED WORK_DIR)
    file(REMOVE_RECURSE "${WORK_DIR}")
    file(MAKE_DIRECTORY "${WORK_DIR}")
endif()
if(DEFINED JSON)
    file(REMOVE "${JSON}")
endif()

string(REPLACE "|" ";" rawArgs "${ARGS}")
set(args)
set(unixPaths)
foreach(arg IN LISTS rawArgs)
    if(WINE AND arg MATCHES "^/")
        list(APPEND unixPaths "${arg}")
    endif()
endforeach()
if(unixPaths)
    # Wine's own mapping, all paths in one call: one line each, in order.
    execute_process(COMMAND ${WINE} winepath -w ${unixPaths}
                    OUTPUT_VARIABLE windowsPaths RESULT_VARIABLE winepathStatus)
    string(REPLACE "\r" "" windowsPaths "${windowsPaths}")
    string(STRIP "${windowsPaths}" windowsPaths)
    string(REPLACE "\n" ";" windowsPaths "${windowsPaths}")
    list(LENGTH unixPaths wanted)
    list(LENGTH windowsPaths got)
    if(NOT winepathStatus EQUAL 0 OR NOT wanted EQUAL got)
        message(FATAL_ERROR "winepath -w could not convert ${unixPaths}: ${windowsPaths}")
    endif()
endif()
foreach(arg IN LISTS rawArgs)
    if(WINE AND arg MATCHES "^/")
        list(POP_FRONT windowsPaths arg)
    endif()
    list(APPEND args "${arg}")
endforeach()
string(JOIN " " shownArgs ${args})

execute_process(COMMAND ${WINE} "${TESTHOST}" ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
# A Windows program's text output ends its lines with CR LF.
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")

if(NOT DEFINED EXPECT_EXIT)
    set(EXPECT_EXIT 0)
endif()
if(NOT "${status}" STREQUAL "${EXPECT_EXIT}")
    fail("exit status ${status}, expected ${EXPECT_EXIT}")
endif()

if(DEFINED EXPECTED)
    file(READ "${EXPECTED}" expected)
    string(REPLACE "\r\n" "\n" expected "${expected}")
    string(FIND "${out}" "\nmeasured:" cut)
    if(cut EQUAL -1)
        set(stable "${out}")
    else()
        math(EXPR cut "${cut} + 1")
        string(SUBSTRING "${out}" 0 ${cut} stable)
    endif()
    if(NOT stable STREQUAL expected)
        set(actual "${CMAKE_CURRENT_BINARY_DIR}/out/${NAME}.actual.txt")
        file(WRITE "${actual}" "${stable}")
        execute_process(COMMAND diff -u "${EXPECTED}" "${actual}" OUTPUT_VARIABLE difference)
        fail("standard output differs from ${EXPECTED}:\n${difference}")
    endif()
endif()

if(DEFINED STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
    fail("standard output does not match '${STDOUT_REGEX}'")
endif()
if(DEFINED STDERR_REGEX AND NOT err MATCHES "${STDERR_REGEX}")
    fail("standard error does not match '${STDERR_REGEX}'")
endif()

if(DEFINED EXPECT_PNGS)
    string(REPLACE "|" ";" pictures "${EXPECT_PNGS}")
    foreach(picture IN LISTS pictures)
        set(file "${WORK_DIR}/${picture}")
        if(NOT EXISTS "${file}")
            fail("no picture ${file}")
        endif()
        file(READ "${file}" signature LIMIT 8 HEX)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            fail("${file} is not a PNG file (it starts with ${signature})")
        endif()
    endforeach()
endif()

if(DEFINED CLICK_BRANCH)
    include("${CMAKE_CURRENT_LIST_DIR}/ClickRule.cmake")
    if(NOT EXISTS "${JSON}")
        fail("no JSON report at ${JSON}")
    endif()
    file(READ "${JSON}" report)
    check_click_branch("${report}" "${CLICK_BRANCH}" problem)
    if(problem)
        fail("${problem}\n--- JSON report:\n${report}")
    endif()
endif()
