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
//   ...            the body, whose layout each operation gives (below)
// A body too long for one frame goes as Part frames, each carrying the next bytes of the
// body and the sequence and operation of the frame that follows them, which carries the
// rest. A whole body is at most kMaxMessageBytes. A Reply that answers no request of the
// receiver now outstanding (sequence 0 included) is a fault of the sender. What the plug-in
// printed while it served a request and its C runtime still buffers goes with the reply
// (ReplyWithOutput), ahead of the reply's own body; at any other time, as an Output post
// ahead of the message. Whatever else it writes goes into the browser's standard output.
//
// Body values, all little-endian, packed (WireBuffer.h):
//   u8, u16, u32, i16, i32, u64   fixed size; a bool is a u8 (0 or 1); a window handle a u64
//   f64                           IEEE 754 double
//   string                        u32 byte count, then that many UTF-8 bytes, no terminator
//   identifier, object, variant,  a u8 tag, then what the tag says (each struct's comment in
//   value                         Messages.h)
//   u32 count, count x ITEM       a list: how many, then each item
//   (A, B)                        a group of values, as one item of a list
// An identifier (WireIdentifier) crosses by name, as an NPIdentifier is a pointer of one
// process; each side interns it in its own table.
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
//
// Operations: each one's number, frame kind and receiver, and its body and reply as the field
// lists of Messages.h lay them out, in order; a field "(0 to N)" outside that range makes the
// body malformed. OperationLayouts() (Messages.h) writes this list from OperationTable.h and
// those field lists, and LayoutDocTest fails while they disagree:
//   BEGIN OPERATIONS
//   LoadPlugin = 1, Request to the plug-in process
//     body   string path
//     reply  bool loaded, string reason
//   StartPlugin = 2, Request to the plug-in process
//     body   u16 version, u16 size
//     reply  bool started, string reason, u16 callbacksVersion
//   Shutdown = 3, Request to the plug-in process
//     body   no bytes
//     reply  string problem
//   NewInstance = 4, Request to the plug-in process
//     body   u32 instance, string type, u16 mode, u16 count, count x (string name,
//            string value) arguments
//     reply  i16 error
//   SetWindow = 5, Request to the plug-in process
//     body   u32 instance, u64 pageWindow, i32 x, i32 y, u32 width, u32 height, u16 clipTop,
//            u16 clipLeft, u16 clipBottom, u16 clipRight, u32 windowType
//     reply  i16 error, u64 pluginWindow
//   GetPluginValue = 6, Request to the plug-in process
//     body   u32 instance, u32 variable
//     reply  i16 error, value value
//   DestroyInstance = 7, Request to the plug-in process
//     body   u32 instance
//     reply  i16 error
//   Quit = 8, Request to the plug-in process
//     body   no bytes
//     reply  u32 liveObjects, u32 stubs, u32 proxies, u32 strayReferences, u32 outstandingBlocks,
//            u32 badFrees
//   HasMethod = 20, Request to the owner of the object, either side
//     body   object object, identifier name
//     reply  bool answer
//   Invoke = 21, Request to the owner of the object, either side
//     body   object object, identifier name, u32 count, count x variant arguments
//     reply  bool answer, variant result
//   InvokeDefault = 22, Request to the owner of the object, either side
//     body   object object, u32 count, count x variant arguments
//     reply  bool answer, variant result
//   HasProperty = 23, Request to the owner of the object, either side
//     body   object object, identifier name
//     reply  bool answer
//   GetProperty = 24, Request to the owner of the object, either side
//     body   object object, identifier name
//     reply  bool answer, variant result
//   SetProperty = 25, Request to the owner of the object, either side
//     body   object object, identifier name, variant value
//     reply  bool answer
//   RemoveProperty = 26, Request to the owner of the object, either side
//     body   object object, identifier name
//     reply  bool answer
//   Enumerate = 27, Request to the owner of the object, either side
//     body   object object
//     reply  bool answer, u32 count, count x identifier names
//   Construct = 28, Request to the owner of the object, either side
//     body   object object, u32 count, count x variant arguments
//     reply  bool answer, variant result
//   Invalidate = 29, Post to the owner of the object, either side
//     body   object object
//   ReleaseObject = 30, Post to the owner of the object, either side
//     body   u32 id, u32 received
//   GetBrowserValue = 40, Request to the browser
//     body   u32 instance, u32 variable
//     reply  i16 error, value value
//   UserAgent = 41, Request to the browser
//     body   u32 instance
//     reply  bool present, string agent
//   Status = 42, Post to the browser
//     body   u32 instance, string text
//   SetException = 43, Post to the browser
//     body   object object, string message
//   Evaluate = 44, Request to the browser
//     body   u32 instance, object object, string script
//     reply  bool answer, variant result
//   Output = 45, Post to the browser
//     body   string text
//   DialogShown = 46, Signal to the browser
//     body   u64 window, u32 tick
//   DialogClosed = 47, Signal to the browser
//     body   u64 window, u32 tick, u32 owner (0 to kMostOwner)
//   PressTarget = 48, Signal to the browser
//     body   u64 window, i32 hitTest, string className
//   Misuse = 49, Post to the browser
//     body   string call, string arguments, string rule, u32 more, u32 otherKinds
//   AsyncCalls = 50, Post to the browser
//     body   u32 asked, u32 run (0 to asked)
//   HeldObject = 51, Post to the browser
//     body   string object, string obtained, u32 references
//   QuitPosted = 52, Post to the browser
//     body   no bytes
//   WindowLeftOpen = 53, Post to the browser
//     body   string className, string title
//   TopWindow = 54, Post to the browser
//     body   u32 change (0 to kMostChange), u64 window, u32 tick, string className, string title,
//            u64 owner, string ownerClass, bool dialog
//   TimerLeft = 55, Post to the browser
//     body   string callback, u32 dueMs, u32 periodMs
//   SharedStateChanged = 56, Post to the browser
//     body   u32 what (0 to kMostWhat), string call, string from, string to
//   END OPERATIONS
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

// The side that receives an operation (OperationTable.h).
enum class Direction : uint8_t { ToPlugin, ToBrowser, Either };

// The operations, numbered as OperationTable.h lists them.
enum class Operation : uint16_t {
#define SEAM_OPERATION(name, number, kind, body, reply, text) name = number,
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
};

// For fault messages: "NPP_New", "invoke", ...
const char* OperationName(Operation operation);
// The side that receives it; ToPlugin for a call of one of the plug-in's own entry points.
Direction ReceiverOf(Operation operation);

}  // namespace seam
