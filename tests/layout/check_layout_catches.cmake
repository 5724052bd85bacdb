# SPDX-License-Identifier: MIT
# check_layout.cmake fails, naming each fault, on a copy of HACKING.md with three faults
# put in: an arrow the links do not have (record/ -> view), a folder's row under a name
# no folder has (testbit/ as testbits/), and so a folder with a library but no row.
#   cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder> -P check_layout_catches.cmake
cmake_minimum_required(VERSION 3.22)
file(READ "${SOURCE_DIR}/HACKING.md" text)
string(REGEX REPLACE "(\n    record/[^\n]*)-> dsp\n" "\\1-> dsp, view\n" wrong "${text}")
string(REPLACE "\n    testbit/ " "\n    testbits/ " wrong "${wrong}")
if(wrong STREQUAL text OR NOT wrong MATCHES "-> dsp, view\n" OR NOT wrong MATCHES "testbits/")
  message(FATAL_ERROR "the faults could not be put into the copy: the table's rows changed")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/HACKING.md" "${wrong}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${SOURCE_DIR} -DTABLE=${WORK_DIR}/HACKING.md
          -P "${CMAKE_CURRENT_LIST_DIR}/check_layout.cmake"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
string(REGEX REPLACE "[ \n]+" " " said "${said}")
foreach(expected
    "record/: the table says -> dsp, view; its libraries link PUBLIC -> dsp"
    "testbit/: makes a library but has no row in the table"
    "testbits/: in the table, but there is no such folder")
  if(NOT said MATCHES "${expected}")
    message(FATAL_ERROR "the check did not say \"${expected}\"; it said:\n${out}${err}")
  endif()
endforeach()
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a wrong table")
endif()
