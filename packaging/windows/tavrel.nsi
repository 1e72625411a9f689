; The Windows setup program: installs Tavrel.scr and its two sections for the
; current user (default, %LOCALAPPDATA%\Programs\Tavrel) or for all users
; (Program Files, with administrator rights), makes Tavrel the current screen
; saver only when asked, and adds an uninstaller with its entry in the Apps list.
;
; Switches (besides NSIS's own /S for a silent run and /D=folder, last):
;   /ALLUSERS   for all users of the computer
;   /SETSAVER   make Tavrel the current screen saver (in a silent run; in a
;               run with pages it ticks the last page's box)
;
; Compiled by packaging/windows/installer.cmake with the defines VERSION,
; VERSION4 (the same in four numbers), PROGRAM_DIR (the cross build's program folder), ICON, WIZARD_BMP and OUTFILE.

Unicode true
Target amd64-unicode
ManifestDPIAware true
; Current-user installs need no rights; an install for all users asks for them
; by starting the setup program again elevated.
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define PRODUCT "Tavrel Veredidu Scroller"
!define PUBLISHER "Tavrel developers"
!define PROGRAM "Tavrel.scr"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_LIST "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_LIST}\Tavrel"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SETTINGS "tavrelsvr.ini"
!define ERROR_ELEVATION_REQUIRED 740

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "2026 The Tavrel developers"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var AllUsers      ; 1: for all users
Var SetSaver      ; 1: /SETSAVER was given
Var GivenDir      ; the folder given with /D=, kept whatever the scope
Var ScopeAll      ; the page's "all users" button

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BMP}"
!define MUI_ABORTWARNING

Page custom ScopePage ScopePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is installed"
!define MUI_FINISHPAGE_TEXT "Tavrel.scr is in $INSTDIR.$\r$\n$\r$\nAs the current screen saver, it is started by the system, and its own settings open from the system's screen-saver settings."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_RUN_TEXT "Make Tavrel the current screen saver"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeCurrentSaver
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- the scope: for the current user or for all users -----------------------

!macro IsAdmin result
  System::Call "shell32::IsUserAnAdmin() i .${result}"
!macroend

; Sets the shell folders, SHCTX and (unless /D= named one) the folder by
; the scope: where an earlier install of that scope is, else the default.
!macro ApplyScope un
  Function ${un}ApplyScope
    ${If} $AllUsers == 1
      SetShellVarContext all
    ${Else}
      SetShellVarContext current
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro ApplyScope ""
!insertmacro ApplyScope "un."

Function DefaultFolder
  Call ApplyScope
  ${If} $GivenDir != ""
    StrCpy $INSTDIR $GivenDir
    Return
  ${EndIf}
  ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $INSTDIR == ""
    ${If} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\Tavrel"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Tavrel"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $GivenDir $INSTDIR
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/SETSAVER" $R1
  ${IfNot} ${Errors}
    StrCpy $SetSaver 1
  ${EndIf}
  ${If} $AllUsers == 1
  ${AndIf} ${Silent}
    !insertmacro IsAdmin $0
    ${If} $0 == 0
      ; A silent run cannot ask: it ends, as Windows does for a program that
      ; needs elevation.
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
  ${EndIf}
  Call DefaultFolder
FunctionEnd

Function ScopePage
  !insertmacro MUI_HEADER_TEXT "Choose who uses Tavrel" "Install it for yourself or for every user of this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 12u "Only for &me"
  Pop $1
  ${NSD_CreateLabel} 12u 13u -12u 20u "Into your own programs folder; needs no administrator rights."
  Pop $0
  ${NSD_CreateRadioButton} 0 40u 100% 12u "For &all users of this computer"
  Pop $ScopeAll
  ${NSD_CreateLabel} 12u 53u -12u 20u "Into Program Files; needs administrator rights."
  Pop $0
  ${If} $AllUsers == 1
    ${NSD_Check} $ScopeAll
  ${Else}
    ${NSD_Check} $1
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ScopePageLeave
  ${NSD_GetState} $ScopeAll $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  ${If} $AllUsers == 1
    !insertmacro IsAdmin $0
    ${If} $0 == 0
      ; Started again with the rights, the setup goes on there.
      StrCpy $1 "/ALLUSERS"
      ${If} $SetSaver == 1
        StrCpy $1 "$1 /SETSAVER"
      ${EndIf}
      ${If} $GivenDir != ""
        StrCpy $1 "$1 /D=$GivenDir"
      ${EndIf}
      ClearErrors
      ExecShell "runas" "$EXEPATH" "$1"
      ${If} ${Errors}
        MessageBox MB_ICONEXCLAMATION "The setup program could not get administrator rights; install Tavrel for yourself instead, or ask an administrator."
        Abort
      ${EndIf}
      Quit
    ${EndIf}
  ${EndIf}
  Call DefaultFolder
FunctionEnd

; --- the screen saver --------------------------------------------------------

; Makes this copy the current screen saver as the program's own install label
; does (the full path in SCRNSAVE.EXE, ScreenSaveActive 1, for the current
; user). What was there before is kept in the uninstall entry, so that the
; uninstaller can put it back; a second call keeps the first one's record.
Function MakeCurrentSaver
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 != "$INSTDIR\${PROGRAM}"
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "TavrelSaverBefore"
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "TavrelSaverActiveBefore"
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
      WriteRegStr SHCTX "${UNINSTALL_KEY}" "TavrelSaverBefore" $0
    ${EndIf}
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr SHCTX "${UNINSTALL_KEY}" "TavrelSaverActiveBefore" $0
    ${EndIf}
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "TavrelSaverSet" 1
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
FunctionEnd

Function FinishPageShow
  ${If} $SetSaver == 1
    ${NSD_Check} $mui.FinishPage.Run
  ${EndIf}
FunctionEnd

; --- install -------------------------------------------------------------------

Section "-Tavrel"
  ; The first folder of the path that this install makes, for the uninstaller
  ; to remove up to (when empty).
  StrCpy $R9 ""
  StrCpy $R8 $INSTDIR
  ${Do}
    ${If} ${FileExists} "$R8\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $R9 $R8
    ${GetParent} $R8 $R8
  ${LoopUntil} $R8 == ""

  ; And whether the Apps list's own key is made by this install.
  ClearErrors
  EnumRegKey $0 SHCTX "${UNINSTALL_LIST}" 0
  ${If} ${Errors}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "TavrelListMade" 1
  ${EndIf}

  SetOutPath $INSTDIR
  File "${PROGRAM_DIR}\${PROGRAM}"
  File "${PROGRAM_DIR}\tavrela.jpg"
  File "${PROGRAM_DIR}\tavrelb.jpg"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} $R9 != ""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "TavrelFolderMade" $R9
  ${EndIf}
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} ${Silent}
  ${AndIf} $SetSaver == 1
    Call MakeCurrentSaver
  ${EndIf}
SectionEnd

; --- uninstall -----------------------------------------------------------------

Function un.onInit
  ; An install for all users is the one whose entry, under HKLM, names this folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
    !insertmacro IsAdmin $0
    ${If} $0 == 0
      ${If} ${Silent}
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
        Quit
      ${EndIf}
      ExecShell "runas" "$INSTDIR\${UNINSTALLER}"
      Quit
    ${EndIf}
  ${EndIf}
  Call un.ApplyScope
FunctionEnd

Section "Uninstall"
  ReadRegStr $R9 SHCTX "${UNINSTALL_KEY}" "TavrelFolderMade"
  ReadRegDWORD $R8 SHCTX "${UNINSTALL_KEY}" "TavrelListMade"

  ; The screen saver goes back to what it was before the setup program set
  ; it, but only while it still names this copy.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\${PROGRAM}"
    ClearErrors
    ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "TavrelSaverBefore"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $1
    ${EndIf}
    ClearErrors
    ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "TavrelSaverActiveBefore"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $1
    ${Else}
      ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "TavrelSaverSet"
      ${If} $1 == 1
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${EndIf}
    ${EndIf}
  ${EndIf}

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The list's own key too when the install made it and nothing else is in it.
  ${If} $R8 == 1
    DeleteRegKey /ifempty SHCTX "${UNINSTALL_LIST}"
  ${EndIf}

  ; The files last: the folder's going is the uninstall's end.
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\tavrela.jpg"
  Delete "$INSTDIR\tavrelb.jpg"
  Delete "$INSTDIR\${UNINSTALLER}"

  ; Settings the program kept beside itself are the user's: they move to the
  ; user's own settings folder, where the program looks first, unless a file
  ; is there already (the program then never read the one beside it).
  ${If} ${FileExists} "$INSTDIR\${SETTINGS}"
    SetShellVarContext current
    ${IfNot} ${FileExists} "$APPDATA\Tavrel\${SETTINGS}"
      CreateDirectory "$APPDATA\Tavrel"
      Rename "$INSTDIR\${SETTINGS}" "$APPDATA\Tavrel\${SETTINGS}"
    ${Else}
      Delete "$INSTDIR\${SETTINGS}"
    ${EndIf}
  ${EndIf}

  ; The folder, and the folders above it that the install made, when empty.
  RMDir "$INSTDIR"
  ${If} $R9 != ""
    StrCpy $1 $INSTDIR
    ${DoUntil} $1 == $R9
      ${GetParent} $1 $1
      ${If} $1 == ""
        ${ExitDo}
      ${EndIf}
      RMDir $1
    ${Loop}
  ${EndIf}
SectionEnd
