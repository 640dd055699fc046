# SPDX-License-Identifier: MIT
# Writes OUTPUT.gz, the man page of the selvane tool: help2man's page from
# `TOOL --help` and `TOOL --version`, with a COMMANDS section holding the
# --help of every command, found by walking the "Subcommands:" lists.
#   cmake -DHELP2MAN=... -DTOOL=... -DOUTPUT=.../selvane.1 -P man_page.cmake

function(help_of out)
  execute_process(COMMAND "${TOOL}" ${ARGN} --help RESULT_VARIABLE status OUTPUT_VARIABLE text
                  ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "selvane ${ARGN} --help failed (${status}): ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The words listed under "Subcommands:" in a help text.
function(subcommands_of out text)
  set(words "")
  set(inside FALSE)
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Subcommands:")
      set(inside TRUE)
    elseif(inside AND line MATCHES "^  ([a-z][a-z0-9-]*)")
      list(APPEND words "${CMAKE_MATCH_1}")
    elseif(inside AND NOT line MATCHES "^ ")
      set(inside FALSE)
    endif()
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# Help text as literal roff: no line may start a request, backslashes stay.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(include_text "[COMMANDS]\n")
help_of(top)
subcommands_of(commands "${top}")
foreach(command IN LISTS commands)
  help_of(help ${command})
  subcommands_of(children "${help}")
  if(NOT children)
    set(children "-")
  endif()
  foreach(child IN LISTS children)
    set(words ${command})
    if(NOT child STREQUAL "-")
      list(APPEND words ${child})
      help_of(help ${words})
    endif()
    list(JOIN words " " title)
    as_roff(body "${help}")
    string(APPEND include_text ".SS \"selvane ${title}\"\n.nf\n${body}.fi\n")
  endforeach()
endforeach()
string(APPEND include_text "[SEE ALSO]\nThe README of selvane, and its API reference (./dev docs in the sources).\n")

file(WRITE "${OUTPUT}.include" "${include_text}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 --no-discard-stderr
          "--name=tools for a TV player's engine and channel files"
          "--include=${OUTPUT}.include" "--output=${OUTPUT}" "${TOOL}"
  RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status}): ${error}")
endif()
# help2man fills indented lines into one paragraph; each example is a line.
file(READ "${OUTPUT}" page)
string(REGEX REPLACE "\n\\.IP\n(([^.\n][^\n]*\n)+)" "\n.IP\n.nf\n\\1.fi\n" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND gzip -9nf "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
