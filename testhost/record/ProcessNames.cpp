#include "testhost/record/ProcessNames.h"

std::string ProcessKey(const RunRecord& run, DWORD process) {
    if (process == 0) return "none";
    if (process == run.browserProcess) return "browser";
    if (process == run.pluginProcess) return "plug-in";
    return "other";
}

std::string ProcessName(const RunRecord& run, DWORD process) {
    std::string key = ProcessKey(run, process);
    if (key == "none") return "no process";
    if (key == "other") return "process " + std::to_string(process);
    return "the " + key + " process";
}

std::string ProcessModelText(const RunRecord& run) {
    return run.processModel == ProcessModel::Out ? "out, the plug-in in a plug-in process"
                                                 : "in, the plug-in in the browser process";
}
