; The Windows installer's own steps, added to CPack's NSIS installer by
; dist/CMakeLists.txt, which says where each macro goes.
;
; lumo_config.exe offers the update files of the folder it starts in, and the
; program's folder under Program Files is not one the user may write. So the
; installer makes a folder for the update files in Documents, puts copies of
; the samples in its samples folder (there the program does not offer them as
; update files: they must never be loaded into a controller in a car), and the
; Start menu shortcut starts the program in it. An installation for all users
; (the installer runs as administrator) takes the Documents that every user of
; the computer shares, Public Documents, so that the one shortcut works for
; everyone; an installation for one user takes that user's Documents.
;
; The uninstaller leaves that folder alone: what is in it is the user's, the
; update files, backups and the samples' copies alike.

!define LUMO_USER_FOLDER "$DOCUMENTS\Lumo Config"
!define LUMO_SHORTCUT "Lumo Config.lnk"

; In the installer's Start menu step: a shortcut's working folder is the
; output folder at the time it is made.
!macro LumoStartMenuShortcut
  SetOutPath "${LUMO_USER_FOLDER}"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\${LUMO_SHORTCUT}" "$INSTDIR\lumo_config.exe"
  SetOutPath "$INSTDIR"
!macroend

; At the end of the installation, whether or not the user chose a Start menu
; folder. A sample already there (from an earlier installation, perhaps
; changed by the user) is kept as it is. ${INST_DIR} is CPack's copy of what
; the install rules install.
!macro LumoUserFolder
  SetOutPath "${LUMO_USER_FOLDER}\samples"
  SetOverwrite off
  File "${INST_DIR}\samples\*.hex"
  SetOverwrite on
  SetOutPath "$INSTDIR"
  DetailPrint "Put the update files (*.hex) into ${LUMO_USER_FOLDER}."
!macroend

; In the uninstaller, once for each Start menu folder it knows of ($MUI_TEMP).
!macro LumoDeleteStartMenuShortcut
  Delete "$SMPROGRAMS\$MUI_TEMP\${LUMO_SHORTCUT}"
!macroend

; In the uninstaller, which removes the program's files and nothing else.
!macro LumoKeepUserFolder
  DetailPrint "${LUMO_USER_FOLDER} and the update files in it are kept."
!macroend
