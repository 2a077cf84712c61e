// Command and control ids shared by the code and the resources.
#pragma once

// Shared by both pop-up menus.
constexpr unsigned short CMD_NEWNOTE = 1;
constexpr unsigned short CMD_EXIT = 2;
constexpr unsigned short CMD_SAVEALL = 61;
constexpr unsigned short CMD_PRODUCTINFO = 65;

// Note window menu (menu 2).
constexpr unsigned short CMD_TITLEBAR = 4;
constexpr unsigned short CMD_VSCROLL = 5;
constexpr unsigned short CMD_HSCROLL = 6;
constexpr unsigned short CMD_WORDWRAP = 7;
constexpr unsigned short CMD_AUTOHIDE = 9;
constexpr unsigned short CMD_SAVEASDEFAULT = 10;
constexpr unsigned short CMD_CLOSEDELETE = 11;
constexpr unsigned short CMD_TASKLIST = 12;
constexpr unsigned short CMD_HIDE = 13;
constexpr unsigned short CMD_PRINT = 62;
constexpr unsigned short CMD_PRINTQUICK = 63;
constexpr unsigned short CMD_PRINTDIALOG = 64;

// Main menu (menu 1).
constexpr unsigned short CMD_SELECTALL = 14;
constexpr unsigned short CMD_SELECTALLBUTCURRENT = 15;
constexpr unsigned short CMD_SELECTNONE = 16;
constexpr unsigned short CMD_TITLEBAR_ON = 17;
constexpr unsigned short CMD_TITLEBAR_OFF = 18;
constexpr unsigned short CMD_VSCROLL_ON = 19;
constexpr unsigned short CMD_VSCROLL_OFF = 20;
constexpr unsigned short CMD_HSCROLL_ON = 21;
constexpr unsigned short CMD_HSCROLL_OFF = 22;
constexpr unsigned short CMD_TASKLIST_YES = 23;
constexpr unsigned short CMD_TASKLIST_NO = 24;
constexpr unsigned short CMD_WORDWRAP_ON = 25;
constexpr unsigned short CMD_WORDWRAP_OFF = 26;
constexpr unsigned short CMD_AUTOHIDE_ON = 29;
constexpr unsigned short CMD_AUTOHIDE_OFF = 30;
constexpr unsigned short CMD_SEL_SHOW = 31;
constexpr unsigned short CMD_SEL_HIDE = 32;
constexpr unsigned short CMD_SEL_CLOSEDELETE = 33;
constexpr unsigned short CMD_SEL_FIND = 34;
constexpr unsigned short CMD_SEL_PRINT = 35;
constexpr unsigned short CMD_CASCADE_TITLEBAR = 36;
constexpr unsigned short CMD_CASCADE_VSCROLL = 37;
constexpr unsigned short CMD_CASCADE_HSCROLL = 38;
constexpr unsigned short CMD_CASCADE_TASKLIST = 39;
constexpr unsigned short CMD_CASCADE_WORDWRAP = 40;
constexpr unsigned short CMD_CASCADE_AUTOHIDE = 42;
constexpr unsigned short CMD_SELECTMENU = 43;
constexpr unsigned short CMD_FORSELECTED = 44;
constexpr unsigned short CMD_SELECTHIDDEN = 45;
constexpr unsigned short CMD_SELECTSHOWN = 46;
constexpr unsigned short CMD_INVERTSELECTION = 47;
// The main window's Ctrl+Z: the last deletion comes back (no menu item).
constexpr unsigned short CMD_UNDODELETE = 66;

// Resource ids.
constexpr unsigned long ID_MAINMENU = 1;
constexpr unsigned long ID_NOTEMENU = 2;
constexpr unsigned long ID_ICON = 1;
constexpr unsigned long ID_OUTPUTDIALOG = 1;
constexpr unsigned long ID_FINDDIALOG = 2;
constexpr unsigned long ID_ABOUTDIALOG = 3;

// Output dialog (dialog 1) controls; Cancel is DID_CANCEL.
constexpr unsigned short IDC_OUTPUT_FILE = 48;
constexpr unsigned short IDC_OUTPUT_FILENAME = 49;
constexpr unsigned short IDC_OUTPUT_FIND = 50;
constexpr unsigned short IDC_OUTPUT_DEVICE = 51;
constexpr unsigned short IDC_OUTPUT_DEVICELIST = 52;
constexpr unsigned short IDC_OUTPUT_HEADLINE = 53;
constexpr unsigned short IDC_OUTPUT_OUTPUT = 54;

// Find dialog (dialog 2) controls; Cancel is DID_CANCEL.
constexpr unsigned short IDC_FIND_TEXT = 55;
constexpr unsigned short IDC_FIND_REPLACE = 56;
constexpr unsigned short IDC_FIND_REPLACETEXT = 57;
constexpr unsigned short IDC_FIND_CASESENSITIVE = 58;
constexpr unsigned short IDC_FIND_FIRST = 59;
constexpr unsigned short IDC_FIND_NEXT = 60;

// Product information box (dialog 3) controls.
constexpr unsigned short IDC_ABOUT_ICON = 101;
constexpr unsigned short IDC_ABOUT_NAME = 102;
constexpr unsigned short IDC_ABOUT_WHAT = 103;
constexpr unsigned short IDC_ABOUT_LINE1 = 104;
constexpr unsigned short IDC_ABOUT_LINE2 = 105;
constexpr unsigned short IDC_ABOUT_LINE3 = 106;
constexpr unsigned short IDC_ABOUT_OK = 107;

constexpr unsigned long ID_ACCELTABLE = 1;   // the window keys of notes and the main window
constexpr unsigned long ID_MAINKEYS = 2;      // the main window's: those and Ctrl+Z

// Child window ids.
constexpr unsigned long ID_NOTEEDIT = 1;
constexpr unsigned long ID_NOTELIST = 3;
