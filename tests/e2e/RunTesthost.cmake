# Runs testhost once under Wine and judges the run. Called by CTest as
#   cmake -DWINE=... -DTESTHOST=... -DARGS=a|b|c [checks] -P RunTesthost.cmake
#
# NAME             the test's name, for the files it leaves in out/
# MODEL            the run's process model, in or out: the lines of EXPECTED marked "[in] " or
#                  "[out] " hold only for that model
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
# EXPECT_PNGS      file names, separated by '|', that the run must have left in WORK_DIR as
#                  PNG files
# REQUIRE_FILE     skip the test, saying why, when this file does not exist
# WORK_DIR         a folder created empty before the run (for --shots and the like)
# COPY_FROM        a file copied to COPY_TO (a path of this machine) before the run
# COPY_TO
# DIRECTORY_AT     a directory made at this path before the run, where the run would write
#                  a file
# JSON_FIELDS      checks of the JSON report at JSON, separated by '|', each PATH=VALUE with
#                  the path's members (and array indexes) separated by '.', for instance
#                  plugin.file=npX.dll or afterCalls.answering=ON (a boolean reads as ON or
#                  OFF); PATH>=NUMBER and PATH<NUMBER compare numbers, for instance
#                  calls.0.stallLongestMs>=900; PATH#=N checks that an array has N members;
#                  the report must parse as JSON
# STALE_JSON       write a JSON report saying "as expected" at JSON before the run, as an
#                  earlier run would have left it
# LOG_STATE        make c:\log.txt of the Wine prefix (WINEPREFIX) a directory or an immutable
#                  file for the run, and put it back afterwards
# INTERRUPT_AFTER  send SIGINT to the run's process group after this many seconds, as Ctrl-C
#                  in a terminal does
# MAX_SECONDS      the run must end within this many seconds
# PYTHON           a Python 3 interpreter, for JSON_BYTES
# JSON_BYTES       checks that the JSON report at JSON loads with Python's json.load and that
#                  the bytes of a text member come back: PATH=HEX (PATH as in JSON_FIELDS, HEX
#                  the bytes as hexadecimal) holds when the member's text, encoded with
#                  "surrogateescape" (README, "Bytes that are not UTF-8"), contains the bytes
# TEMP_UNCHANGED   the Temp folder of the Wine prefix (WINEPREFIX) must hold after the run
#                  exactly the files it held before (the test has the prefix to itself)
# TEMP_AT          a folder (a path of this machine), made empty, that is the Temp folder of
#                  the prefix's user (TEMP and TMP) for the run; TEMP_UNCHANGED then checks
#                  this folder. The values are put back after the run (the test has the
#                  prefix to itself)
# REPORTER         a testhost that prints the report again from the JSON report at JSON
#                  (--report-from), when the run left a report of a run there: its standard
#                  output must be the run's byte for byte, and its exit status the run's; when
#                  the run drew WORK_DIR/timeline.png, the timeline drawn again (--shots) must
#                  be the same picture
cmake_minimum_required(VERSION 3.20)

# The lines in which two texts differ (diff -u), each text kept as out/NAME.LABEL.txt.
function(difference_of result wantedLabel wantedText gotLabel gotText)
    set(wantedFile "${CMAKE_CURRENT_BINARY_DIR}/out/${NAME}.${wantedLabel}.txt")
    set(gotFile "${CMAKE_CURRENT_BINARY_DIR}/out/${NAME}.${gotLabel}.txt")
    file(WRITE "${wantedFile}" "${wantedText}")
    file(WRITE "${gotFile}" "${gotText}")
    execute_process(COMMAND diff -u "${wantedFile}" "${gotFile}" OUTPUT_VARIABLE lines)
    set(${result} "${lines}" PARENT_SCOPE)
endfunction()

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
    if(STALE_JSON)
        file(WRITE "${JSON}" "{\"problems\":[],\"result\":\"as expected\",\"exitStatus\":0}\n")
    endif()
endif()
if(DEFINED DIRECTORY_AT)
    file(MAKE_DIRECTORY "${DIRECTORY_AT}")
endif()
if(DEFINED COPY_FROM)
    get_filename_component(copyDir "${COPY_TO}" DIRECTORY)
    file(MAKE_DIRECTORY "${copyDir}")
    file(COPY_FILE "${COPY_FROM}" "${COPY_TO}")
endif()

# c:\log.txt as a directory or an immutable file; put_back_log() restores what was there.
if(DEFINED LOG_STATE)
    set(logFile "$ENV{WINEPREFIX}/drive_c/log.txt")
    set(logAside "$ENV{WINEPREFIX}/drive_c/log.txt.aside-${NAME}")
    if("$ENV{WINEPREFIX}" STREQUAL "" OR NOT IS_DIRECTORY "$ENV{WINEPREFIX}/drive_c")
        message(FATAL_ERROR "LOG_STATE needs WINEPREFIX (run under tools/winenv.sh run)")
    endif()
    if(EXISTS "${logFile}" AND NOT IS_DIRECTORY "${logFile}")
        execute_process(COMMAND chattr -i "${logFile}" ERROR_QUIET)
        file(RENAME "${logFile}" "${logAside}")
    endif()
    if(LOG_STATE STREQUAL "directory")
        file(MAKE_DIRECTORY "${logFile}")
    elseif(LOG_STATE STREQUAL "immutable")
        file(WRITE "${logFile}" "")
        execute_process(COMMAND chattr +i "${logFile}" RESULT_VARIABLE chattrStatus ERROR_VARIABLE chattrError)
        if(NOT chattrStatus EQUAL 0)
            file(REMOVE "${logFile}")
            if(EXISTS "${logAside}")
                file(RENAME "${logAside}" "${logFile}")
            endif()
            message("SKIPPED: this file system or user cannot make a file immutable: ${chattrError}")
            return()
        endif()
    else()
        message(FATAL_ERROR "LOG_STATE is directory or immutable, not ${LOG_STATE}")
    endif()
endif()
function(put_back_log)
    if(DEFINED LOG_STATE)
        execute_process(COMMAND chattr -i "${logFile}" ERROR_QUIET)
        file(REMOVE_RECURSE "${logFile}")
        if(EXISTS "${logAside}")
            file(RENAME "${logAside}" "${logFile}")
        endif()
    endif()
endfunction()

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

set(interrupter)
if(DEFINED INTERRUPT_AFTER)
    # timeout puts the run in a process group of its own and signals the whole group; under
    # Wine an x64 program is a child of start.exe, which would not pass the signal on.
    set(interrupter timeout --preserve-status -s INT ${INTERRUPT_AFTER})
endif()
set(tempFolderFiles "$ENV{WINEPREFIX}/drive_c/users/*/Temp/*")
# Wine gives a program started from this machine the TEMP and TMP of the prefix's registry,
# not those of its environment. reg gets its arguments in UTF-8.
set(reg "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 ${WINE} reg)
set(userEnvironment "HKCU\\Environment")
set(tempVariables TEMP TMP)
if(DEFINED TEMP_AT)
    file(REMOVE_RECURSE "${TEMP_AT}")
    file(MAKE_DIRECTORY "${TEMP_AT}")
    set(tempFolderFiles "${TEMP_AT}/*")
    set(tempWindowsPath "${TEMP_AT}")
    if(WINE)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 ${WINE} winepath -w
                                "${TEMP_AT}"
                        OUTPUT_VARIABLE tempWindowsPath OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    foreach(variable IN LISTS tempVariables)
        execute_process(COMMAND ${reg} query "${userEnvironment}" /v ${variable}
                        OUTPUT_VARIABLE query RESULT_VARIABLE queryStatus)
        if(NOT queryStatus EQUAL 0 OR NOT query MATCHES "${variable} +(REG_[A-Z_]+) +([^\r\n]+)")
            message(FATAL_ERROR "cannot read ${variable} of ${userEnvironment}: ${query}")
        endif()
        set(${variable}Type "${CMAKE_MATCH_1}")
        set(${variable}Before "${CMAKE_MATCH_2}")
        execute_process(COMMAND ${reg} add "${userEnvironment}" /v ${variable} /t REG_SZ
                                /d "${tempWindowsPath}" /f
                        OUTPUT_QUIET RESULT_VARIABLE addStatus)
        if(NOT addStatus EQUAL 0)
            message(FATAL_ERROR "cannot set ${variable} of ${userEnvironment}")
        endif()
    endforeach()
endif()
function(put_back_temp)
    if(DEFINED TEMP_AT)
        foreach(variable IN LISTS tempVariables)
            execute_process(COMMAND ${reg} add "${userEnvironment}" /v ${variable}
                                    /t ${${variable}Type} /d "${${variable}Before}" /f OUTPUT_QUIET)
        endforeach()
    endif()
endfunction()
if(TEMP_UNCHANGED)
    if("$ENV{WINEPREFIX}" STREQUAL "" OR NOT IS_DIRECTORY "$ENV{WINEPREFIX}/drive_c")
        message(FATAL_ERROR "TEMP_UNCHANGED needs WINEPREFIX (run under tools/winenv.sh run)")
    endif()
    file(GLOB tempBefore "${tempFolderFiles}")
endif()
string(TIMESTAMP startSeconds "%s")
execute_process(COMMAND ${interrupter} ${WINE} "${TESTHOST}" ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(TIMESTAMP endSeconds "%s")
math(EXPR seconds "${endSeconds} - ${startSeconds}")
put_back_log()
put_back_temp()
set(rawOut "${out}")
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
    # The lines of the other model go; this model's lose their mark.
    if(MODEL STREQUAL "out")
        set(otherModel in)
    else()
        set(otherModel out)
    endif()
    set(expected "\n${expected}")
    string(REGEX REPLACE "\n\\[${otherModel}\\] [^\n]*" "" expected "${expected}")
    string(REPLACE "\n[${MODEL}] " "\n" expected "${expected}")
    string(SUBSTRING "${expected}" 1 -1 expected)
    string(FIND "${out}" "\nmeasured:" cut)
    if(cut EQUAL -1)
        set(stable "${out}")
    else()
        math(EXPR cut "${cut} + 1")
        string(SUBSTRING "${out}" 0 ${cut} stable)
    endif()
    if(NOT stable STREQUAL expected)
        difference_of(difference expected "${expected}" actual "${stable}")
        fail("standard output differs from ${EXPECTED} (${MODEL} process):\n${difference}")
    endif()
endif()

if(TEMP_UNCHANGED)
    file(GLOB tempLeft "${tempFolderFiles}")
    if(tempBefore)
        list(REMOVE_ITEM tempLeft ${tempBefore})
    endif()
    if(tempLeft)
        file(REMOVE ${tempLeft})  # so that the next run starts clean
        fail("the run left files in the Temp folder: ${tempLeft}")
    endif()
endif()

# The report is a function of the run's record: printed again from the JSON report alone, it
# is the one the run printed.
if(DEFINED REPORTER AND DEFINED JSON AND EXISTS "${JSON}")
    file(READ "${JSON}" savedReport)
    string(JSON savedPlugin ERROR_VARIABLE notARunsReport GET "${savedReport}" plugin)
    if(NOT notARunsReport)
        set(reportArgs --report-from "${JSON}")
        set(timelineAgain)
        if(DEFINED WORK_DIR AND EXISTS "${WORK_DIR}/timeline.png"
           AND NOT IS_DIRECTORY "${WORK_DIR}/timeline.png")
            set(timelineAgain "${WORK_DIR}/drawn-again")
            file(REMOVE_RECURSE "${timelineAgain}")
            file(MAKE_DIRECTORY "${timelineAgain}")
            list(APPEND reportArgs --shots "${timelineAgain}")
        endif()
        if(WINE)
            set(unixArgs ${reportArgs})
            set(reportArgs)
            foreach(arg IN LISTS unixArgs)
                if(arg MATCHES "^/")
                    execute_process(COMMAND ${WINE} winepath -w "${arg}"
                                    OUTPUT_VARIABLE arg OUTPUT_STRIP_TRAILING_WHITESPACE)
                endif()
                list(APPEND reportArgs "${arg}")
            endforeach()
        endif()
        execute_process(COMMAND ${WINE} "${REPORTER}" ${reportArgs}
                        OUTPUT_VARIABLE again ERROR_VARIABLE againErr RESULT_VARIABLE againStatus)
        if(NOT again STREQUAL rawOut)
            difference_of(difference live "${rawOut}" report-from "${again}")
            fail("--report-from ${JSON} printed another report than the run (${againErr}):\n"
                 "${difference}")
        endif()
        if(NOT againStatus STREQUAL status)
            fail("--report-from ${JSON} ended with ${againStatus}, the run with ${status}")
        endif()
        if(timelineAgain)
            file(SHA256 "${WORK_DIR}/timeline.png" drawnLive)
            if(NOT EXISTS "${timelineAgain}/timeline.png")
                fail("--report-from ${JSON} --shots drew no ${timelineAgain}/timeline.png")
            endif()
            file(SHA256 "${timelineAgain}/timeline.png" drawnAgain)
            if(NOT drawnLive STREQUAL drawnAgain)
                fail("the timeline drawn again from ${JSON} is another picture than the run's")
            endif()
        endif()
    endif()
endif()

if(DEFINED MAX_SECONDS AND seconds GREATER MAX_SECONDS)
    fail("the run took ${seconds} s, more than ${MAX_SECONDS} s")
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

if(DEFINED JSON_BYTES)
    string(REPLACE "|" ";" checks "${JSON_BYTES}")
    foreach(check IN LISTS checks)
        if(NOT check MATCHES "^([^=]+)=([0-9a-fA-F]+)$")
            message(FATAL_ERROR "bad JSON bytes check '${check}'")
        endif()
        execute_process(
            COMMAND "${PYTHON}" -c [=[
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
value = report
for member in sys.argv[2].split("."):
    value = value[int(member)] if isinstance(value, list) else value[member]
data = value.encode("utf-8", "surrogateescape")
sys.exit(0 if bytes.fromhex(sys.argv[3]) in data else "not in the member: " + repr(data))
]=] "${JSON}" "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}"
            RESULT_VARIABLE pythonStatus ERROR_VARIABLE pythonError)
        if(NOT pythonStatus EQUAL 0)
            fail("the JSON report at ${JSON} fails the check ${check}: ${pythonError}")
        endif()
    endforeach()
endif()

if(DEFINED JSON_FIELDS)
    if(NOT EXISTS "${JSON}")
        fail("no JSON report at ${JSON}")
    endif()
    file(READ "${JSON}" report)
    string(REPLACE "|" ";" fields "${JSON_FIELDS}")
    foreach(field IN LISTS fields)
        if(NOT field MATCHES "^([^<>=#]+)(>=|<|#=|=)(.*)$")
            message(FATAL_ERROR "bad JSON field check '${field}'")
        endif()
        set(jsonPath "${CMAKE_MATCH_1}")
        set(op "${CMAKE_MATCH_2}")
        set(expectedValue "${CMAKE_MATCH_3}")
        string(REPLACE "." ";" members "${jsonPath}")
        if(op STREQUAL "#=")
            string(JSON value ERROR_VARIABLE jsonError LENGTH "${report}" ${members})
        else()
            string(JSON value ERROR_VARIABLE jsonError GET "${report}" ${members})
        endif()
        if(jsonError)
            fail("the JSON report at ${JSON} has no ${jsonPath}: ${jsonError}\n--- JSON report:\n${report}")
        endif()
        if(op STREQUAL "#=" AND NOT value EQUAL expectedValue)
            fail("the JSON report's ${jsonPath} has ${value} members, expected ${expectedValue}\n--- JSON report:\n${report}")
        elseif(op STREQUAL "=" AND NOT value STREQUAL expectedValue)
            fail("the JSON report says ${jsonPath} = '${value}', expected '${expectedValue}'\n--- JSON report:\n${report}")
        elseif(op STREQUAL ">=" AND value LESS expectedValue)
            fail("the JSON report says ${jsonPath} = ${value}, expected at least ${expectedValue}\n--- JSON report:\n${report}")
        elseif(op STREQUAL "<" AND NOT value LESS expectedValue)
            fail("the JSON report says ${jsonPath} = ${value}, expected less than ${expectedValue}\n--- JSON report:\n${report}")
        endif()
    endforeach()
endif()
