#pragma once
#include <windows.h>

// Dialog procedure of template 103, the second dialog of the dialog test. One second after
// it opens it clicks its (disabled) owner beside the dialog and moves the pointer back to
// its own centre; then it waits for the user like the first dialog, and ends with 3 for OK
// and 4 for Cancel, which the dialog test logs.
INT_PTR CALLBACK AutoClickDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
