# SPDX-License-Identifier: MIT
# lamero-capture.exe under Wine, with the board behind the stand-in PCIDEBUG.DLL, writes
# the same CSV, byte for byte, as the Linux build's lamero-capture on its simulated board.
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
if(NOT NATIVE OR NOT EXISTS "${NATIVE}")
  message(FATAL_ERROR "the Linux build's lamero-capture is missing ('${NATIVE}'): "
                      "run scripts/setup, then scripts/build-windows")
endif()
file(MAKE_DIRECTORY "${OUT}")
foreach(source sine pwm triangle am fm noise)
  execute_process(COMMAND ${EMULATOR} "${EXE}" --source ${source} --frames 3
    OUTPUT_FILE "${OUT}/wine-${source}.csv" ERROR_VARIABLE wineErr RESULT_VARIABLE wineStatus)
  if(NOT wineStatus EQUAL 0 OR NOT wineErr MATCHES "board found: Spartan3 with XCF")
    message(FATAL_ERROR "lamero-capture.exe --source ${source}: status ${wineStatus}\n${wineErr}")
  endif()
  execute_process(COMMAND "${NATIVE}" --simulate --source ${source} --frames 3
    OUTPUT_FILE "${OUT}/linux-${source}.csv" RESULT_VARIABLE linuxStatus)
  if(NOT linuxStatus EQUAL 0)
    message(FATAL_ERROR "lamero-capture --source ${source}: status ${linuxStatus}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    "${OUT}/wine-${source}.csv" "${OUT}/linux-${source}.csv" RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "--source ${source}: the Windows CSV differs from the Linux CSV "
                        "(${OUT}/wine-${source}.csv, ${OUT}/linux-${source}.csv)")
  endif()
  file(SIZE "${OUT}/wine-${source}.csv" bytes)
  message(STATUS "--source ${source}: ${bytes} bytes, the same on both")
endforeach()
