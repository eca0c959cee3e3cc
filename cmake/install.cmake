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
  # cpack runs file on what it packs to find the binaries for dpkg-shlibdeps.
  find_program(ZARN_FILE file)
  if(NOT ZARN_FILE)
    message(STATUS "file not found (Debian package file): cpack -G DEB needs it")
  endif()
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The same commit, the same packages, byte for byte. The binary holds no
# path of the sources or the build (the prefix maps in CMakeLists.txt), so
# neither does the build ID that the linker computes over it; install() gives
# files their modes, and cmake/cpack-modes.cmake gives directories and the
# members of a .deb theirs, whatever the umask; cpack writes owner root and,
# by cmake/cpack-project.cmake, every time stamp as SOURCE_DATE_EPOCH, and
# lists the files of a .deb in order; gzip -n leaves the name and time out
# of the compressed documents.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-modes.cmake)
set(CPACK_ZARN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_program(ZARN_GIT git)
set(CPACK_ZARN_GIT "${ZARN_GIT}")
# For sources outside git: the date of the changelog's first entry, as
# dpkg-parsechangelog reads it (" -- name <address>  Tue, 22 Dec 2026
# 12:00:00 +0000"), in seconds since 1970.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/changelog zarn_trailer REGEX "^ -- " LIMIT_COUNT 1)
set(zarn_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(zarn_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
  set(zarn_d ${CMAKE_MATCH_1})
  list(FIND zarn_months ${CMAKE_MATCH_2} zarn_m)
  set(zarn_y ${CMAKE_MATCH_3})
  set(zarn_secs "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  set(zarn_zone "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  # Days since 1970-01-01 of a date of the proleptic Gregorian calendar
  # from 1970 on, the year taken to begin in March.
  math(EXPR zarn_m "${zarn_m} + 1")
  if(zarn_m LESS_EQUAL 2)
    math(EXPR zarn_y "${zarn_y} - 1")
    math(EXPR zarn_m "${zarn_m} + 9")
  else()
    math(EXPR zarn_m "${zarn_m} - 3")
  endif()
  math(EXPR zarn_days "${zarn_y} * 365 + ${zarn_y} / 4 - ${zarn_y} / 100 + ${zarn_y} / 400 + (153 * ${zarn_m} + 2) / 5 + ${zarn_d} - 1 - 719468")
  math(EXPR CPACK_ZARN_CHANGELOG_EPOCH "${zarn_days} * 86400 + ${zarn_secs} - ${zarn_zone}")
else()
  message(FATAL_ERROR "doc/changelog: no date in its first entry's trailer line")
endif()

include(CPack)
