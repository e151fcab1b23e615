/*
 * Points standard output at a temporary file and reads the new part back on request.
 */
#include "testhost/pluginhost/OutputForwarder.h"

#include <cstdio>

OutputForwarder::OutputForwarder() : file("out"), redirect(file.WriteHandle()) {}

OutputForwarder::~OutputForwarder() {
    redirect.Restore();
    file.Close();
}

std::string OutputForwarder::Take(size_t mostBytes) {
    if (!Active()) return std::string();
    // Text still in the C library's buffer has not reached the file and would miss this read.
    std::fflush(stdout);
    return file.Read(mostBytes);
}
