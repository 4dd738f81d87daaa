# Runs PROGRAM and passes only if it exits with status EXPECTED.
#   cmake "-DPROGRAM=<path>[;arg...]" -DEXPECTED=<status> [-DTIMEOUT=<seconds>] -P expect_status.cmake
# The program's output passes through unchanged.
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 120)
endif()
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status TIMEOUT ${TIMEOUT})
if(NOT "${status}" STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "${PROGRAM}: exit status ${status}, expected ${EXPECTED}")
endif()
message(STATUS "${PROGRAM}: exit status ${status}, as expected")
