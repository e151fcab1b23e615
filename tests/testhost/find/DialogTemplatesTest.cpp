// The plug-in's dialog templates as testhost reads them from its file: what tells its
// dialogs from any other window.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "dialogtest/DialogIds.h"
#include "testhost/base/Owned.h"
#include "testhost/find/DialogTemplates.h"

namespace {

// Checks the dialog template reader in two ways: ReadDialogTemplates on the built plug-in's file,
// and ParseDialogTemplate on the raw bytes of one resource. The first test compares ids, titles,
// sizes and button places with fixed numbers, so a change to the plug-in's dialog layout has to be
// repeated here. The second passes ever longer beginnings of the same resource, which must be
// refused.
struct ExpectedControl {
    int id;
    short x, y;
};

TEST(DialogTemplatesTest, ThePluginsTwoTemplatesAreReadFromItsFile) {
    std::vector<DialogTemplate> templates =
        ReadDialogTemplates(TESSAVOK_PLUGIN_DLL, {IDD_FIRST_DIALOG, IDD_AUTOCLICK_DIALOG, 999});
    // This has to stop the test when it fails, because the loop below indexes templates[0] and
    // templates[1]. They are expected in the order the ids were asked for.
    ASSERT_EQ(2u, templates.size());  // it has no template 999
    struct {
        int id;
        ExpectedControl ok, cancel;
    } const cases[] = {
        {IDD_FIRST_DIALOG, {IDOK, 49, 135}, {IDCANCEL, 225, 139}},
        {IDD_AUTOCLICK_DIALOG, {IDOK, 197, 66}, {IDCANCEL, 198, 33}},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].id);
        const DialogTemplate& dialog = templates[i];
        EXPECT_EQ(cases[i].id, dialog.id);
        EXPECT_EQ("Dialog", dialog.title);
        EXPECT_EQ(316, dialog.cx);
        EXPECT_EQ(180, dialog.cy);
        ASSERT_EQ(2u, dialog.controls.size());
        const ExpectedControl* expected[] = {&cases[i].ok, &cases[i].cancel};
        for (size_t c = 0; c < 2; ++c) {
            EXPECT_EQ(expected[c]->id, dialog.controls[c].id);
            EXPECT_EQ("Button", dialog.controls[c].className);
            EXPECT_EQ(expected[c]->x, dialog.controls[c].x);
            EXPECT_EQ(expected[c]->y, dialog.controls[c].y);
            EXPECT_EQ(50, dialog.controls[c].cx);
            EXPECT_EQ(14, dialog.controls[c].cy);
        }
    }
}

TEST(DialogTemplatesTest, BytesCutShortAreNoTemplate) {
    // Mapped as a data file, the plug-in's code does not run. The resource pointer taken below is
    // valid only while this module stays loaded.
    OwnedModule plugin(LoadLibraryExA(TESSAVOK_PLUGIN_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(plugin);
    HMODULE hPlugin = plugin.Get();
    HRSRC hResource = FindResourceA(hPlugin, MAKEINTRESOURCEA(IDD_FIRST_DIALOG), RT_DIALOG);
    ASSERT_NE(nullptr, hResource);
    const void* pData = LockResource(LoadResource(hPlugin, hResource));
    size_t size = SizeofResource(hPlugin, hResource);
    DialogTemplate dialog;
    // The whole resource must parse first, or the refusals below would prove nothing.
    EXPECT_TRUE(ParseDialogTemplate(pData, size, dialog));
    for (size_t cut : {size_t(0), size_t(10), size / 2, size - 30}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ParseDialogTemplate(pData, cut, dialog));
    }
}

}  // namespace
