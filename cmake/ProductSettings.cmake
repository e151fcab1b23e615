# How the plug-in's own code is built, apart from the tests, testhost and GoogleTest, which
# keep the compiler's defaults. The DLL is loaded into the browser's process and needs
# nothing of the C++ runtime: no exceptions, no run-time type information, no locked
# initialisation of local statics (the browser calls the plug-in on one thread). Each
# function and datum in a section of its own lets the linker drop what nothing reaches.
add_library(tessavok_product INTERFACE)
if(MINGW)
  target_compile_options(tessavok_product INTERFACE
      "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti;-fno-threadsafe-statics>"
      -Os -ffunction-sections -fdata-sections)
  # printf and fprintf are the platform's own (msvcrt). Any C++ standard header switches
  # them to mingw's formatter by setting __USE_MINGW_ANSI_STDIO, so <stdio.h> is read
  # first, with the switch off, before anything else of a unit.
  target_compile_definitions(tessavok_product INTERFACE __USE_MINGW_ANSI_STDIO=0)
  target_compile_options(tessavok_product INTERFACE
      "$<$<COMPILE_LANGUAGE:C,CXX>:SHELL:-include stdio.h>")
endif()

# tessavok_subsystem(NAME SOURCE...): the OBJECT library of one subsystem folder, built as
# above, with the project root as its include path.
function(tessavok_subsystem name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE tessavok_product project_warnings)
endfunction()

# The largest the shipped DLL may be, in bytes, for this build's architecture. The dll
# suite checks it; tools/bench.sh prints it from the file written here.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TESSAVOK_DLL_SIZE_LIMIT 32768)
else()
  set(TESSAVOK_DLL_SIZE_LIMIT 28672)
endif()
file(WRITE "${CMAKE_BINARY_DIR}/npTessavok.size-limit" "${TESSAVOK_DLL_SIZE_LIMIT}\n")
