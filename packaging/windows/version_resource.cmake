# SPDX-License-Identifier: MIT
# lamero_version_resource(TARGET DESCRIPTION): gives a Windows program the version
# resource (the one version of CMake's project()) and lamero's icon.
function(lamero_version_resource target description)
  set(LAMERO_RC_NAME ${target})
  set(LAMERO_RC_DESCRIPTION ${description})
  set(LAMERO_RC_ICON ${PROJECT_SOURCE_DIR}/packaging/lamero.ico)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()
