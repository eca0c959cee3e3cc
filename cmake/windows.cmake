# The Windows package: one zip with zarn.exe, the licence, the README and
# the manual as plain text (rendered from doc/zarn.1 at build time):
#   cmake --workflow --preset windows   (or: cd build/windows && cpack -G ZIP)
find_program(ZARN_GROFF groff)
find_program(ZARN_COL col)
if(NOT ZARN_GROFF OR NOT ZARN_COL)
  message(FATAL_ERROR "The Windows package's manual needs groff and col: install the Debian packages groff-base and bsdextrautils")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/zarn.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${CMAKE_COMMAND} -DGROFF=${ZARN_GROFF} -DCOL=${ZARN_COL}
    -DIN=${PROJECT_SOURCE_DIR}/doc/zarn.1 -DOUT=${CMAKE_BINARY_DIR}/doc/zarn.txt
    -P ${PROJECT_SOURCE_DIR}/cmake/mantext.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/zarn.1 ${PROJECT_SOURCE_DIR}/cmake/mantext.cmake
  VERBATIM)
add_custom_target(zarn_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/zarn.txt)

install(TARGETS zarn RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/doc/zarn.txt
  DESTINATION .)

set(CPACK_PACKAGE_NAME zarn)
set(CPACK_PACKAGE_VENDOR "zarn developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makefile dependency rules for C sources")
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
