# The library and the program build without a warning and are kept so: in their targets a
# warning is an error. Tests and benchmarks keep warnings as warnings. A compiler other than
# the one the tree is built with here (GCC 12) may warn of things this one does not; the
# option lets such a build go on while the warnings are mended.
option(QUILLORA_WARNINGS_AS_ERRORS "Treat compiler warnings in the library's and the program's targets as errors" ON)

function(quillora_warnings_as_errors)
  if(NOT QUILLORA_WARNINGS_AS_ERRORS)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -Werror)
  endforeach()
endfunction()
