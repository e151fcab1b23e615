# Fails when a function or variable is defined twice among the plug-in's object libraries and
# the static libraries of testhost and the tests, which test programs link together. On a
# normal link line the linker reads an archive's member only for a name nothing before it
# defined, so of two definitions it takes whichever it meets first and says nothing: the
# order of the libraries would pick the body that runs. Linked into one relocatable object
# with every member taken (--whole-archive), each second definition is an error the linker
# names, by its own rules: inline functions and templates (COMDAT) are not counted.
# Usage: cmake -DLINKER=path/to/ld -DFILES=list-of-archives-and-objects -DOUTPUT=scratch.o
#              -P OneDefinition.cmake
file(STRINGS "${FILES}" files)
list(LENGTH files fileCount)
execute_process(COMMAND "${LINKER}" -r -o "${OUTPUT}" --whole-archive ${files}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE "${OUTPUT}")
string(REGEX MATCHALL "[^\n]*multiple definition of [^\n]*" twice "${output}${errors}")
if(twice)
  list(JOIN twice "\n  " text)
  message(FATAL_ERROR "defined more than once in what test programs link together:\n  ${text}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LINKER} could not link the ${fileCount} files together:\n${errors}")
endif()
message(STATUS "${fileCount} archives and objects linked together: each name defined once")
