# SPDX-License-Identifier: MIT
# The Debian package (scripts/package): cpack -G DEB over the build's install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lamero)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the lamero developers")
set(CPACK_PACKAGE_CONTACT "the lamero developers <lamero@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "control program for a 512-point FFT in an FPGA board reached over JTAG")
# Debian's extended description: lines of at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "lamero uploads the FFT coefficients to the design in a Spartan-3 FPGA board,"
  "feeds the transform with A/D samples or synthetic test signals, reads the"
  "result bins back over JTAG and plots real, imaginary and dB power live. It"
  "configures the FPGA and its XCF flash from a .bit file and measures the"
  "converter (SNR, THD, SINAD, SFDR, ENOB)."
  "."
  "It reaches the board through a printer-port cable, an FTDI USB cable or an"
  "XVC network cable, and runs without hardware against a simulated board"
  "(lamero-simboard, lamero-rtlboard). lamero-capture takes frames without a"
  "window into CSV, npy or raw files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside what dpkg-shlibdeps finds (Qt's X11 platform plugin comes with libqt6gui6): a
# Japanese face for the window's texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories the package shares with the system belong to the system.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
