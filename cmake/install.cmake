# Installs zarn, zarn-check, the man page and the package's documents, and
# packages them for Debian:
#   cmake --install build/default --prefix /usr/local --strip
#   (cd build/default && cpack -G DEB)
include(GNUInstallDirs)

# Compressed the way Debian wants them: best compression, no name or time in
# the gzip header, so that the same sources give the same package.
find_program(ZARN_GZIP gzip REQUIRED)
set(zarn_gz "")
foreach(doc doc/zarn.1 doc/changelog)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${doc} ${CMAKE_BINARY_DIR}/doc/${name}
    COMMAND ${ZARN_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${doc}
    VERBATIM)
  list(APPEND zarn_gz ${CMAKE_BINARY_DIR}/doc/${name}.gz)
endforeach()
add_custom_target(zarn_docs ALL DEPENDS ${zarn_gz})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
file(CREATE_LINK zarn.1.gz ${CMAKE_BINARY_DIR}/doc/zarn-check.1.gz SYMBOLIC)

install(TARGETS zarn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/zarn-check DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/doc/zarn.1.gz ${CMAKE_BINARY_DIR}/doc/zarn-check.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(ZARN_DEB_MAINTAINER "zarn developers <zarn@example.org>" CACHE STRING
  "Maintainer field of the Debian package: name <address>")

set(CPACK_PACKAGE_NAME zarn)
set(CPACK_PACKAGE_VENDOR "zarn developers")
set(CPACK_PACKAGE_CONTACT "${ZARN_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makefile dependency rules for C sources")
set(CPACK_PACKAGE_DESCRIPTION "zarn reads C sources, follows their #include lines through the headers
it finds beside the sources and in the given directories, and writes one
makefile rule per source, plus optional lines that list every object.
zarn-check compares its rules with the C compiler's own dependency output.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZARN_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# zarn-check runs the C compiler.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gcc | c-compiler")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from dpkg-shlibdeps where dpkg-dev has it.
find_program(ZARN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZARN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

include(CPack)
