# Run by cpack before it makes the packages (CPACK_PRE_BUILD_SCRIPTS) and
# after (CPACK_POST_BUILD_SCRIPTS), so that the modes in a package do not
# depend on the umask of whoever runs cpack. install() gives the files their
# modes, but cpack makes the directories of its staging tree, and the three
# members of a .deb, with the umask's: 700 and 600 under umask 077, 775 and
# 664 under 002.
if(NOT DEFINED CPACK_PACKAGE_FILES)
  # Before: every directory of the staging tree 755, as Debian wants them.
  file(GLOB_RECURSE zarn_entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  set(zarn_dirs "${CPACK_TEMPORARY_DIRECTORY}")
  foreach(entry IN LISTS zarn_entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      list(APPEND zarn_dirs "${entry}")
    endif()
  endforeach()
  file(CHMOD ${zarn_dirs} PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  return()
endif()

# After: the mode field of each member of each .deb (an ar archive: an
# 8-byte magic, then each member as a 60-byte header, with the mode in
# octal at byte 40, its size in decimal at byte 48, and the member padded to
# an even length) written 100644, as dpkg-deb writes it.
find_program(ZARN_DD dd)
if(NOT ZARN_DD)
  message(FATAL_ERROR "cpack-modes: dd (coreutils) not found")
endif()
foreach(pkg IN LISTS CPACK_PACKAGE_FILES)
  if(NOT pkg MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${pkg}" total)
  set(at 8)
  while(at LESS total)
    file(READ "${pkg}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$" OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "cpack-modes: ${pkg}: no ar member header at byte ${at}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR field "${at} + 40")
      execute_process(COMMAND sh -c "printf '100644  ' | \"$0\" of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
        "${ZARN_DD}" "${pkg}" ${field} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cpack-modes: could not write the mode of a member of ${pkg}")
      endif()
    endif()
    math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
