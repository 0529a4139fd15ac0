# Read by cpack before it makes a package. The programs compare their own directory with the
# install directory they were built for, so a Debian package, which installs under /usr, is made
# only from a build that was configured for /usr.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_ARCHIVE_BUILT_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR
    "The programs of this build were made for ${CPACK_ARCHIVE_BUILT_PREFIX}, and the Debian package "
    "installs them under ${CPACK_PACKAGING_INSTALL_PREFIX}. Make the package from a build configured "
    "for it, from the top of the source tree:\n"
    "  cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX} -DBUILD_TESTING=OFF\n"
    "  cmake --build build-deb -j && (cd build-deb && cpack -G DEB)")
endif()
