; SPDX-License-Identifier: MIT
; The Windows installer, made with makensis (scripts/package). Defines:
;   VERSION   the version (from CMake's project())
;   ARCH      x86 for users (the 32-bit programs, as in the zip), x64 for the test installer
;   BIN       the folder holding lamero.exe and lamero-capture.exe
;   STAGE     the folder holding INSTALL.txt, LICENSE.txt and third-party\
;   OUTFILE   the installer to write
;   ICON      lamero.ico
Unicode true
!if "${ARCH}" == "x64"
  Target amd64-unicode
  InstallDir "$PROGRAMFILES64\lamero"
!else
  Target x86-unicode
  InstallDir "$PROGRAMFILES32\lamero"
!endif
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\lamero"

Name "lamero ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${ICON}"
UninstallIcon "${ICON}"
LicenseData "${STAGE}\LICENSE.txt"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "lamero"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "lamero installer"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the lamero developers, MIT licence"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "lamero"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BIN}\lamero.exe"
  File "${BIN}\lamero-capture.exe"
  File "${STAGE}\INSTALL.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\third-party"
  File "${STAGE}\third-party\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\lamero"
  CreateShortcut "$SMPROGRAMS\lamero\lamero.lnk" "$INSTDIR\lamero.exe"
  CreateShortcut "$SMPROGRAMS\lamero\lamero (simulated board).lnk" "$INSTDIR\lamero.exe" "--simulate"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "lamero"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "the lamero developers"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\lamero.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

; Removes exactly what the installer put there: the files by name, then the folders only
; when empty, so nothing of the user's in them is lost.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\lamero\lamero.lnk"
  Delete "$SMPROGRAMS\lamero\lamero (simulated board).lnk"
  RMDir "$SMPROGRAMS\lamero"
  Delete "$INSTDIR\lamero.exe"
  Delete "$INSTDIR\lamero-capture.exe"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\third-party\*.txt"
  RMDir "$INSTDIR\third-party"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTKEY}"
SectionEnd
