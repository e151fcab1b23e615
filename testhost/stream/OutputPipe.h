#pragma once
#include <windows.h>

#include <mutex>
#include <string>

#include "testhost/base/Owned.h"
#include "testhost/base/StoppableThread.h"

namespace stream {

// The browser process's standard output as the judge reads it: a pipe made as the record
// pipe is (a name nobody can guess, first and only instance, no remote clients), whose
// writing end the judge opens itself and gives the browser process as its standard output.
// What the plug-in writes there is the trace, read from outside its process: nothing in that
// process can take back or rewrite what it wrote. A thread of the judge's keeps the pipe
// empty, so that a plug-in that prints without end is not held up; Drain takes what the pipe
// holds at once, which is everything written before the moment it is called, since a write
// into a pipe returns once its bytes are in it. At most kTraceLimit bytes are kept.
class OutputPipe {
public:
    OutputPipe() = default;
    ~OutputPipe() { Stop(); }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    bool Create(std::string& error);
    // The writing end, for the browser process to inherit; closed by CloseWriteEnd once it
    // started, so that the pipe ends when the browser process and all it started are gone.
    HANDLE WriteEnd() const { return writer.Get(); }
    void CloseWriteEnd() { writer.Reset(); }
    bool Start();
    void Stop();
    // Everything written up to now, then text of the judge's own after it, in its place.
    void Drain(const std::string& after = std::string());
    std::string Text();

private:
    // With the lock held; how many bytes it read.
    size_t DrainLocked();
    // With the lock held: appends what room within the trace's limit allows, drops the rest.
    void Keep(const char* pBytes, size_t count);

    OwnedFile reader;
    OwnedFile writer;
    std::mutex lock;
    std::string text;
    StoppableThread thread;
};

}  // namespace stream
