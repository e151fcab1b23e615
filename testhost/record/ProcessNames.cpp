#include "testhost/record/ProcessNames.h"

namespace {

const char kBrowserKey[] = "browser";
const char kPluginKey[] = "plug-in";

std::string NameOfKey(const std::string& key) {
    return "the " + key + " process";
}

}  // namespace

std::string ProcessKey(const RunRecord& run, DWORD process) {
    if (process == 0) return "none";
    if (process == run.browserProcess) return kBrowserKey;
    if (process == run.pluginProcess) return kPluginKey;
    return "other";
}

std::string ProcessName(const RunRecord& run, DWORD process) {
    std::string key = ProcessKey(run, process);
    if (key == "none") return "no process";
    if (key == "other") return "process " + std::to_string(process);
    return NameOfKey(key);
}

std::string BrowserProcessName() {
    return NameOfKey(kBrowserKey);
}

std::string PluginProcessName() {
    return NameOfKey(kPluginKey);
}

std::string ProcessModelText(const RunRecord& run) {
    return run.processModel == ProcessModel::Out ? "out, the plug-in in a plug-in process"
                                                 : "in, the plug-in in the browser process";
}
