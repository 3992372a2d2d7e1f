; The Windows installer. scripts/windows.sh builds it with
;   makensis -DVERSION=1.0.0.1 -DSOURCE=<deployed folder> -DICON=<zelmora.ico>
;            -DFILES=<file list> -DSIZE_KB=<installed size> -DOUTFILE=<exe>
; where the file list is the generated include that names every deployed file (windows_files.sh).
; 64-bit throughout: the amd64-unicode stub, Program Files (x64) and the 64-bit registry view.
;
; For all users (Program Files, administrator rights) or only for the installing user
; (%LOCALAPPDATA%\Programs, no administrator rights): chosen on the first page, or on the
; command line with /AllUsers or /CurrentUser. /PATH in a silent install selects the PATH option.
; The uninstaller removes exactly the files the installer put there, then each folder only when
; it is empty: a document saved into the program folder stays. An install into a folder that
; holds anything but an earlier Zelmora is refused.
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmora"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "Zelmora"
!define MULTIUSER_USE_PROGRAMFILES64
; No own guess of the uninstaller's mode: un.onInit reads it from where the entry was written.
!define MULTIUSER_NOUNINSTALL

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "x64.nsh"
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "StrFunc.nsh"

; MultiUser.nsh has declared StrStr already.
${Using:StrFunc} UnStrRep

Name "Zelmora"
OutFile "${OUTFILE}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "Zelmora"
VIAddVersionKey /LANG=1031 "FileDescription" "Zelmora-Installationsprogramm"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Zelmora-Entwickler, MIT-Lizenz"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Var PathEntry  ; the folder as it goes into PATH

; Whether $INSTDIR is missing, empty or holds an earlier Zelmora (its programs and uninstaller):
; $0 is "ok" or "foreign".
Function ProbeFolder
    StrCpy $0 "ok"
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        Return
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\zelmora.exe"
    ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
        Return
    ${EndIf}
    FindFirst $1 $2 "$INSTDIR\*.*"
    ${DoUntil} $2 == ""
        ${If} $2 != "."
        ${AndIf} $2 != ".."
            StrCpy $0 "foreign"
            ${Break}
        ${EndIf}
        FindNext $1 $2
    ${Loop}
    FindClose $1
FunctionEnd

Function CheckFolder
    Call ProbeFolder
    ${If} $0 == "foreign"
        MessageBox MB_OK|MB_ICONEXCLAMATION "Der Ordner „$INSTDIR“ enthält bereits andere Dateien.$\r$\nBitte wählen Sie einen leeren oder neuen Ordner; die Deinstallation entfernt nur die Dateien von Zelmora."
        Abort
    ${EndIf}
FunctionEnd


Section "Zelmora" SecProgram
    SectionIn RO
    ; A silent install has no directory page: the same check, and a refusal ends it with
    ; status 2.
    ${If} ${Silent}
        Call ProbeFolder
        ${If} $0 == "foreign"
            DetailPrint "Der Ordner $INSTDIR enthält bereits andere Dateien; nichts installiert."
            Abort
        ${EndIf}
    ${EndIf}
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The Start-menu entry starts in the user's documents, where the file dialogs open too.
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $OUTDIR "%USERPROFILE%\Documents"
    ${Else}
        StrCpy $OUTDIR "$DOCUMENTS"
    ${EndIf}
    CreateShortcut "$SMPROGRAMS\Zelmora.lnk" "$INSTDIR\zelmora.exe" "" "$INSTDIR\zelmora.exe" 0
    SetOutPath "$INSTDIR"

    ${If} $MultiUser.InstallMode == "AllUsers"
        SetShellVarContext all
        StrCpy $1 HKLM
    ${Else}
        StrCpy $1 HKCU
    ${EndIf}
    ; One hive or the other, as the mode says: NSIS takes the root key only as a constant.
    !macro UninstallEntry ROOT
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "Zelmora"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zelmora.exe,0"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "Zelmora"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
        WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
        WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
        WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
    !macroend
    ${If} $1 == HKLM
        !insertmacro UninstallEntry HKLM
    ${Else}
        !insertmacro UninstallEntry HKCU
    ${EndIf}
SectionEnd

; The install folder in the user's PATH, so that zmr.exe runs from any console window. NSIS
; reads at most NSIS_MAX_STRLEN characters: a longer PATH is left alone rather than cut short.
Section /o "zmr.exe in der Eingabeaufforderung verfügbar machen (PATH)" SecPath
    StrCpy $PathEntry "$INSTDIR"
    ClearErrors
    ReadRegStr $2 HKCU "Environment" "Path"
    StrLen $3 $2
    StrLen $4 $PathEntry
    IntOp $3 $3 + $4
    IntOp $3 $3 + 2
    ${If} $3 >= ${NSIS_MAX_STRLEN}
        DetailPrint "PATH ist zu lang und bleibt unverändert."
        Return
    ${EndIf}
    ${StrStr} $3 ";$2;" ";$PathEntry;"
    ${If} $3 != ""
        Return
    ${EndIf}
    ${If} $2 == ""
        StrCpy $2 "$PathEntry"
    ${Else}
        StrCpy $2 "$2;$PathEntry"
    ${EndIf}
    WriteRegExpandStr HKCU "Environment" "Path" "$2"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
    SetRegView 64
    ; A folder given with /D= wins over the mode's default folder.
    StrCpy $R9 $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $R9 != ""
        StrCpy $INSTDIR $R9
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/PATH" $2
    ${IfNot} ${Errors}
        SectionGetFlags ${SecPath} $2
        IntOp $2 $2 | ${SF_SELECTED}
        SectionSetFlags ${SecPath} $2
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    ; Installed for this user when this user's entry names this folder; otherwise for all.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        SetShellVarContext current
    ${Else}
        SetShellVarContext all
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ; Exactly the installer's files, by name; a folder goes only when nothing else is in it.
    !include "${FILES}.un"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Zelmora.lnk"

    ; The PATH entry this install added, if it is still there.
    ReadRegStr $0 HKCU "Environment" "Path"
    StrLen $1 $0
    ${If} $0 != ""
    ${AndIf} $1 < ${NSIS_MAX_STRLEN}
        ${UnStrRep} $2 ";$0;" ";$INSTDIR;" ";"
        ${If} $2 != ";$0;"
            ; Back without the separators put around it for the search.
            StrCpy $2 $2 "" 1
            StrCpy $2 $2 -1
            ${If} $2 == ""
                DeleteRegValue HKCU "Environment" "Path"
            ${Else}
                WriteRegExpandStr HKCU "Environment" "Path" "$2"
            ${EndIf}
            SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
        ${EndIf}
    ${EndIf}

    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${Else}
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
