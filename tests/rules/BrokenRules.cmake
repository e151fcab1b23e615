# StageRules.cmake refuses each breach of the stage rules, naming it: run on a copy of the
# table, the tree or the link graph (TABLE, TREE, LINKS, as StageRules.cmake takes them) with
# one breach added, in SCRATCH/CASE, it must fail and say what it says in the case's row.
# Usage: cmake -DTABLE=... -DTREE=... -DLINKS=... -DSCRATCH=dir -P BrokenRules.cmake
cmake_minimum_required(VERSION 3.20)

# NAME|WHAT IS BROKEN|WHAT THE CHECK MUST SAY
set(cases
    "IncludeFromBelow|include|testhost/base/Injected.h includes testhost/app/HostRun.h: base may not use app"
    "LoaderLinksTheBrowsersSide|link|testhost_load (load) links plugin_process (pluginprocess): load may not use pluginprocess"
    "UndeclaredFolder|folder|testhost/extra/ holds sources but is no stage"
    "StageComingBack|cycle|base comes back to itself"
    "UnknownStage|unknown|options uses nowhere, which is no stage of the table")

# Copies of the three inputs in dir, broken as `how` says.
function(break_inputs how dir)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${TABLE}" DESTINATION "${dir}")
  get_filename_component(tableName "${TABLE}" NAME)
  set(table "${dir}/${tableName}")
  file(COPY "${LINKS}" DESTINATION "${dir}")
  get_filename_component(linksName "${LINKS}" NAME)
  set(links "${dir}/${linksName}")
  file(COPY "${TREE}/" DESTINATION "${dir}/tree")
  file(READ "${table}" tableText)
  if(how STREQUAL "include")
    file(WRITE "${dir}/tree/base/Injected.h" "#pragma once\n#include \"testhost/app/HostRun.h\"\n")
  elseif(how STREQUAL "link")
    file(APPEND "${links}" "load testhost_load pluginprocess plugin_process\n")
  elseif(how STREQUAL "folder")
    file(WRITE "${dir}/tree/extra/Extra.cpp" "int Extra() { return 0; }\n")
  elseif(how STREQUAL "cycle")
    string(REGEX REPLACE "\nbase:[^\n]*" "\nbase: app" broken "${tableText}")
    file(WRITE "${table}" "${broken}")
  elseif(how STREQUAL "unknown")
    string(REGEX REPLACE "\noptions:[^\n]*" "\noptions: nowhere" broken "${tableText}")
    file(WRITE "${table}" "${broken}")
  else()
    message(FATAL_ERROR "no such breach: ${how}")
  endif()
  if(how MATCHES "cycle|unknown")
    file(READ "${table}" brokenText)
    if(brokenText STREQUAL tableText)
      message(FATAL_ERROR "${how}: the table has no line to break")
    endif()
  endif()
  set(brokenTable "${table}" PARENT_SCOPE)
  set(brokenLinks "${links}" PARENT_SCOPE)
  set(brokenTree "${dir}/tree" PARENT_SCOPE)
endfunction()

set(failed "")
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 how)
  list(GET row 2 expected)
  set(dir "${SCRATCH}/${name}")
  file(REMOVE_RECURSE "${dir}")
  break_inputs("${how}" "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DTABLE=${brokenTable}" "-DTREE=${brokenTree}"
                          "-DLINKS=${brokenLinks}" -P "${CMAKE_CURRENT_LIST_DIR}/StageRules.cmake"
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(REMOVE_RECURSE "${dir}")
  string(FIND "${output}${errors}" "${expected}" at)
  if(status EQUAL 0)
    list(APPEND failed "${name}: the check passed")
  elseif(at EQUAL -1)
    list(APPEND failed "${name}: the check failed without saying \"${expected}\":\n${errors}")
  else()
    message(STATUS "${name}: refused, \"${expected}\"")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "the stage check let a breach through:\n  ${text}")
endif()
