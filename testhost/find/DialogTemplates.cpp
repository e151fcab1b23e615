#include "testhost/find/DialogTemplates.h"

#include <cstdint>
#include <cstring>

#include "testhost/base/Utf8.h"
#include "testhost/find/PeFormat.h"
#include "testhost/find/PeImage.h"

namespace {

// The dialog style that says a font's size and typeface follow the title.
constexpr uint32_t kSetFontStyle = 0x40;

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
        std::u16string text;
        for (char16_t unit = Read<char16_t>(); ok && unit != 0; unit = Read<char16_t>())
            text += unit;
        return Utf8FromUtf16(text);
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

// The fields before the controls: fills in the size and the title, says whether the template
// is extended, returns the count of controls.
uint16_t ReadDialogHeader(TemplateReader& in, DialogTemplate& dialog, bool& extended) {
    uint16_t version = in.Read<uint16_t>();
    uint16_t signature = in.Read<uint16_t>();
    extended = version == 1 && signature == 0xFFFF;
    uint32_t style;
    if (extended) {
        in.Read<uint32_t>();  // help id
        in.Read<uint32_t>();  // extended style
        style = in.Read<uint32_t>();
    } else {
        style = uint32_t(version) | uint32_t(signature) << 16;
        in.Read<uint32_t>();  // extended style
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
    if (style & kSetFontStyle) {
        in.Read<uint16_t>();  // point size
        if (extended) {
            in.Read<uint16_t>();  // weight
            in.Read<uint8_t>();   // italic
            in.Read<uint8_t>();   // character set
        }
        in.Text();  // typeface
    }
    return count;
}

TemplateControl ReadControl(TemplateReader& in, bool extended) {
    in.AlignTo(sizeof(uint32_t));
    TemplateControl control;
    if (extended) {
        in.Read<uint32_t>();  // help id
        in.Read<uint32_t>();  // extended style
        in.Read<uint32_t>();  // style
    } else {
        in.Read<uint32_t>();  // style
        in.Read<uint32_t>();  // extended style
    }
    control.x = in.Read<short>();
    control.y = in.Read<short>();
    control.cx = in.Read<short>();
    control.cy = in.Read<short>();
    control.id = extended ? static_cast<int>(in.Read<uint32_t>()) : in.Read<uint16_t>();
    int ordinal = 0;
    std::string className = in.NameOrOrdinal(ordinal);
    control.className = ordinal != 0 ? ClassOfOrdinal(ordinal) : className;
    in.NameOrOrdinal(ordinal);     // the control's text
    in.Skip(in.Read<uint16_t>());  // creation data
    return control;
}

}  // namespace

bool ParseDialogTemplate(const void* pData, size_t size, DialogTemplate& dialog) {
    TemplateReader in(static_cast<const unsigned char*>(pData), size);
    dialog = DialogTemplate();
    bool extended = false;
    uint16_t count = ReadDialogHeader(in, dialog, extended);
    for (uint16_t i = 0; in.Ok() && i < count; ++i)
        dialog.controls.push_back(ReadControl(in, extended));
    return in.Ok();
}

std::vector<DialogTemplate> DialogTemplatesOf(std::string_view fileBytes,
                                              const std::vector<int>& ids) {
    std::vector<DialogTemplate> templates;
    try {
        pefile::Span file(fileBytes, 0, fileBytes.size(), pefile::kHeaders);
        pefile::Image image = pefile::ReadImage(file);
        for (int id : ids) {
            pefile::Span data(fileBytes, 0, 0, pefile::kDirectory);
            DialogTemplate dialog;
            if (pefile::FindResourceData(file, image, pe::kDialogResource,
                                         static_cast<uint32_t>(id), false, pefile::kDirectory,
                                         "dialog template", data) &&
                ParseDialogTemplate(data.Bytes(), data.Size(), dialog)) {
                dialog.id = id;
                templates.push_back(dialog);
            }
        }
    } catch (const pefile::Damage&) {
        // A file damaged on the way to its templates has none that can be trusted.
        templates.clear();
    }
    return templates;
}
