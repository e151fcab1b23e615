/*
 * Packs run events into bytes and takes them apart again from chunks that may end anywhere. A
 * writer passes a kind and a body to EncodeEvent, which cuts the body to the kind's limit. A
 * reader gives its bytes to StreamReader's Feed and then calls Next until it returns None. Next
 * checks the kind, then the length, waits for the whole body and checks its form last. BodyLimit
 * serves both directions, so an encoded length stays within what Next accepts. The first fault is
 * final: the reader drops its bytes and repeats the same reason.
 */
#include "testhost/stream/StreamFormat.h"

#include "testhost/record/TraceLimit.h"

namespace stream {

namespace {

const size_t kStampLimit = 32;
const size_t kProgressLimit = 4096;
const size_t kFaultLimit = 1024;
// A record carries the trace twice (as lines and as text), each byte of it escaped in at most
// six ("\u0001"), and little else that is long; beyond this a record is no record.
const size_t kRecordLimit = 256u * 1024 * 1024;
static_assert(kRecordLimit > 12 * kTraceLimit, "a record has room for its trace");

// Goes from the highest byte down, so 2C 01 00 00 gives 300 on a machine of either byte order. The
// caller makes sure that four bytes are there.
uint32_t WordAt(const std::string& bytes, size_t at) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return word;
}

// An empty range is no number, which keeps an empty string from std::stoull in SplitStamp.
bool AllDigits(const std::string& text, size_t from, size_t to) {
    if (to <= from) return false;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Why the body is no body of its kind, or empty when it is.
std::string WhyMalformed(EventKind kind, const std::string& body) {
    uint32_t tick = 0;
    std::string text;
    switch (kind) {
    case EventKind::Begin:
    case EventKind::Beat:
        return AllDigits(body, 0, body.size()) ? std::string() : "a stamp that is no tick";
    case EventKind::Progress:
        return SplitStamp(body, tick, text) ? std::string() : "progress with no tick";
    case EventKind::Fault:
        return SplitStamp(body, tick, text) ? std::string() : "a fault with no code";
    case EventKind::NotRun: {
        // "3\nno window\n" passes, with or without output after it; "3\nno window" lacks the
        // second line end. The npos test must come first, or AllDigits would run past the body.
        size_t line = body.find('\n');
        if (line == std::string::npos || !AllDigits(body, 0, line) ||
            body.find('\n', line + 1) == std::string::npos)
            return "a run that never began, with no status and reason";
        return std::string();
    }
    case EventKind::Snapshot:
    case EventKind::Ended:
        return body.empty() ? "an empty record" : std::string();
    case EventKind::TraceLine:
        return !body.empty() && body.back() == '\n' ? std::string() : "a trace line with no end";
    case EventKind::TraceWanted:
        return body.empty() ? std::string() : "a request for the trace with a body";
    }
    return "an event of no kind";
}

}  // namespace

// Takes the raw word, since a stream may hold a number that is no EventKind. As 0 means unknown,
// TraceWanted has a limit above 0 too, and WhyMalformed demands its empty body.
size_t BodyLimit(uint32_t kind) {
    switch (static_cast<EventKind>(kind)) {
    case EventKind::Begin:
    case EventKind::Beat:
        return kStampLimit;
    case EventKind::Progress:
        return kProgressLimit;
    case EventKind::Fault:
        return kFaultLimit;
    case EventKind::TraceWanted:
        return kStampLimit;
    case EventKind::Snapshot:
    case EventKind::Ended:
    case EventKind::NotRun:
    // A step's outcome quotes what the plug-in's call returned, which may be long.
    case EventKind::TraceLine:
        return kRecordLimit;
    }
    return 0;
}

bool AwaitsAnswer(EventKind kind) {
    return kind == EventKind::Progress || kind == EventKind::TraceLine ||
           kind == EventKind::TraceWanted;
}

// The length goes low byte first: 300 becomes 2C 01 00 00. It has 32 bits, so the body must be
// under 4 GiB.
std::string EncodeAnswer(const std::string& body) {
    std::string answer(kAnswerHeaderBytes, '\0');
    uint32_t length = static_cast<uint32_t>(body.size());
    for (size_t i = 0; i < kAnswerHeaderBytes; ++i)
        answer[i] = static_cast<char>(length >> (8 * i));
    return answer + body;
}

uint32_t AnswerLength(const unsigned char* pHeader) {
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | pHeader[i];
    return length;
}

// A Beat with a body of 5 bytes gives 06 00 00 00 05 00 00 00. The length is written as given;
// keeping it within BodyLimit is the caller's part.
void EncodeHeader(EventKind kind, uint32_t length, unsigned char* pHeader) {
    uint32_t words[2] = {static_cast<uint32_t>(kind), length};
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < 4; ++i)
            pHeader[w * 4 + i] = static_cast<unsigned char>(words[w] >> (8 * i));
    }
}

std::string EncodeEvent(EventKind kind, const std::string& body) {
    // The header must state the length after the cut, or a reader would take the next event's
    // bytes for the rest of this body.
    size_t limit = BodyLimit(static_cast<uint32_t>(kind));
    size_t length = body.size() < limit ? body.size() : limit;
    std::string event(kHeaderBytes, '\0');
    EncodeHeader(kind, static_cast<uint32_t>(length), reinterpret_cast<unsigned char*>(&event[0]));
    event.append(body, 0, length);
    return event;
}

bool SplitStamp(const std::string& body, uint32_t& tick, std::string& text) {
    size_t space = body.find(' ');
    size_t end = space == std::string::npos ? body.size() : space;
    // A tick is a 32-bit count: ten digits at most.
    if (end > 10 || !AllDigits(body, 0, end)) return false;
    // At most ten digits fit easily in 64 bits, so stoull cannot throw; 4294967296 gets this far
    // and is refused by the next check.
    unsigned long long value = std::stoull(body.substr(0, end));
    if (value > 0xFFFFFFFFull) return false;
    tick = static_cast<uint32_t>(value);
    text = space == std::string::npos ? std::string() : body.substr(space + 1);
    return true;
}

void StreamReader::Feed(const char* pBytes, size_t count) {
    if (broken) return;
    // What was taken goes before more is kept.
    if (offset != 0) {
        // Next only moves offset, so several events from one chunk cost a single shift of the
        // remaining bytes, here.
        pending.erase(0, offset);
        offset = 0;
    }
    pending.append(pBytes, count);
}

StreamReader::Take StreamReader::Break(const std::string& reason, std::string& why) {
    broken = true;
    fault = reason;
    pending.clear();
    offset = 0;
    why = fault;
    return Take::Broken;
}

StreamReader::Take StreamReader::Next(Event& event, std::string& why) {
    if (broken) {
        why = fault;
        return Take::Broken;
    }
    if (Pending() < kHeaderBytes) return Take::None;
    uint32_t kind = WordAt(pending, offset);
    uint32_t length = WordAt(pending, offset + 4);
    size_t limit = BodyLimit(kind);
    // Kind and length are judged from the header alone, so a bad one breaks the stream at once
    // instead of waiting for a body that may never come.
    if (limit == 0) return Break("an event of unknown kind " + std::to_string(kind), why);
    if (length > limit)
        return Break("an event of kind " + std::to_string(kind) + " of " + std::to_string(length) +
                         " bytes, over its limit of " + std::to_string(limit),
                     why);
    if (Pending() < kHeaderBytes + length) return Take::None;
    event.kind = static_cast<EventKind>(kind);
    event.body.assign(pending, offset + kHeaderBytes, length);
    // The event is already filled in here, so a caller may use it only when Take::Event comes
    // back.
    std::string malformed = WhyMalformed(event.kind, event.body);
    if (!malformed.empty())
        return Break(malformed + " (an event of kind " + std::to_string(kind) + ")", why);
    offset += kHeaderBytes + length;
    return Take::Event;
}

}  // namespace stream
