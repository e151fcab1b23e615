# Fails when the DLL's link map names a member of a runtime library the plug-in must not
# carry: libstdc++, libgcc's unwinder (libgcc_eh), winpthread (libwinpthread, which the
# toolchain also links as libpthread; its TLS callbacks would run in the browser's process)
# or mingw's own printf formatter in place of msvcrt's.
# Usage: cmake -DMAP=path/to/npTessavok.map -P RuntimeLibraries.cmake
file(READ "${MAP}" map)
set(forbidden
    "libstdc\\+\\+\\.a\\([^)]*\\)"
    "libgcc_eh\\.a\\([^)]*\\)"
    "lib(win)?pthread\\.a\\([^)]*\\)"
    "libmingwex\\.a\\([^)]*(pformat|printf)[^)]*\\)")
set(found "")
foreach(pattern IN LISTS forbidden)
  string(REGEX MATCHALL "${pattern}" members "${map}")
  list(REMOVE_DUPLICATES members)
  list(APPEND found ${members})
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "${MAP} links runtime members the plug-in must not carry:\n  ${text}")
endif()
message(STATUS "${MAP}: no libstdc++, libgcc_eh, winpthread or mingw printf member")
