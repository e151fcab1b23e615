#include "testhost/pictures/Png.h"

#include <gdiplus.h>

#include <cwchar>
#include <vector>

#include "testhost/base/Writability.h"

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
    // Encoded in memory, then written and read back as any output of the run is, so that a
    // file that does not take or keep every byte is a picture not saved.
    IStream* pStream = nullptr;
    if (CreateStreamOnHGlobal(nullptr, TRUE, &pStream) != S_OK) return false;
    std::string bytes;
    STATSTG stat = {};
    bool encoded = bitmap.Save(pStream, &pngClsid, nullptr) == Gdiplus::Ok &&
                   pStream->Stat(&stat, STATFLAG_NONAME) == S_OK;
    HGLOBAL memory = nullptr;
    if (encoded && GetHGlobalFromStream(pStream, &memory) == S_OK) {
        const char* pBytes = static_cast<const char*>(GlobalLock(memory));
        if (pBytes != nullptr) {
            bytes.assign(pBytes, static_cast<size_t>(stat.cbSize.QuadPart));
            GlobalUnlock(memory);
        } else {
            encoded = false;
        }
    }
    pStream->Release();
    return encoded && !bytes.empty() && WriteWholeFile(path, bytes).empty();
}
