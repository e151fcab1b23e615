#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The record stream: what the browser process tells the judge about its run, as it happens,
// one event after another over a pipe that the judge made. In the in-process model the
// plug-in shares the browser process and can write into that pipe too, so the judge reads
// the stream as it would read anything a plug-in made: every event has a kind it knows and a
// body within that kind's limit, in a format checked before anything is taken from it. This
// part needs no Win32 header, so that its reader builds natively under the sanitizers.
namespace stream {

// Each event is an 8-byte header, the kind and the body's length as little-endian 32-bit
// words, and then the body.
enum class EventKind : uint32_t {
    Begin = 1,        // "TICK": the browser's tick at the start of the run
    Progress = 2,     // "TICK TEXT": the call or stage into the plug-in running now; TEXT empty
                      // when none runs
    Snapshot = 3,     // the record so far, as the JSON report of a run cut short there
    Ended = 4,        // the whole record, as the JSON report: the browser's last word
    NotRun = 5,       // "STATUS\nREASON\n" and what the plug-in printed: a run that never began
    Beat = 6,         // "TICK": the browser window answered its probe
    Fault = 7,        // "CODE TEXT": a fault raised in the browser process (TEXT says where)
    TraceLine = 8,    // a line of the browser's own for the trace (a step's outcome)
    TraceWanted = 9,  // empty: the run ends, and the browser asks for the trace as it stands
};

// The kinds after which the browser process waits for the judge's answer, so that the
// plug-in's output written before the event takes its place before it. The answer is a
// little-endian 32-bit length and that many bytes: the trace for TraceWanted, else none.
bool AwaitsAnswer(EventKind kind);
constexpr size_t kAnswerHeaderBytes = 4;
std::string EncodeAnswer(const std::string& body);
uint32_t AnswerLength(const unsigned char* pHeader);

constexpr size_t kHeaderBytes = 8;

// The most bytes a body of the kind may have; 0 for a kind that does not exist.
size_t BodyLimit(uint32_t kind);

// The header and the body; a body over its kind's limit is cut to it.
std::string EncodeEvent(EventKind kind, const std::string& body);
// The header alone, into 8 bytes, for a writer that has no heap to spare.
void EncodeHeader(EventKind kind, uint32_t length, unsigned char* pHeader);

// "TICK TEXT" (or "TICK" alone) read back; false when it does not start with a tick.
bool SplitStamp(const std::string& body, uint32_t& tick, std::string& text);

struct Event {
    EventKind kind = EventKind::Begin;
    std::string body;
};

// Takes the stream's bytes as they come and gives back whole events. Once the bytes break
// the format, the reader stays broken: nothing after them can be trusted to be an event.
// It keeps at most one event's bytes and what came with them.
class StreamReader {
public:
    enum class Take { Event, None, Broken };

    void Feed(const char* pBytes, size_t count);
    // The next whole event; None when more bytes are needed; Broken with why (the first
    // fault, every time) once the format is broken.
    Take Next(Event& event, std::string& why);
    // Bytes taken that are not yet a whole event.
    size_t Pending() const { return pending.size() - offset; }

private:
    Take Break(const std::string& reason, std::string& why);

    std::string pending;
    size_t offset = 0;
    bool broken = false;
    std::string fault;
};

}  // namespace stream
