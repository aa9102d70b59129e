; Installer of 星尘助手. Built by packaging/build-release.sh:
;   makensis -DARCH=x86|x64 -DVERSION=3.52 -DSTAGE_DIR=dir -DOUT_FILE=setup.exe stardust.nsi
; STAGE_DIR holds stardust.exe, qv.ini (GBK), 用户指南.html and its pictures in guide-pictures\.
; With -DSIGN_SCRIPT=packaging/sign-file.sh the uninstaller (before it is packed into the
; installer) and the installer are signed.
; x86 is the shipped installer; x64 packs the x86_64 build the same way so that the install,
; upgrade and uninstall can be tested on machines whose kernel runs no 32-bit programs.
;
; The program keeps qv.ini and qvKrLog.txt beside its executable, so it installs per user into
; a folder the user can write without administrator rights. Upgrades never overwrite qv.ini;
; the uninstaller never deletes qv.ini or qvKrLog.txt and removes the folder only when empty.

Unicode true
!ifndef ARCH | VERSION | STAGE_DIR | OUT_FILE
  !error "define ARCH, VERSION, STAGE_DIR and OUT_FILE"
!endif
!if ${ARCH} == x64
  Target amd64-unicode
!else if ${ARCH} == x86
  Target x86-unicode
!else
  !error "ARCH must be x86 or x64"
!endif

!define PRODUCT "星尘助手"
!define PUBLISHER "翠岭软件工作室"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Stardust"
; Name of the window property that marks a running instance (value 1), from the program's own header.
!searchparse /file "${__FILEDIR__}/../res/resource.h" '#define STARDUST_INSTANCE_PROPERTY "' INSTANCE_PROPERTY '"'

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT_FILE}"
!ifdef SIGN_SCRIPT
  ; The uninstaller keeps its signature when WriteUninstaller writes it on the player's machine.
  !uninstfinalize 'bash "${SIGN_SCRIPT}" "%1"' = 0
  !finalize 'bash "${SIGN_SCRIPT}" "%1"' = 0
!endif
RequestExecutionLevel user
; ASCII folder name: the program builds its ini and log paths with ANSI calls.
InstallDir "$LOCALAPPDATA\Programs\Stardust"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "版权所有 (C) ${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${STAGE_DIR}\stardust.ico"
!define MUI_UNICON "${STAGE_DIR}\stardust.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\stardust.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\用户指南.html"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Sets $0 to 1 while a top-level window carries the instance property, else 0.
!macro FIND_RUNNING_ASSISTANT
  StrCpy $0 0
  StrCpy $1 0
  ${Do}
    FindWindow $1 "" "" 0 $1
    ${If} $1 == 0
      ${Break}
    ${EndIf}
    System::Call 'user32::GetPropW(p r1, w "${INSTANCE_PROPERTY}") p .r2'
    ${If} $2 <> 0
      StrCpy $0 1
      ${Break}
    ${EndIf}
  ${Loop}
!macroend

; Waits until the assistant is closed or the user gives up; a silent run gives up at once
; and ends with exit code 2, leaving every file as it was.
!macro REFUSE_WHILE_RUNNING
  ${Do}
    !insertmacro FIND_RUNNING_ASSISTANT
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT}正在运行。$\r$\n请先关闭${PRODUCT}，然后点击「重试」；点击「取消」退出。" \
      /SD IDCANCEL IDRETRY assistant_retry
    SetErrorLevel 2
    Quit
    assistant_retry:
  ${Loop}
!macroend

Function .onInit
  SetShellVarContext current
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

Section "${PRODUCT}" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE_DIR}\stardust.exe"
  File "${STAGE_DIR}\用户指南.html"
  ; The guide's pictures: only this version's (an upgrade drops those of the one before).
  Delete "$INSTDIR\guide-pictures\*.png"
  SetOutPath "$INSTDIR\guide-pictures"
  File "${STAGE_DIR}\guide-pictures\*.png"
  SetOutPath "$INSTDIR"
  ; The user's own settings survive an upgrade.
  SetOverwrite off
  File "${STAGE_DIR}\qv.ini"
  SetOverwrite on
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\stardust.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\用户指南.lnk" "$INSTDIR\用户指南.html"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\卸载${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\stardust.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Program files only: qv.ini and qvKrLog.txt are the user's and stay.
  Delete "$INSTDIR\stardust.exe"
  Delete "$INSTDIR\用户指南.html"
  Delete "$INSTDIR\guide-pictures\*.png"
  RMDir "$INSTDIR\guide-pictures"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\用户指南.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\卸载${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
