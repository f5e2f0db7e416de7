# cmake -DFROM=dir -DTO=dir -P copy_shared_libraries.cmake
# Copies libwhisper and the ggml libraries in FROM (with their version symlinks) into TO.
file(GLOB _libraries LIST_DIRECTORIES false "${FROM}/libwhisper.so*" "${FROM}/libggml*.so*")
if(NOT _libraries)
  message(FATAL_ERROR "No whisper.cpp libraries in ${FROM}")
endif()
file(MAKE_DIRECTORY "${TO}")
file(COPY ${_libraries} DESTINATION "${TO}" FOLLOW_SYMLINK_CHAIN)
