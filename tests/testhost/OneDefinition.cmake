# Fails when a function or variable with external linkage is defined in more than one member
# of the static libraries that testhost's programs and tests link together. With two such
# members on one link line the linker takes whichever it meets first and says nothing, so
# the order of the libraries would pick the body that runs. Inline functions and templates
# (each in a COMDAT section of its own, .text$NAME) are meant to be everywhere and are not
# counted.
# Usage: cmake -DNM=path/to/nm -DARCHIVES=file-listing-one-archive-per-line -P OneDefinition.cmake
file(STRINGS "${ARCHIVES}" archives)
set(definitions "")
foreach(archive IN LISTS archives)
  execute_process(COMMAND "${NM}" --defined-only --format=sysv "${archive}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${archive}: ${errors}")
  endif()
  get_filename_component(archiveName "${archive}" NAME)
  # nm's listing turned into one line per symbol: "name|value| class |type|size|line|section".
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(member "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Symbols from [^[]*\\[(.*)\\]:$")
      set(member "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^| ]+) *\\|[^|]*\\| *[TDBR] *\\|[^|]*\\|[^|]*\\|[^|]*\\|(\\.text|\\.data|\\.bss|\\.rdata) *$")
      list(APPEND definitions "${CMAKE_MATCH_1} ${archiveName}(${member})")
    endif()
  endforeach()
endforeach()

list(SORT definitions)
set(previous "")
set(previousWhere "")
set(twice "")
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE " .*" "" name "${definition}")
  string(REGEX REPLACE "^[^ ]* " "" where "${definition}")
  if(name STREQUAL previous)
    list(APPEND twice "${name}: ${previousWhere} and ${where}")
  endif()
  set(previous "${name}")
  set(previousWhere "${where}")
endforeach()
list(LENGTH archives archiveCount)
list(LENGTH definitions definitionCount)
if(twice)
  list(JOIN twice "\n  " text)
  message(FATAL_ERROR "defined more than once in the libraries linked together:\n  ${text}")
endif()
if(definitionCount EQUAL 0)
  message(FATAL_ERROR "no definition found in ${archiveCount} libraries: nm's listing was not read")
endif()
message(STATUS "${definitionCount} definitions in ${archiveCount} libraries, each once")
