# cmake -DFROM=dir -DTO=dir -P copy_shared_libraries.cmake
# Copies every shared library in FROM (with its version symlinks) into TO.
file(GLOB _libraries LIST_DIRECTORIES false "${FROM}/*.so" "${FROM}/*.so.*")
if(NOT _libraries)
  message(FATAL_ERROR "No shared libraries in ${FROM}")
endif()
file(MAKE_DIRECTORY "${TO}")
file(COPY ${_libraries} DESTINATION "${TO}" FOLLOW_SYMLINK_CHAIN)
