#pragma once
#include <windows.h>

#include <string>

// Screen positions as the report, the problems and the pictures' legend write them.
std::string PointText(POINT pt);                // "(x, y)"
std::string RectText(const RECT& rect);         // "(left, top, right, bottom)"
std::string RectCornersText(const RECT& rect);  // "(left, top) - (right, bottom)"
