# Renders the manual as plain text for Windows readers, with CR LF line
# ends: cmake -DGROFF=... -DCOL=... -DIN=doc/zarn.1 -DOUT=zarn.txt -P mantext.cmake
set(ENV{LC_ALL} C.UTF-8)
# Lines as wide as a console's 80 columns; -P-c: no escape sequences, and
# col -bx drops the overstrikes and puts spaces for tabs.
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -P-c -rLL=78n ${IN}
  COMMAND ${COL} -bx
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR errors)
  message(FATAL_ERROR "rendering ${IN} failed: ${status} ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
