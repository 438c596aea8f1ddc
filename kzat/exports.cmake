# Writes the list of symbols kzat exports to its modules: every symbol the
# linked modules leave undefined. Those that kzat does not define (cairo's,
# the C library's) are ignored by the linker, so the list needs no filtering;
# kzat exports nothing else, so link-time optimisation still treats the rest
# of the core as private to the program.
#
# cmake -DNM=nm -DOUT=file -DMODULES="a.so;b.so" -P exports.cmake
execute_process(COMMAND ${NM} --dynamic --undefined-only --format=posix ${MODULES}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "${NM} failed on the modules")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  # posix format: "name U" or "name@version U" for an undefined symbol; file
  # headers end in ":".
  if(line MATCHES "^([^ :@]+)(@[^ ]*)? U")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
