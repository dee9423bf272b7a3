/* Resource ids and the one string resource, as plain macros so that the
   Windows resource script and the C++ code read them from one place. */
#ifndef LUMO_RESOURCE_IDS_H
#define LUMO_RESOURCE_IDS_H

#define LUMO_IDD_ABOUTBOX 100
#define LUMO_IDS_ABOUTBOX 101
#define LUMO_IDD_MAIN 102
#define LUMO_IDR_MAINFRAME 128
#define LUMO_IDB_LOGO 131

#define LUMO_ABOUT_ENTRY_TEXT "&About Lumo_config..."

#endif
