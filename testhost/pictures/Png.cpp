/*
 * Writes a GDI bitmap to disk as PNG through GDI+. SaveBitmapPng wraps the bitmap, looks up the
 * PNG encoder among the installed ones and saves under the widened path; a failure at any step
 * gives false. A GdiplusSession has to be alive around the call.
 */
#include "testhost/pictures/Png.h"

#include <gdiplus.h>

#include <cwchar>
#include <vector>

#include "testhost/base/WidePath.h"

namespace {

bool FindPngEncoder(CLSID* pClsid) {
    UINT count = 0;
    UINT bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    // GDI+ puts the strings behind the array in the same block, so the buffer is sized in bytes,
    // not by count.
    std::vector<BYTE> buffer(bytes);
    auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, pCodecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(pCodecs[i].MimeType, L"image/png") == 0) {
            *pClsid = pCodecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    ok = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
}

GdiplusSession::~GdiplusSession() {
    // Only a startup that succeeded has a token to shut down.
    if (ok) Gdiplus::GdiplusShutdown(token);
}

bool SaveBitmapPng(HBITMAP pixels, const std::string& path) {
    Gdiplus::Bitmap bitmap(pixels, nullptr);
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return false;
    CLSID pngClsid;
    if (!FindPngEncoder(&pngClsid)) return false;
    std::wstring widePath = Widen(path);
    if (widePath.empty()) return false;
    return bitmap.Save(widePath.c_str(), &pngClsid, nullptr) == Gdiplus::Ok;
}
