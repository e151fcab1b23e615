#pragma once
#include <windows.h>

// The plug-in window: the child of the page window that the plug-in gets through
// NPP_SetWindow, light grey until the plug-in paints. The browser window makes it when the
// plug-in runs in the browser's process; the plug-in process makes it, as a child of the
// browser's page window, when the plug-in runs there.
// place: the window's rectangle in the page (client coordinates). Null when refused.
HWND CreatePluginWindow(HWND hPage, const RECT& place);

// Registers a window class of this program with an arrow cursor and a stock background
// brush (WHITE_BRUSH, LTGRAY_BRUSH, ...); true when it exists afterwards.
bool RegisterWindowClass(const char* name, WNDPROC procedure, int stockBrush);
