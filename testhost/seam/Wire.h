#pragma once
// The message format between the browser process (testhost) and the plug-in process
// (pluginhost), the one place it is written down.
//
// Pipes and rings. The browser creates two byte-mode named pipes before it starts the plug-in
// process and passes their common name and its own process id on the command line (--pipe NAME
// --browser ID); PipeTransport.h says how neither end can be taken by another process:
//   NAME-down  browser -> plug-in process
//   NAME-up    plug-in process -> browser
// Once both ends are checked, the browser sends down NAME-down the only bytes a pipe carries:
// the handles of an unnamed section and its events, which it put into the plug-in process. The
// frames go through the section, a ring per direction (Ring.h); a pipe stays open so that each
// side notices when the other's end closes.
//
// Frame. Everything in a ring is a sequence of frames:
//   u32 length     bytes that follow, 7 + body size, at most kMaxFrameBytes
//   u8  kind       FrameKind below
//   u32 sequence   a Request's number, unique among the sender's requests; a Reply carries
//                  the number of the request it answers; 0 for Post and Signal
//   u16 operation  Operation below; a Reply repeats its request's
//   ...            the body, whose layout each Operation gives
// A body too long for one frame goes as Part frames, each carrying the next bytes of the
// body and the sequence and operation of the frame that follows them, which carries the
// rest. A whole body is at most kMaxMessageBytes. A Reply that answers no request of the
// receiver now outstanding (sequence 0 included) is a fault of the sender. What the plug-in
// printed while it served a request goes with the reply (ReplyWithOutput), ahead of the
// reply's own body; output at any other time goes as an Output post ahead of the message.
//
// Body values, all little-endian, packed (WireBuffer.h):
//   u8, u16, u32, i16, i32, u64   fixed size; a bool is a u8 (0 or 1); a window handle a u64
//   f64                           IEEE 754 double
//   string                        u32 byte count, then that many UTF-8 bytes, no terminator
// Each operation's body and reply are the structs of Messages.h, listed in OperationTable.h;
// each struct's comment gives its layout, and its Write and Read are the only code that
// writes or reads it. An identifier (WireIdentifier) crosses by name, as an NPIdentifier is a
// pointer of one process; each side interns it in its own table.
//
// Objects. An object stays in the process that created it. The other process holds a proxy,
// an NPObject of its own whose class forwards every NPClass member as a Request. The owner
// keeps one reference for all proxies of an object (its stub) and counts how often it sent
// the object; the proxy counts how often it received it. When the proxy's last local
// reference goes, it posts ReleaseObject with that count, and the stub lets go once every
// sending is accounted for, so a sending that crosses a release in flight is never lost.
// A proxy that goes while its side serves a request posts its release after that request's
// reply, which may still name the object to its owner. Whoever receives an object in a
// variant or a value gets one reference that it owns.
//
// Waiting. A side that sends a Request waits for its Reply, and meanwhile dispatches its
// window messages and serves Requests and Posts coming the other way (a nested call from
// inside an invoke, a second call from a browser timer while the plug-in is in a dialog).
// In that wait it takes frames itself: it looks at the ring before it waits, in the first
// turn after it sent it spins on the ring's count for a bounded while (Spin.h), and only then
// blocks. It says in the ring which it does (Ring.h), so that the writer sets the owner's
// event only for a wait that blocks and no event while the owner looks. Otherwise (serving, or
// in a modal loop it does not control) its reader thread takes the frames and wakes it
// through a message to a message-only window, so that such a loop serves them too. Posts and
// Requests are served in the order they came; a Signal is handled at once, by whichever
// thread takes it.
#include <cstdint>

namespace seam {

constexpr uint32_t kMaxFrameBytes = 16u * 1024u * 1024u;
constexpr uint32_t kHeaderBytes = 7;                        // kind, sequence, operation
constexpr uint32_t kMaxMessageBytes = 64u * 1024u * 1024u;  // a body, its Parts included

enum class FrameKind : uint8_t {
    Request = 1,  // answered by exactly one Reply
    Reply = 2,
    Post = 3,    // one-way, served in order on the receiver's owner thread
    Signal = 4,  // one-way, handled at once on the receiver's reader thread
    Part = 5,    // the first bytes of the next frame's body, which did not fit in one frame
    // A Reply that carries the standard output its sender wrote while it served the request:
    // the body begins with an Output body (OutputNote, a string), then the reply's own.
    ReplyWithOutput = 0x82,
};

// Either kind of Reply.
inline bool IsReply(FrameKind kind) {
    return kind == FrameKind::Reply || kind == FrameKind::ReplyWithOutput;
}

// The operations, numbered as OperationTable.h lists them.
enum class Operation : uint16_t {
#define SEAM_OPERATION(name, number, kind, body, reply, text) name = number,
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
};

// For fault messages: "NPP_New", "invoke", ...
const char* OperationName(Operation operation);

}  // namespace seam
