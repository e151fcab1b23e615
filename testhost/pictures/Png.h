#pragma once
#include <windows.h>

#include <string>

// GDI+ as the pictures use it: only its PNG encoder. GDI draws, since its text output uses
// the fonts every Windows (and Wine) has, where GDI+ may find no font family at all.

// GDI+ must be started before any of its objects is made and shut down after the last is gone.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool ok = false;

private:
    ULONG_PTR token = 0;
};

// Saves the bitmap (not selected into any DC) as a PNG file; needs a session.
bool SaveBitmapPng(HBITMAP bitmap, const std::string& path);
