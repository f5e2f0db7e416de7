# `cmake --install` lays the program out as a Linux desktop application below the prefix:
#   lib/quillora/quillora          the program, with its data folder beside it (data/libapp.so,
#   lib/quillora/data/...          whisper.cpp's libraries, the tray icons and the sound), where
#                                  the runner looks for them
#   bin/quillora                   a link to the program, for the command line
#   share/applications/quillora.desktop
#   share/icons/hicolor/<n>x<n>/apps/quillora.png
# The runner finds its data folder through its own resolved path, so the link in bin/ leads
# it to lib/quillora/data.
include(GNUInstallDirs)

set(QUILLORA_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/quillora)

install(TARGETS quillora RUNTIME DESTINATION ${QUILLORA_INSTALL_DIR})
install(TARGETS app LIBRARY DESTINATION ${QUILLORA_INSTALL_DIR}/data)
# Everything else of the data folder the build put there: whisper.cpp's libraries (with their
# version links) and the assets. libapp.so came with its target above.
install(DIRECTORY ${QUILLORA_DATA_DIR}/ DESTINATION ${QUILLORA_INSTALL_DIR}/data USE_SOURCE_PERMISSIONS
  FILES_MATCHING PATTERN "lib*.so*" PATTERN "*.ico" PATTERN "*.wav"
  PATTERN "libapp.so" EXCLUDE)

foreach(size 16 32 48 64)
  install(FILES ${CMAKE_SOURCE_DIR}/runner/assets/linux/quillora_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quillora.png)
endforeach()

# The link and the desktop entry name the prefix given at install time (`--prefix`), which
# may differ from the one configured.
file(RELATIVE_PATH _quillora_link_target /x/${CMAKE_INSTALL_BINDIR} /x/${QUILLORA_INSTALL_DIR}/quillora)
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(CREATE_LINK \"${_quillora_link_target}\" \"\${_bin}/quillora\" SYMBOLIC)
  message(STATUS \"Installing: \${_bin}/quillora -> ${_quillora_link_target}\")
  file(READ \"${CMAKE_SOURCE_DIR}/runner/assets/linux/quillora.desktop.in\" _entry)
  string(REPLACE \"@QUILLORA_EXEC@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillora\" _entry \"\${_entry}\")
  set(_applications \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  file(WRITE \"\${_applications}/quillora.desktop\" \"\${_entry}\")
  message(STATUS \"Installing: \${_applications}/quillora.desktop\")
")
