#pragma once
#include <gtest/gtest.h>

#include <string>

#include "instance/PluginInstance.h"
#include "testhost/browser/RecordingBrowser.h"

// Reads the fields of a PluginInstance that no operation hands out.
class PluginInstanceInspector {
public:
    static HWND Window(const PluginInstance& plugin) { return plugin.hwnd; }
    static NPWindow* NpWindow(const PluginInstance& plugin) { return plugin.npWindow; }
    static std::string Text(const PluginInstance& plugin) { return plugin.text; }
    static NPObject* ScriptableObject(const PluginInstance& plugin) {
        return plugin.scriptableObject;
    }
};

// A recording browser whose table the plug-in uses, as if NP_Initialize had copied it, and
// no window object left over from an earlier test.
class InstanceTestBase : public ::testing::Test {
protected:
    InstanceTestBase() {
        gHostFuncs = *browser.Table();
        gWindowObject = nullptr;
    }
    ~InstanceTestBase() override {
        gHostFuncs = NPNetscapeFuncs();
        gWindowObject = nullptr;
    }

    // A browser instance that has been through NPP_New.
    NPP NewPluginInstance() {
        NPP npp = browser.NewInstance();
        EXPECT_EQ(NPERR_NO_ERROR, NPP_New(nullptr, npp, NP_EMBED, 0, nullptr, nullptr, nullptr));
        return npp;
    }

    static PluginInstance* PluginOf(NPP npp) { return static_cast<PluginInstance*>(npp->pdata); }

    RecordingBrowser browser;
};
