#pragma once
#include <windows.h>

// Dialog procedure of template 102, the first dialog of the dialog test. It only waits for
// the user: every command it receives is logged, OK and Cancel end it with IDOK and IDCANCEL.
INT_PTR CALLBACK FirstDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
