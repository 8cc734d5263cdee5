# Writes a gzipped manual page, for the package.
#   cmake -DPROGRAM=exe -DNAME=quorlin-cli -DSUMMARY=text -DSEE_ALSO=a,b -DOUT=file.1.gz -P manpage.cmake
#     the page from what PROGRAM --help prints
#   cmake -DSOURCE=page.1 -DOUT=file.1.gz -P manpage.cmake
#     a written page, compressed
# gzip -n keeps names and times out of the file, so that builds are alike.

if(DEFINED SOURCE)
  file(READ "${SOURCE}" page)
else()
  execute_process(COMMAND "${PROGRAM}" --help
                  OUTPUT_VARIABLE help ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
  endif()
  if(NOT help MATCHES "\n$")
    string(APPEND help "\n")
  endif()
  # Qt's parser names the program by the path it was started with.
  string(REGEX REPLACE "Usage: [^\n ]*/${NAME}" "Usage: ${NAME}" help "${help}")
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  # A line starting with a dot or a quote would be a request to groff.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(TOUPPER "${NAME}" upper)
  string(REPLACE "-" "\\-" name "${NAME}")
  set(see "")
  string(REPLACE "," ";" others "${SEE_ALSO}")
  foreach(other ${others})
    string(REPLACE "-" "\\-" other "${other}")
    string(APPEND see ".BR ${other} (1)\n")
  endforeach()
  set(page ".TH ${upper} 1 \"\" \"Quorlin\" \"User Commands\"
.SH NAME
${name} \\- ${SUMMARY}
.SH DESCRIPTION
What
.B ${name} \\-\\-help
prints:
.PP
.nf
${help}.fi
.SH SEE ALSO
${see}")
endif()

get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
string(REGEX REPLACE "\\.gz$" "" plain "${OUT}")
file(WRITE "${plain}" "${page}")
execute_process(COMMAND gzip -9nf "${plain}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
