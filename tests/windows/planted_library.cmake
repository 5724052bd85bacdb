# SPDX-License-Identifier: MIT
# A PCIDEBUG.DLL that sits only in the current directory is not loaded: the program,
# copied to a folder without the library and started from the library's folder, finds
# no port, as when no back-end opens.
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/program" "${OUT}/current")
file(COPY "${EXE}" DESTINATION "${OUT}/program")
file(COPY "${DLL}" DESTINATION "${OUT}/current")
get_filename_component(name "${EXE}" NAME)
execute_process(COMMAND ${EMULATOR} "${OUT}/program/${name}" --source sine --frames 1
  WORKING_DIRECTORY "${OUT}/current"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT err MATCHES "no printer port could be opened")
  message(FATAL_ERROR "expected status 1 and no port, got status ${status}:\n${err}")
endif()
if(out MATCHES "frame,bin")
  message(FATAL_ERROR "frames were written:\n${out}")
endif()
