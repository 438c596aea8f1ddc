# Runs kzat on the typesetter's start-up script. The run reports, as every
# run from an empty definitions file does, that it found no definitions and
# that it saves them: those messages make kzat's status 1, so the status alone
# cannot tell success here. The saved file, not empty, is the test.
# usage: cmake -DKZAT=... -DSCRIPT=... -DPICTURE=... -DINI=... -P inittex.cmake
execute_process(COMMAND ${KZAT} ${SCRIPT} /OUT=${PICTURE} RESULT_VARIABLE status)
file(SIZE ${INI} size)
if(status GREATER 1 OR size EQUAL 0)
  file(REMOVE ${INI})
  message(FATAL_ERROR "kzat did not save the typesetter's definitions (status ${status})")
endif()
