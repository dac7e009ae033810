; The Windows installer: packs the cross-built program folder (bin\ and lib\ as
; scripts/windows-build lays them out), adds the Start-menu shortcuts, Explorer's context-menu
; entries and the uninstaller. Built by scripts/package:
;
;   makensis -DVERSION=0.1.0 -DSOURCE=<folder with bin and lib> -DOUTFILE=<setup.exe> ombrix.nsi
;
; Everything goes to the current user (the program folder under %LOCALAPPDATA%, keys under
; HKCU), so installing needs no administrator.

; A 64-bit installer for a 64-bit program (and Wine without its 32-bit half runs it too).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!ifndef VERSION | SOURCE | OUTFILE
  !error "define VERSION, SOURCE and OUTFILE"
!endif

!define APP "Ombrix"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ombrix"
!define CLASSES "Software\Classes"
; The extensions the extract entry is offered on: the archives Ombrix reads itself or through
; 7-Zip. Explorer sees only the last extension, so .tar.gz is .gz and .tar.zst is .zst.
!define ARCHIVE_EXTENSIONS ".zip .tar .gz .tgz .bz2 .tbz2 .tbz .xz .txz .zst .7z .rar"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"

!define MUI_ICON "${SOURCE}\bin\ombrix.ico"
!define MUI_UNICON "${SOURCE}\bin\ombrix.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\ombrix.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${APP} developers"

; One context-menu verb: KEY\shell\VERB with its label, icon and command line. The program's
; path is quoted, and so is "%1", as either may hold spaces.
!macro AddVerb KEY VERB LABEL SWITCH
  WriteRegStr HKCU "${KEY}\shell\${VERB}" "" "${LABEL}"
  WriteRegStr HKCU "${KEY}\shell\${VERB}" "Icon" '"$INSTDIR\bin\ombrix.exe",0'
  WriteRegStr HKCU "${KEY}\shell\${VERB}\command" "" '"$INSTDIR\bin\ombrix.exe" ${SWITCH} "%1"'
!macroend

; Removes the verb, then the keys above it that only it needed, so a type that had no keys of
; its own before the install has none after it; keys other programs added stay.
!macro RemoveVerb KEY VERB
  DeleteRegKey HKCU "${KEY}\shell\${VERB}"
  DeleteRegKey /ifempty HKCU "${KEY}\shell"
  DeleteRegKey /ifempty HKCU "${KEY}"
!macroend

Section "Install"
  SetShellVarContext current
  ; A new version replaces the old files rather than mixing with them.
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\lib"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\bin"
  File /r "${SOURCE}\lib"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\${APP}.lnk" "$INSTDIR\bin\ombrix.exe"
  CreateShortcut "$SMPROGRAMS\${APP}\Uninstall ${APP}.lnk" "$INSTDIR\uninstall.exe"

  ; Under SystemFileAssociations the entries show whichever program owns the extension.
  StrCpy $0 1
  ${Do}
    ${WordFind} "${ARCHIVE_EXTENSIONS}" " " "E+$0" $1
    ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
    !insertmacro AddVerb "${CLASSES}\SystemFileAssociations\$1" "Ombrix.Extract" \
      "Extract with Ombrix" "--extract"
    IntOp $0 $0 + 1
  ${Loop}
  !insertmacro AddVerb "${CLASSES}\Directory" "Ombrix.ZipFolder" \
    "Compress to ZIP with Ombrix" "--zip-folder"

  ; Apps and Features.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP} developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\bin\ombrix.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  StrCpy $0 1
  ${Do}
    ${WordFind} "${ARCHIVE_EXTENSIONS}" " " "E+$0" $1
    ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
    !insertmacro RemoveVerb "${CLASSES}\SystemFileAssociations\$1" "Ombrix.Extract"
    IntOp $0 $0 + 1
  ${Loop}
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations"
  !insertmacro RemoveVerb "${CLASSES}\Directory" "Ombrix.ZipFolder"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  RMDir /r "$SMPROGRAMS\${APP}"
  ; Only what the installer put there: a folder the user chose may hold other things.
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\lib"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
