# Writes the linker's dynamic list for an executable that loads a module built against it:
# every unversioned symbol of the module's dynamic table, the ones it takes from the
# executable and the vague-linkage ones both define (one copy for the process). The
# executable exports these and nothing else, which keeps the dynamic loader's symbol
# look-ups at start-up to what the libraries need.
# cmake -DNM=nm -DMODULE=file.so -DOUT=list -P ModuleExports.cmake
execute_process(COMMAND ${NM} -D --format=posix ${MODULE}
                OUTPUT_VARIABLE table RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic symbols of ${MODULE}: ${err}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ ]+" name "${line}")
  if(name AND NOT name MATCHES "@")
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
# Unchanged contents keep the file's time, so the executable is linked again only when the
# module's needs change.
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
