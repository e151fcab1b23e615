#include "testhost/pluginhost/OutputForwarder.h"

std::string OutputForwarder::Take() {
    std::string text = capture.Text();
    if (text.size() <= taken) return std::string();
    std::string fresh = text.substr(taken);
    taken = text.size();
    return fresh;
}
