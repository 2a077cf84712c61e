// The window services the application calls: anchor block, queue, windows,
// frames, controls, menus, message boxes and the task list.
#pragma once

#include "pmtypes.h"

// ---- well-known windows and queries ---------------------------------------
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_OBJECT = 2;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

constexpr LONG QW_NEXT = 0;
constexpr LONG QW_PREV = 1;
constexpr LONG QW_TOP = 2;
constexpr LONG QW_BOTTOM = 3;
constexpr LONG QW_OWNER = 4;
constexpr LONG QW_PARENT = 5;

// ---- window words ---------------------------------------------------------
constexpr LONG QWL_USER = 0;
constexpr LONG QWL_STYLE = -2;
constexpr LONG QWS_ID = -1;
constexpr LONG QWS_XRESTORE = -10;
constexpr LONG QWS_YRESTORE = -11;
constexpr LONG QWS_CXRESTORE = -12;
constexpr LONG QWS_CYRESTORE = -13;
constexpr LONG QWS_XMINIMIZE = -14;
constexpr LONG QWS_YMINIMIZE = -15;

// ---- styles ---------------------------------------------------------------
constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_SAVEBITS = 0x04000000;
constexpr ULONG WS_TABSTOP = 0x00020000;
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG WS_MINIMIZED = 0x01000000;
constexpr ULONG WS_MAXIMIZED = 0x00800000;

constexpr ULONG CS_SIZEREDRAW = 0x00000004;

constexpr ULONG FS_MOUSEALIGN = 0x00000004;
constexpr ULONG FS_DLGBORDER = 0x00000080;
constexpr ULONG FS_SCREENALIGN = 0x00000200;    // a dialog's position is on the screen, not its owner

// ---- messages -------------------------------------------------------------
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_ENABLE = 0x0004;
constexpr ULONG WM_SHOW = 0x0005;
constexpr ULONG WM_MOVE = 0x0006;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_ACTIVATE = 0x000D;
constexpr ULONG WM_SETFOCUS = 0x000F;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_SYSCOMMAND = 0x0021;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_CONTROL = 0x0030;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_SAVEAPPLICATION = 0x003E;
constexpr ULONG WM_UPDATEFRAME = 0x0042;
constexpr ULONG WM_PRESPARAMCHANGED = 0x005E;
constexpr ULONG WM_BUTTON1DOWN = 0x0071;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
constexpr ULONG WM_BUTTON2DOWN = 0x0074;
constexpr ULONG WM_BEGINDRAG = 0x0420;
constexpr ULONG WM_CONTEXTMENU = 0x0424;
constexpr ULONG WM_USER = 0x1000;

// WM_SYSCOMMAND codes (the system menu's items)
constexpr USHORT SC_SIZE = 0x8000;
constexpr USHORT SC_MOVE = 0x8001;
constexpr USHORT SC_MINIMIZE = 0x8002;
constexpr USHORT SC_MAXIMIZE = 0x8003;
constexpr USHORT SC_CLOSE = 0x8004;
constexpr USHORT SC_RESTORE = 0x8008;

// ---- window positions -----------------------------------------------------
constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_NOREDRAW = 0x0020;
constexpr ULONG SWP_NOADJUST = 0x0040;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_DEACTIVATE = 0x0100;
constexpr ULONG SWP_MINIMIZE = 0x0400;
constexpr ULONG SWP_MAXIMIZE = 0x0800;
constexpr ULONG SWP_RESTORE = 0x1000;

// ---- frames ---------------------------------------------------------------
constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG FCF_MENU = 0x00000004;
constexpr ULONG FCF_SIZEBORDER = 0x00000008;
constexpr ULONG FCF_MINBUTTON = 0x00000010;
constexpr ULONG FCF_MAXBUTTON = 0x00000020;
constexpr ULONG FCF_MINMAX = 0x00000030;
constexpr ULONG FCF_DLGBORDER = 0x00000100;
constexpr ULONG FCF_BORDER = 0x00000200;
constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
constexpr ULONG FCF_TASKLIST = 0x00000800;
constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
constexpr ULONG FCF_ICON = 0x00004000;
constexpr ULONG FCF_ACCELTABLE = 0x00008000;
constexpr ULONG FCF_AUTOICON = 0x40000000;

constexpr USHORT FID_SYSMENU = 0x8002;
constexpr USHORT FID_TITLEBAR = 0x8003;
constexpr USHORT FID_MINMAX = 0x8004;
constexpr USHORT FID_MENU = 0x8005;
constexpr USHORT FID_CLIENT = 0x8008;

constexpr ULONG TBM_SETHILITE = 0x01E3;
constexpr ULONG TBM_QUERYHILITE = 0x01E4;

constexpr LONG SV_CXSCREEN = 20;
constexpr LONG SV_CYSCREEN = 21;
constexpr LONG SV_CXSIZEBORDER = 4;
constexpr LONG SV_CYSIZEBORDER = 5;
constexpr LONG SV_CYTITLEBAR = 30;
constexpr LONG SV_CXICON = 38;
constexpr LONG SV_CYICON = 39;

// ---- presentation parameters ---------------------------------------------
constexpr ULONG PP_FOREGROUNDCOLOR = 1;
constexpr ULONG PP_BACKGROUNDCOLOR = 3;
constexpr ULONG PP_FONTNAMESIZE = 15;
constexpr ULONG QPF_INHERIT = 0x0001;   // also look at the owner chain

// ---- window classes of the system's controls -----------------------------
// Class names of the controls are reserved names no application can register.
#define WC_FRAME ((PCSZ) "#1")
#define WC_MENU ((PCSZ) "#4")
#define WC_STATIC ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_LISTBOX ((PCSZ) "#7")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_TITLEBAR ((PCSZ) "#9")
#define WC_MLE ((PCSZ) "#10")
#define WC_COMBOBOX ((PCSZ) "#2")

// ---- multi-line edit control ---------------------------------------------
using IPT = LONG;
using PIPT = IPT*;

constexpr ULONG MLS_WORDWRAP = 0x0001;
constexpr ULONG MLS_BORDER = 0x0002;
constexpr ULONG MLS_VSCROLL = 0x0004;
constexpr ULONG MLS_HSCROLL = 0x0008;
constexpr ULONG MLS_READONLY = 0x0010;

constexpr ULONG MLM_SETTEXTLIMIT = 0x01B0;
constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01B4;
constexpr ULONG MLM_QUERYFORMATTEXTLENGTH = 0x01B5;
constexpr ULONG MLM_SETFORMATRECT = 0x01B8;
constexpr ULONG MLM_SETWRAP = 0x01BA;
constexpr ULONG MLM_QUERYWRAP = 0x01BB;
constexpr ULONG MLM_SETCHANGED = 0x01BE;
constexpr ULONG MLM_QUERYCHANGED = 0x01BF;
constexpr ULONG MLM_SETSEL = 0x01CA;
constexpr ULONG MLM_QUERYSEL = 0x01CB;
constexpr ULONG MLM_INSERT = 0x01CC;
constexpr ULONG MLM_SEARCH = 0x01CF;
constexpr ULONG MLM_FORMAT = 0x01D4;
constexpr ULONG MLM_SETIMPORTEXPORT = 0x01D5;
constexpr ULONG MLM_IMPORT = 0x01D6;
constexpr ULONG MLM_EXPORT = 0x01D7;
constexpr ULONG MLM_DISABLEREFRESH = 0x01DC;
constexpr ULONG MLM_ENABLEREFRESH = 0x01DD;

constexpr ULONG MLFIE_CFTEXT = 0;
constexpr ULONG MLFIE_NOTRANS = 1;
constexpr ULONG MLFIE_WINFMT = 2;

constexpr ULONG MLFFMTRECT_MATCHWINDOW = 0x0010;

constexpr ULONG MLFSEARCH_CASESENSITIVE = 0x0001;
constexpr ULONG MLFSEARCH_SELECTMATCH = 0x0002;
constexpr ULONG MLFSEARCH_CHANGEALL = 0x0004;

// MLM_QUERYSEL
constexpr USHORT MLFQS_MINMAXSEL = 0;
constexpr USHORT MLFQS_MINSEL = 1;
constexpr USHORT MLFQS_MAXSEL = 2;
constexpr USHORT MLFQS_ANCHORSEL = 3;
constexpr USHORT MLFQS_CURSORSEL = 4;

constexpr ULONG MLN_CHANGE = 0x0007;

struct MLE_SEARCHDATA {
    USHORT cb;
    const CHAR* pchFind;
    const CHAR* pchReplace;
    SHORT cchFind;
    SHORT cchReplace;
    IPT iptStart;
    IPT iptStop;
    USHORT cchFound;
};

// ---- list box -------------------------------------------------------------
constexpr ULONG LS_MULTIPLESEL = 0x0001;
constexpr ULONG LS_OWNERDRAW = 0x0002;
constexpr ULONG LS_NOADJUSTPOS = 0x0004;
constexpr ULONG LS_HORZSCROLL = 0x0008;
constexpr ULONG LS_EXTENDEDSEL = 0x0010;

constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
constexpr ULONG LM_INSERTITEM = 0x0161;
constexpr ULONG LM_SETTOPINDEX = 0x0162;
constexpr ULONG LM_DELETEITEM = 0x0163;
constexpr ULONG LM_SELECTITEM = 0x0164;
constexpr ULONG LM_QUERYSELECTION = 0x0165;
constexpr ULONG LM_SETITEMTEXT = 0x0166;
constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
constexpr ULONG LM_SETITEMHANDLE = 0x0169;
constexpr ULONG LM_QUERYITEMHANDLE = 0x016A;
constexpr ULONG LM_DELETEALL = 0x016E;

constexpr SHORT LIT_CURSOR = -4;
constexpr SHORT LIT_ERROR = -3;
constexpr SHORT LIT_SORTASCENDING = -2;
constexpr SHORT LIT_END = -1;
constexpr SHORT LIT_FIRST = -1;
constexpr SHORT LIT_NONE = -1;

constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_SETFOCUS = 2;
constexpr USHORT LN_KILLFOCUS = 3;
constexpr USHORT LN_ENTER = 5;

// ---- menus ----------------------------------------------------------------
constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SEPARATOR = 0x0004;
constexpr USHORT MIS_SUBMENU = 0x0010;

constexpr USHORT MIA_CHECKED = 0x2000;
constexpr USHORT MIA_DISABLED = 0x4000;

constexpr ULONG MS_CONDITIONALCASCADE = 0x00000040;

constexpr USHORT MID_NONE = 0xFFFF;
constexpr USHORT MID_SEPARATOR = 0xFFFF;

constexpr ULONG MM_INSERTITEM = 0x0180;
constexpr ULONG MM_DELETEITEM = 0x0181;
constexpr ULONG MM_QUERYITEM = 0x0182;
constexpr ULONG MM_SETITEMATTR = 0x0192;
constexpr ULONG MM_QUERYITEMATTR = 0x0193;
constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
constexpr ULONG MM_SETITEMTEXT = 0x018E;
constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0190;
constexpr ULONG MM_SETDEFAULTITEMID = 0x0431;
constexpr ULONG MM_QUERYDEFAULTITEMID = 0x0432;

struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem;
};

constexpr SHORT MIT_END = -1;          // MM_INSERTITEM: append
constexpr SHORT MIT_ERROR = -1;        // MM_ITEMIDFROMPOSITION: no such position

// Where a WM_COMMAND came from (low half of mp2).
constexpr USHORT CMDSRC_OTHER = 0;
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;

// Accelerator keys (ACCEL.fs).
constexpr USHORT AF_CHAR = 0x0001;
constexpr USHORT AF_SHIFT = 0x0008;
constexpr USHORT AF_CONTROL = 0x0010;
constexpr USHORT AF_ALT = 0x0020;

constexpr ULONG PU_POSITIONONITEM = 0x0001;
constexpr ULONG PU_HCONSTRAIN = 0x0002;
constexpr ULONG PU_VCONSTRAIN = 0x0004;
constexpr ULONG PU_MOUSEBUTTON1 = 0x0040;
constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
constexpr ULONG PU_KEYBOARD = 0x0200;

// ---- dialogs --------------------------------------------------------------
constexpr USHORT DID_OK = 1;
constexpr USHORT DID_CANCEL = 2;
constexpr USHORT DID_ERROR = 0xFFFF;

// ---- buttons (WC_BUTTON) ----------------------------------------------------
constexpr ULONG BS_PUSHBUTTON = 0;
constexpr ULONG BS_CHECKBOX = 1;
constexpr ULONG BS_AUTOCHECKBOX = 2;
constexpr ULONG BS_RADIOBUTTON = 3;
constexpr ULONG BS_AUTORADIOBUTTON = 4;
constexpr ULONG BS_PRIMARYSTYLES = 0x000F;
constexpr ULONG BS_DEFAULT = 0x0400;

constexpr ULONG BM_CLICK = 0x0120;
constexpr ULONG BM_QUERYCHECKINDEX = 0x0121;
constexpr ULONG BM_QUERYCHECK = 0x0124;
constexpr ULONG BM_SETCHECK = 0x0125;
constexpr ULONG BM_SETDEFAULT = 0x0127;

constexpr USHORT BN_CLICKED = 1;

// ---- static controls (WC_STATIC) ---------------------------------------------
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_GROUPBOX = 0x0002;
constexpr ULONG SS_ICON = 0x0003;
constexpr ULONG SS_TYPEMASK = 0x000F;

// Text layout of static texts.
constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_TOP = 0x0000;
constexpr ULONG DT_VCENTER = 0x0400;
constexpr ULONG DT_BOTTOM = 0x0800;
constexpr ULONG DT_WORDBREAK = 0x4000;

// ---- entry fields (WC_ENTRYFIELD) -------------------------------------------
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;
constexpr ULONG ES_READONLY = 0x0040;

constexpr ULONG EM_QUERYCHANGED = 0x0140;
constexpr ULONG EM_QUERYSEL = 0x0141;
constexpr ULONG EM_SETSEL = 0x0142;
constexpr ULONG EM_SETTEXTLIMIT = 0x0143;

constexpr USHORT EN_SETFOCUS = 0x0001;
constexpr USHORT EN_KILLFOCUS = 0x0002;
constexpr USHORT EN_CHANGE = 0x0004;

// ---- combo boxes (WC_COMBOBOX), which also take the list box's LM_* ------------
constexpr ULONG CBS_SIMPLE = 0x0001;
constexpr ULONG CBS_DROPDOWN = 0x0002;
constexpr ULONG CBS_DROPDOWNLIST = 0x0004;

constexpr ULONG CBM_SHOWLIST = 0x0170;
constexpr ULONG CBM_ISLISTSHOWING = 0x0173;

constexpr USHORT CBN_LBSELECT = 0x0003;

// ---- message boxes --------------------------------------------------------
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_RETRYCANCEL = 0x0002;
constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_YESNOCANCEL = 0x0005;
constexpr ULONG MB_QUERY = 0x0010;
constexpr ULONG MB_WARNING = 0x0020;
constexpr ULONG MB_INFORMATION = 0x0030;
constexpr ULONG MB_ERROR = 0x0040;
constexpr ULONG MB_MOVEABLE = 0x4000;

constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_ABORT = 3;
constexpr ULONG MBID_RETRY = 4;
constexpr ULONG MBID_IGNORE = 5;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ERROR = 0xFFFF;

// A message box with buttons of the caller's choosing; "~" marks a
// mnemonic. Returns the idButton of the button pressed.
struct MB2D {
    CHAR achText[71];
    ULONG idButton;
    LONG flStyle;
};

struct MB2INFO {
    ULONG cb;
    HPOINTER hIcon;
    ULONG cButtons;
    ULONG flStyle;          // MB_ERROR, MB_WARNING, ... and MB_MOVEABLE
    HWND hwndNotify;
    MB2D mb2d[8];
};

// ---- task list ------------------------------------------------------------
constexpr size_t MAXNAMEL = 60;
constexpr ULONG SWL_INVISIBLE = 0x01;
constexpr ULONG SWL_GRAYED = 0x02;
constexpr ULONG SWL_VISIBLE = 0x04;
constexpr ULONG SWL_NOTJUMPABLE = 0x01;
constexpr ULONG SWL_JUMPABLE = 0x02;

struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    LHANDLE hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
};

// ---- tracking -------------------------------------------------------------
constexpr ULONG TF_LEFT = 0x0001;
constexpr ULONG TF_TOP = 0x0002;
constexpr ULONG TF_RIGHT = 0x0004;
constexpr ULONG TF_BOTTOM = 0x0008;
constexpr ULONG TF_MOVE = 0x000F;
constexpr ULONG TF_SETPOINTERPOS = 0x0010;
constexpr ULONG TF_GRID = 0x0020;
constexpr ULONG TF_STANDARD = 0x0040;
constexpr ULONG TF_ALLINBOUNDARY = 0x0080;

struct TRACKINFO {
    LONG cxBorder;
    LONG cyBorder;
    LONG cxGrid;
    LONG cyGrid;
    LONG cxKeyboard;
    LONG cyKeyboard;
    RECTL rclTrack;
    RECTL rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs;
};

// ---- anchor block, queue, messages ---------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
MRESULT WinDispatchMsg(HAB hab, QMSG* pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- windows --------------------------------------------------------------
BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle, ULONG cbWindowData);
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                     HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT value);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND parent, ULONG id);
BOOL WinSetParent(HWND hwnd, HWND newParent, BOOL redraw);
BOOL WinSetOwner(HWND hwnd, HWND newOwner);
BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp);
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL enable);
BOOL WinSetWindowText(HWND hwnd, PCSZ text);
LONG WinQueryWindowText(HWND hwnd, LONG cchBuffer, CHAR* buffer);
LONG WinQueryWindowTextLength(HWND hwnd);
HWND WinQueryActiveWindow(HWND parent);
BOOL WinSetActiveWindow(HWND desktop, HWND hwnd);
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID value);
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID buffer, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);
LONG WinQuerySysValue(HWND desktop, LONG index);

// ---- enabling and the input focus -----------------------------------------
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryFocus(HWND desktop);

// ---- the pointer ------------------------------------------------------------
constexpr LONG SPTR_ARROW = 1;
constexpr LONG SPTR_TEXT = 2;
constexpr LONG SPTR_WAIT = 3;
constexpr LONG SPTR_SIZE = 4;
constexpr LONG SPTR_MOVE = 5;
constexpr LONG SPTR_ILLEGAL = 18;

HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy);
// The pointer the program shows over all its windows; the arrow is the
// windows' own pointers.
BOOL WinSetPointer(HWND desktop, HPOINTER pointer);
HPOINTER WinQueryPointer(HWND desktop);

// ---- dialogs --------------------------------------------------------------
// Builds dialog template id from the program's resources (module
// NULLHANDLE) and sends it WM_INITDLG(focus window, createParams). The
// dialog's position is relative to its owner's origin unless its style
// has FS_SCREENALIGN or the owner is the desktop.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP proc, HMODULE module, ULONG id, PVOID createParams);
// Shows and activates the dialog, disables its owner (unless that is the
// desktop) and runs a message loop until WinDismissDlg; returns its result.
ULONG WinProcessDlg(HWND dialog);
BOOL WinDismissDlg(HWND dialog, ULONG result);
// WinLoadDlg, WinProcessDlg and WinDestroyWindow in one; DID_ERROR when
// the dialog cannot be built.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP proc, HMODULE module, ULONG id, PVOID createParams);
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- frames ---------------------------------------------------------------
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, PULONG createFlags, PCSZ clientClass, PCSZ title,
                        ULONG clientStyle, HMODULE resources, ULONG id, HWND* client);
BOOL WinCalcFrameRect(HWND frame, RECTL* rect, BOOL client);

// ---- menus ----------------------------------------------------------------
HWND WinLoadMenu(HWND owner, HMODULE resources, ULONG id);
// Accelerator tables: keys that post WM_COMMAND to a frame's client.
HACCEL WinLoadAccelTable(HAB hab, HMODULE resources, ULONG id);
BOOL WinSetAccelTable(HAB hab, HACCEL accel, HWND frame);
BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG idItem, ULONG fs);

// ---- message boxes --------------------------------------------------------
ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, USHORT idWindow, ULONG style);
ULONG WinMessageBox2(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG idWindow, MB2INFO* info);

// ---- task list ------------------------------------------------------------
HSWITCH WinAddSwitchEntry(const SWCNTRL* entry);
ULONG WinChangeSwitchEntry(HSWITCH handle, const SWCNTRL* entry);
ULONG WinRemoveSwitchEntry(HSWITCH handle);
HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid);
ULONG WinQuerySwitchEntry(HSWITCH handle, SWCNTRL* entry);
BOOL WinQueryWindowProcess(HWND hwnd, PID* pid, TID* tid);

// ---- process signals and the desktop session ------------------------------
// SIGTERM, SIGHUP and SIGINT are posted to hwnd as WM_CLOSE, so that a
// logout, kill or Ctrl+C ends the program the way its own exit does.
// Called before the files are read with hwnd NULLHANDLE: a signal that comes
// then is kept (and the message box on screen closed) until a window is
// given. Signals that come while a close is being handled are that close.
BOOL WinCloseOnSignals(HWND hwnd);
// Calls save quietMs after the user's last change to any window (a key, a
// click, a move or a resize), or latestMs after the first change since the
// last call, whichever comes first, and once more if the display connection
// is lost, message boxes unseen then; a message box on screen holds it until
// answered. WM_QUIT and WinTerminate end it.
BOOL WinAutosave(void (*save)(), ULONG quietMs, ULONG latestMs);

// ---- tracking -------------------------------------------------------------
BOOL WinTrackRect(HWND hwnd, HPS hps, TRACKINFO* info);
