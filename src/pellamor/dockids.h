// The identifiers of the dialogs' controls, shared by the program and pellamor.rc, which
// reads the #defines of this file.
#pragma once

// --- Every dialog -------------------------------------------------------------------------
// OK is 10 and Cancel 11 in every dialog, not the platform's 1 and 2; the platform's cancel
// (IDCANCEL: Escape, the close button, Alt+F4) counts as Cancel wherever a dialog has one.
#define ID_OK 10
#define ID_CANCEL 11

// --- Application Options --------------------------------------------------------------------
#define ID_REMOVE 12
#define ID_APPNAME 106
#define ID_CMDLINE 107
#define ID_RUNTIMEDIR 108
#define ID_ICONFILE 109
#define ID_NORMAL 201
#define ID_MINIMIZED 202
#define ID_MAXIMIZED 203
#define ID_STORED 204
#define ID_ICONSCROLL 300
#define ID_CHOOSEICON 301
#define ID_BROWSEFILE 302
#define ID_BROWSEICON 303
#define ID_GRAB 450

// --- Application Options and the icon chooser -----------------------------------------------
#define ID_ICON 211
#define ID_ICONPOS 212
#define ID_NUMICONS 213

// --- The icon chooser: its pages and its 50 cells ----------------------------------------------
#define ID_CURPAGE 214
#define ID_NUMPAGES 215
#define ID_FIRSTCELL 600
#define ID_LASTCELL 649

// --- Main Options -------------------------------------------------------------------------------
#define IDD_MAILACTIVE 401
#define IDD_WINEXITACTIVE 402
#define IDD_CLOCKACTIVE 403
#define IDD_ALWAYSONTOP 404
#define IDD_MAXVIEW 405
#define IDD_AUTOHIDE 406
#define IDD_SWITCHTORUNNING 408
#define IDD_LEFT 409  // 409 + Position: Left, Right, Top, Bottom
#define IDD_RIGHT 410
#define IDD_TOP 411
#define IDD_BOTTOM 412

// --- Window Exit Options, Mail Check Options ----------------------------------------------------
#define IDD_WINEXITCONFIRM 420
#define IDD_MAILPATH 430
#define IDD_MAILFREQ 431
#define IDD_MAILSOUND 432

// --- The about box ------------------------------------------------------------------------------
#define IDD_EXITDOCK 407
#define IDD_VERSION 42
