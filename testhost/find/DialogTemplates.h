#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The dialog templates in the plug-in's own file, as the system would build the dialogs from
// them: what only a dialog made from one of them has (its controls, their classes and places
// in dialog units, its title). A window that merely looks like one (a message box of the
// system, a dialog of another template) is told apart by them.
struct TemplateControl {
    int id = 0;
    std::string className;  // "Button", "Static", ... (the system's ordinals named)
    short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string title;  // UTF-8
    short cx = 0, cy = 0;
    std::vector<TemplateControl> controls;
};

// Reads a DLGTEMPLATE or DLGTEMPLATEEX; false for bytes that are not one.
bool ParseDialogTemplate(const void* pData, size_t size, DialogTemplate& dialog);

// The templates with these ids among the resources of a PE file's bytes; those it does not
// have, or whose bytes are no template, are left out, and a file damaged in its headers or
// resource directory has none.
std::vector<DialogTemplate> DialogTemplatesOf(std::string_view fileBytes,
                                              const std::vector<int>& ids);

// The same, for the library at path (read as bytes, no code of it runs).
std::vector<DialogTemplate> ReadDialogTemplates(const std::string& path,
                                                const std::vector<int>& ids);
