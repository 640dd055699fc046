# SPDX-License-Identifier: MIT
# run(COMMAND...): runs a command of a test script, stops the script with the
# command, its output and its errors when it fails, and leaves its standard
# output in last_output for the checks that follow.
include_guard(GLOBAL)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()
