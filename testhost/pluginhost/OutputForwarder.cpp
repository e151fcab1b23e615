/*
 * Collects standard output in a temporary file and hands it over in portions, file contents ahead
 * of buffered text.
 */
#include "testhost/pluginhost/OutputForwarder.h"

#include "testhost/pluginhost/CrtStdoutBuffer.h"

OutputForwarder::OutputForwarder() : file("out"), redirect(file.WriteHandle()) {}

OutputForwarder::~OutputForwarder() {
    // Standard output must leave the file before the file is closed.
    redirect.Restore();
    file.Close();
}

// What reached the file was written before what the runtime still holds.
std::string OutputForwarder::Take(size_t mostBytes) {
    if (!Active()) return std::string();
    std::string text = file.Read(mostBytes);
    if (text.size() == mostBytes) return text;
    bool flushed = false;
    text += TakeBufferedStdout(mostBytes - text.size(), flushed);
    if (flushed) text += file.Read(mostBytes - text.size());
    return text;
}
