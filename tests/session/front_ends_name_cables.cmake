# SPDX-License-Identifier: MIT
# The front ends, lamero-capture and the window core name a cable; they never build one:
# no file in app/, win32/, capture/ or core/ includes a header of jtag/, port/ or sim/.
# Those go through session/ (and acquire/ for the board's operations).
#   cmake -DSOURCE=<source tree> -P front_ends_name_cables.cmake
set(offending "")
foreach(folder app win32 capture core)
  file(GLOB_RECURSE files "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.h")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](jtag|port|sim)/")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH name "${SOURCE}" "${file}")
      string(APPEND offending "\n  ${name}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(offending)
  message(FATAL_ERROR "includes below session/ from a front end or the core:${offending}")
endif()
