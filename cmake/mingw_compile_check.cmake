# Compiles each Win32 source of the runner with the mingw-w64 cross compiler.
file(MAKE_DIRECTORY ${OUT})
set(include_flags)
foreach(dir IN LISTS INCLUDES)
  list(APPEND include_flags -I${dir})
endforeach()
set(failed 0)
# The native build's warnings, and as in the program's own targets, none is let through.
set(warning_flags -Wall -Wextra -Wno-unused-parameter -Werror)
foreach(src IN LISTS SOURCES)
  get_filename_component(name ${src} NAME_WE)
  execute_process(
    COMMAND ${CXX} -std=c++20 -municode -DUNICODE -D_UNICODE ${warning_flags} -c ${src} ${include_flags}
            -o ${OUT}/${name}.o
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("FAILED ${src}\n${out}${err}")
    set(failed 1)
  else()
    message("compiled ${src}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "mingw-w64 compile check failed")
endif()
