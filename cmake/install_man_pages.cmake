# Run by `cmake --install` and CPack (install(CODE) in the top CMakeLists.txt
# sets MAN_SOURCE_DIR, MAN_BUILD_DIR, PROJECT_VERSION, DOCDIR, DATADIR and
# MANDIR): fills in the man pages and installs them. The pages name the
# README and the bash completion where they are installed, and the prefix is
# known only now: `--prefix` and CPack's /usr override the one the build was
# configured with.
cmake_path(ABSOLUTE_PATH DOCDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE CMAKE_INSTALL_FULL_DOCDIR)
cmake_path(ABSOLUTE_PATH DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE CMAKE_INSTALL_FULL_DATADIR)
foreach(page s1dconv.1 s1dpack.1)
    configure_file("${MAN_SOURCE_DIR}/${page}" "${MAN_BUILD_DIR}/${page}" @ONLY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${MANDIR}/man1" TYPE FILE FILES "${MAN_BUILD_DIR}/${page}")
endforeach()
