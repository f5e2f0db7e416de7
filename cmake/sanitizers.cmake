# A build for finding memory and undefined-behaviour faults: the tree is compiled and linked
# with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test-sanitized builds it in a
# folder of its own and runs the tests under it, with options that end the process at the
# first report). The checks stay recoverable in the code: GCC's UBSan honours a suppression
# only in its recoverable handlers.
#
# Only our own code is instrumented. whisper.cpp (a nested build with flags of its own)
# and the system's libraries run as they are; ASan's run-time library, loaded first by the
# instrumented program, still watches the memory they hand us.
option(QUILLORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(QUILLORA_SANITIZE_ONLY "" CACHE STRING
  "With QUILLORA_SANITIZE: instrument only the sources whose path matches this regular expression (empty: every source)")

# Frame pointers give whole stacks in the reports at little cost. -O1 with line tables
# (after the build type's own flags, so it wins) compiles in about two thirds of the time
# of a release build and still names every frame's file and line.
# UBSan's dynamic-type check (vptr) is left out: GCC 12 miscompiles it inside coroutines,
# where the check reads a temporary it never set (the compiler warns "may be used
# uninitialized") and reports a null or invalid object, then the instrumented code itself
# reads through that null pointer and crashes; the same source passes without the check.
set(_quillora_sanitizers -fsanitize=address,undefined)
set(_quillora_sanitize_compile ${_quillora_sanitizers} -fno-sanitize=vptr -fno-omit-frame-pointer -O1 -g1)

if(QUILLORA_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILLORA_SANITIZE needs GCC or Clang, not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(QUILLORA_SANITIZE_ONLY STREQUAL "")
    add_compile_options(${_quillora_sanitize_compile})
  endif()
  # Every program and library links the run-time, also where none of its sources is
  # instrumented, so that one allocator watches the whole process.
  add_link_options(${_quillora_sanitizers})
endif()

function(_quillora_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _quillora_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A part of the tree instrumented alone: a quicker build when one part is under suspicion.
# The other sources keep the normal build's command lines (and so its cached objects);
# faults that happen inside them are not seen. Called once every target is declared.
function(quillora_sanitize_selected_sources)
  if(NOT QUILLORA_SANITIZE OR QUILLORA_SANITIZE_ONLY STREQUAL "")
    return()
  endif()
  _quillora_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(base ${target} SOURCE_DIR)
    set(chosen)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
      if(path MATCHES "${QUILLORA_SANITIZE_ONLY}" AND path MATCHES "\\.(c|cc|cpp)$")
        list(APPEND chosen ${path})
      endif()
    endforeach()
    if(chosen)
      set_source_files_properties(${chosen} TARGET_DIRECTORY ${target} PROPERTIES
        COMPILE_OPTIONS "${_quillora_sanitize_compile}")
    endif()
  endforeach()
endfunction()
