#include "testhost/find/DialogTemplates.h"

#include <cstring>

#include "testhost/base/Owned.h"
#include "testhost/base/WidePath.h"

namespace {

// Reads the template's fields in order; every read is checked against the end.
class TemplateReader {
public:
    TemplateReader(const unsigned char* pData, size_t size) : pData(pData), size(size) {}

    bool Ok() const { return ok; }
    template <typename Value>
    Value Read() {
        Value value = {};
        if (!ok || size - offset < sizeof value) {
            ok = false;
            return value;
        }
        std::memcpy(&value, pData + offset, sizeof value);
        offset += sizeof value;
        return value;
    }
    // A string of UTF-16 units up to its terminator, as UTF-8.
    std::string Text() {
        std::wstring text;
        for (wchar_t unit = Read<wchar_t>(); ok && unit != 0; unit = Read<wchar_t>()) text += unit;
        return Narrow(text);
    }
    // A class or menu: nothing (0), an ordinal (0xFFFF, then a number) or a string.
    std::string NameOrOrdinal(int& ordinal) {
        ordinal = 0;
        uint16_t first = Read<uint16_t>();
        if (!ok || first == 0) return std::string();
        if (first == 0xFFFF) {
            ordinal = Read<uint16_t>();
            return std::string();
        }
        offset -= sizeof first;
        return Text();
    }
    void AlignTo(size_t boundary) {
        offset = (offset + boundary - 1) / boundary * boundary;
        if (offset > size) ok = false;
    }
    void Skip(size_t count) {
        if (size - offset < count) ok = false;
        offset += ok ? count : 0;
    }

private:
    const unsigned char* pData;
    size_t size;
    size_t offset = 0;
    bool ok = true;
};

// The system's predefined control classes, as a template names them by ordinal.
std::string ClassOfOrdinal(int ordinal) {
    switch (ordinal) {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    case 0x83:
        return "ListBox";
    case 0x84:
        return "ScrollBar";
    case 0x85:
        return "ComboBox";
    default:
        return "#" + std::to_string(ordinal);
    }
}

}  // namespace

bool ParseDialogTemplate(const void* pData, size_t size, DialogTemplate& dialog) {
    TemplateReader in(static_cast<const unsigned char*>(pData), size);
    dialog = DialogTemplate();
    uint16_t version = in.Read<uint16_t>();
    uint16_t signature = in.Read<uint16_t>();
    bool extended = version == 1 && signature == 0xFFFF;
    DWORD style;
    if (extended) {
        in.Read<DWORD>();  // help id
        in.Read<DWORD>();  // extended style
        style = in.Read<DWORD>();
    } else {
        style = MAKELONG(version, signature);
        in.Read<DWORD>();  // extended style
    }
    uint16_t count = in.Read<uint16_t>();
    in.Read<short>();
    in.Read<short>();
    dialog.cx = in.Read<short>();
    dialog.cy = in.Read<short>();
    int ordinal = 0;
    in.NameOrOrdinal(ordinal);  // menu
    in.NameOrOrdinal(ordinal);  // class
    dialog.title = in.Text();
    if (style & DS_SETFONT) {
        in.Read<uint16_t>();  // point size
        if (extended) {
            in.Read<uint16_t>();  // weight
            in.Read<uint8_t>();   // italic
            in.Read<uint8_t>();   // character set
        }
        in.Text();  // typeface
    }
    for (uint16_t i = 0; in.Ok() && i < count; ++i) {
        in.AlignTo(sizeof(DWORD));
        TemplateControl control;
        if (extended) {
            in.Read<DWORD>();  // help id
            in.Read<DWORD>();  // extended style
            in.Read<DWORD>();  // style
        } else {
            in.Read<DWORD>();  // style
            in.Read<DWORD>();  // extended style
        }
        control.x = in.Read<short>();
        control.y = in.Read<short>();
        control.cx = in.Read<short>();
        control.cy = in.Read<short>();
        control.id = extended ? static_cast<int>(in.Read<DWORD>()) : in.Read<uint16_t>();
        std::string className = in.NameOrOrdinal(ordinal);
        control.className = ordinal != 0 ? ClassOfOrdinal(ordinal) : className;
        in.NameOrOrdinal(ordinal);     // the control's text
        in.Skip(in.Read<uint16_t>());  // creation data
        dialog.controls.push_back(control);
    }
    return in.Ok();
}

std::vector<DialogTemplate> ReadDialogTemplates(const std::string& path,
                                                const std::vector<int>& ids) {
    std::vector<DialogTemplate> templates;
    OwnedModule library(LoadLibraryExW(Widen(path).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!library) return templates;
    for (int id : ids) {
        HRSRC hResource = FindResourceW(library.Get(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
        HGLOBAL hData = hResource != nullptr ? LoadResource(library.Get(), hResource) : nullptr;
        const void* pData = hData != nullptr ? LockResource(hData) : nullptr;
        DialogTemplate dialog;
        if (pData != nullptr &&
            ParseDialogTemplate(pData, SizeofResource(library.Get(), hResource), dialog)) {
            dialog.id = id;
            templates.push_back(dialog);
        }
    }
    return templates;
}
