; velmoraq-setup.exe: puts velmoraq.scr into System32, where the Screen Saver
; Settings dialog looks for savers, an uninstaller and the licences into
; Program Files\Velmoraq, an entry into Apps and features, and, when asked,
; makes Velmoraq the current user's screen saver.
;
; The Screen Saver Settings dialog lists the savers in System32 and in the
; Windows folder, and the current one wherever it lies. A saver in a folder of
; the user's would be listed only while it is the current one: once the user
; picked another, it would be gone from the list. So this installs
; for the whole machine, with administrator rights.
;
; Switches: /S installs silently; it then leaves the current screen saver as it
; is unless /CURRENT is given as well, for an administrator's silent install
; runs in the administrator's account, whose screen saver nobody watches.
;
; CMake passes VERSION (x.y.z), SCR, LICENSE, FONT_LICENSE and OUTFILE with -D.

Unicode true
; The saver is an x64 program. A 64-bit installer writes to the real System32
; and the 64-bit registry, where Windows would redirect a 32-bit one to
; SysWOW64 and WOW6432Node.
Target amd64-unicode
SetCompressor /SOLID lzma
; The installer keeps no file's time, so the same sources give the same bytes
; whenever and wherever they are built. Installed files take the install time.
SetDateSave off
RequestExecutionLevel admin

Name "Velmoraq"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmoraq"
ShowInstDetails show
ShowUninstDetails show
BrandingText "Velmoraq ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 ProductName "Velmoraq"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 CompanyName "Velmoraq developers"
VIAddVersionKey /LANG=1033 FileDescription "Velmoraq screen saver setup"
VIAddVersionKey /LANG=1033 LegalCopyright "Velmoraq developers"

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmoraq"
!define DESKTOP_KEY "Control Panel\Desktop"
; What making Velmoraq current replaced, for the uninstaller to put back.
!define RECORD_KEY "Software\Velmoraq"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPI_SETSCREENSAVETIMEOUT 15
!define SPIF_UPDATEINIFILE_SENDCHANGE 3
; Ten minutes, for a user whose desktop has never had a saver's wait set.
!define DEFAULT_TIMEOUT 600

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

; Sets $R9 to 1 when HKCU's SCRNSAVE.EXE names the installed saver, else to 0.
; Windows has written the long name, the 8.3 name and %SystemRoot% forms.
!macro VelmoraqIsCurrent
  Push $0
  Push $1
  StrCpy $R9 0
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${IfNot} ${Errors}
    ExpandEnvStrings $0 $0
    GetFullPathName /SHORT $1 "$SYSDIR\velmoraq.scr"
    ${If} $0 == "$SYSDIR\velmoraq.scr"
    ${OrIf} $0 == $1
      StrCpy $R9 1
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
!macroend

Section "Velmoraq screen saver" SecSaver
  SectionIn RO
  SetOutPath "$SYSDIR"
  File "/oname=velmoraq.scr" "${SCR}"
  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=LICENSE-NotoSansCJK.txt" "${FONT_LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velmoraq"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Velmoraq developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\velmoraq.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KB, as Apps and features shows it.
  ${GetSize} "$SYSDIR" "/M=velmoraq.scr /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Velmoraq the current screen saver" SecCurrent
  !insertmacro VelmoraqIsCurrent
  ; A second install must not record Velmoraq as what it replaced.
  ${If} $R9 == 0
    DeleteRegKey HKCU "${RECORD_KEY}"
    ; An empty text stands for a value that was not there.
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    WriteRegStr HKCU "${RECORD_KEY}" "PreviousScreenSaver" $0
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    WriteRegStr HKCU "${RECORD_KEY}" "PreviousScreenSaveActive" $0
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut"
    ${If} ${Errors}
      System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVETIMEOUT}, i ${DEFAULT_TIMEOUT}, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
      WriteRegStr HKCU "${RECORD_KEY}" "AddedScreenSaveTimeOut" "${DEFAULT_TIMEOUT}"
    ${EndIf}
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\velmoraq.scr"
  ; Through the system rather than the registry alone, so that the session
  ; running now takes it, as it does from the Screen Saver Settings dialog.
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE}) i .r0'
  ${If} $0 == 0
    DetailPrint "Windows did not take the screen-saver setting."
  ${EndIf}
SectionEnd

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Velmoraq installs into the Windows system folder, which needs administrator rights." /SD IDOK
    ; ERROR_ELEVATION_REQUIRED
    SetErrorLevel 740
    Quit
  ${EndIf}
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/CURRENT" $1
    ${If} ${Errors}
      !insertmacro UnselectSection ${SecCurrent}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Removing Velmoraq from the Windows system folder needs administrator rights." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
FunctionEnd

; While Velmoraq is the current screen saver, puts back what the installer
; found; with nothing recorded (Velmoraq chosen in the Screen Saver Settings
; dialog), sets no screen saver, as the dialog's "(None)" does. A saver the
; user chose since, and the wait it runs after, are left alone.
Function un.ClearCurrent
  !insertmacro VelmoraqIsCurrent
  ${If} $R9 == 1
    ClearErrors
    ReadRegStr $1 HKCU "${RECORD_KEY}" "PreviousScreenSaveActive"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
    ${Else}
      ReadRegStr $0 HKCU "${RECORD_KEY}" "PreviousScreenSaver"
      ${If} $0 == ""
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${Else}
        WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
      ${EndIf}
      ${If} $1 == "1"
        System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
      ${Else}
        System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
      ${EndIf}
      ; The exact text it had, or none.
      ${If} $1 == ""
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${Else}
        WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $1
      ${EndIf}
    ${EndIf}
    ; The wait it added goes too, unless the user has changed it since.
    ClearErrors
    ReadRegStr $0 HKCU "${RECORD_KEY}" "AddedScreenSaveTimeOut"
    ${IfNot} ${Errors}
      ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut"
      ${If} $0 == $1
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${RECORD_KEY}"
FunctionEnd

Section "Uninstall"
  Call un.ClearCurrent
  ; A saver running now keeps its file until the next start of Windows.
  Delete /REBOOTOK "$SYSDIR\velmoraq.scr"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\LICENSE-NotoSansCJK.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
