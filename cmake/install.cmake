# Installs zarn and its man page, and packages both for Debian:
#   cmake --install build/default --prefix /usr/local
#   (cd build/default && cpack -G DEB)
include(GNUInstallDirs)

install(TARGETS zarn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/zarn.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME zarn)
set(CPACK_PACKAGE_VENDOR "zarn developers")
set(CPACK_PACKAGE_CONTACT "zarn developers <zarn@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makefile dependency rules for C sources")
set(CPACK_PACKAGE_DESCRIPTION "zarn reads C sources, follows their #include lines through the headers
it finds beside the sources and in the given directories, and writes one
makefile rule per source, plus optional lines that list every object.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zarn developers <zarn@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from dpkg-shlibdeps where dpkg-dev has it.
find_program(ZARN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZARN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

include(CPack)
