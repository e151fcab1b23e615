# SuiteNames.cmake refuses each breach of the convention, naming it, and lets pass what keeps
# it: run on a tree of a few files made in SCRATCH, it must fail, say every line of `refused`
# and name no file of `passed`.
# Usage: cmake -DSCRATCH=dir -P BrokenSuiteNames.cmake
cmake_minimum_required(VERSION 3.20)

# FILE|ITS TEST LINE
set(files
    "seam/WireTest.cpp|TEST(WireTest, ReadsBack) {}"
    "seam/MessageBodiesTest.cpp|TEST(WireTest, KeepsItsBodies) {}"
    "report/JsonReaderTest.cpp|TEST(JsonReader, ReadsBack) {}"
    "report/WireUseTest.cpp|TEST_F(WireTest, InAnotherFolder) {}"
    "report/ProblemMomentsTest.cpp|TEST(ProblemTicksTest, AtTheRecord) {}")
set(refused
    "the suite WireTest has tests in seam/MessageBodiesTest.cpp and in seam/WireTest.cpp"
    "report/JsonReaderTest.cpp: the suite JsonReader has no Test at the end of its name")
set(passed report/WireUseTest.cpp report/ProblemMomentsTest.cpp)

file(REMOVE_RECURSE "${SCRATCH}")
foreach(row IN LISTS files)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 line)
  file(WRITE "${SCRATCH}/${name}" "${line}\n")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" "-DTREE=${SCRATCH}"
                        -P "${CMAKE_CURRENT_LIST_DIR}/SuiteNames.cmake"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE "${SCRATCH}")
set(failed "")
if(status EQUAL 0)
  list(APPEND failed "the check passed")
endif()
foreach(text IN LISTS refused)
  string(FIND "${output}${errors}" "${text}" at)
  if(at EQUAL -1)
    list(APPEND failed "it did not say \"${text}\"")
  endif()
endforeach()
foreach(name IN LISTS passed)
  string(FIND "${output}${errors}" "${name}" at)
  if(NOT at EQUAL -1)
    list(APPEND failed "it refused ${name}, which keeps the convention")
  endif()
endforeach()
if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "the suite-name check is wrong:\n  ${text}\n${errors}")
endif()
message(STATUS "refused what breaks the convention, passed what keeps it")
