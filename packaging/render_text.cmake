# Makes one of the documents that `cmake --install` puts beside the programs,
# run at build time as cmake -DMODE=... -DSOURCE=... -DOUTPUT=... -P this file:
#
#   MODE=gzip    compresses SOURCE as Debian wants a manual page or changelog:
#                gzip -9, with no name or time stamp in it (GZIP names gzip);
#   MODE=manual  renders the manual page SOURCE as plain text (GROFF names
#                groff), with CR LF line ends, for the Windows zip: with the
#                register windows set to 1, which the page's .if blocks test
#                to show Windows' names and cmd's examples;
#   MODE=text    copies the text file SOURCE with CR LF line ends.
if(MODE STREQUAL "gzip")
  execute_process(COMMAND "${GZIP}" -9 -n -c "${SOURCE}" OUTPUT_FILE "${OUTPUT}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${SOURCE}")
  endif()
  return()
endif()

if(MODE STREQUAL "manual")
  # -Tascii with grotty's -c -b -o -u: no escape sequences and no
  # overstriking, only the characters a text editor shows.
  execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rwindows=1 "${SOURCE}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE warnings)
  if(failed OR warnings)
    message(FATAL_ERROR "cannot render ${SOURCE}: ${warnings}")
  endif()
elseif(MODE STREQUAL "text")
  file(READ "${SOURCE}" text)
else()
  message(FATAL_ERROR "render_text.cmake: unknown MODE '${MODE}'")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
