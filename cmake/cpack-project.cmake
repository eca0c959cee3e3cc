# Read by cpack before each generator (CPACK_PROJECT_CONFIG_FILE), so that
# two packages of one commit are the same byte for byte. cpack writes every
# time stamp in a package (of the archive members and of the files in them)
# as SOURCE_DATE_EPOCH where that is set: the one in the environment, else
# the time of the commit that the sources are at, else (sources outside git)
# the date of the changelog's first entry, read when configuring.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(zarn_epoch "")
  if(CPACK_ZARN_GIT)
    # The sources' own repository, not one that holds an unpacked tree.
    execute_process(COMMAND "${CPACK_ZARN_GIT}" -C "${CPACK_ZARN_SOURCE_DIR}" rev-parse --show-toplevel
      OUTPUT_VARIABLE zarn_top OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE zarn_rc ERROR_QUIET)
    if(zarn_rc EQUAL 0)
      file(REAL_PATH "${zarn_top}" zarn_top)
      file(REAL_PATH "${CPACK_ZARN_SOURCE_DIR}" zarn_src)
    endif()
    if(zarn_rc EQUAL 0 AND zarn_top STREQUAL zarn_src)
      execute_process(COMMAND "${CPACK_ZARN_GIT}" -C "${CPACK_ZARN_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE zarn_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE zarn_rc ERROR_QUIET)
      if(NOT zarn_rc EQUAL 0 OR NOT zarn_epoch MATCHES "^[0-9]+$")
        set(zarn_epoch "")
      endif()
    endif()
  endif()
  if(zarn_epoch STREQUAL "")
    set(zarn_epoch "${CPACK_ZARN_CHANGELOG_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${zarn_epoch}")
endif()
