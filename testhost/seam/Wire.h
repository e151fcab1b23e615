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
// receiver now outstanding (sequence 0 included) is a fault of the sender.
//
// Body values, all little-endian, packed:
//   u8, u16, u32, i16, i32, u64   fixed size; a bool is a u8 (0 or 1); a window handle a u64
//   f64                           IEEE 754 double
//   string                        u32 byte count, then that many UTF-8 bytes, no terminator
//   identifier                    u8 IdentifierKind, then a string (the name) or an i32; an
//                                 NPIdentifier is a pointer of one process, so it crosses by
//                                 name and each side interns it in its own table
//   object                        u8 ObjectOwner, then u32 id (no id for Null); see below
//   variant                       u8 NPVariantType, then nothing (void, null), a bool, an
//                                 i32, an f64, a string or an object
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
// While it blocks in that wait it takes frames itself; otherwise its reader thread takes them
// and wakes it through a message to a message-only window, so a modal loop that the receiver
// does not control serves them too. Posts and Requests are served in the order they came; a
// Signal is handled at once, by whichever thread takes it.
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
};

enum class IdentifierKind : uint8_t { String = 0, Integer = 1 };

enum class ObjectOwner : uint8_t {
    Null = 0,
    Sender = 1,    // the sender's own object; the receiver reaches it through a proxy
    Receiver = 2,  // an object of the receiver that the sender holds a proxy of
};

// Bodies: request -> reply. "instance" is a u32 the browser gives each NPP it creates.
enum class Operation : uint16_t {
    // Browser -> plug-in process.
    LoadPlugin = 1,       // string path -> bool loaded, string reason
    StartPlugin = 2,      // u16 table version, u16 table size: NP_GetEntryPoints, then
                          // NP_Initialize -> bool started, string reason, u16 callbacks' version
    Shutdown = 3,         // NP_Shutdown and the library's unloading -> string problem (the
                          // plug-in's threads still running then; empty for none)
    NewInstance = 4,      // instance, string type, u16 mode, u16 argc, argc x (string, string)
                          // -> i16 NPError
    SetWindow = 5,        // instance, u64 page window, i32 x, i32 y, u32 width, u32 height,
                          // u16 clip top, left, bottom, right, u32 NPWindowType
                          // -> i16 NPError, u64 plug-in window (created in the plug-in
                          //    process as a child of the page window)
    GetPluginValue = 6,   // instance, u32 NPPVariable -> i16 NPError, a Value
    DestroyInstance = 7,  // instance -> i16 NPError
    Quit = 8,             // -> the plug-in process's ObjectLedger (u32 each, in its order),
                          //    then the process ends

    // Either direction, addressed to an object of the receiver.
    HasMethod = 20,       // object, identifier -> bool
    Invoke = 21,          // object, identifier, u32 argc, argc x variant -> bool, variant
    InvokeDefault = 22,   // object, u32 argc, argc x variant -> bool, variant
    HasProperty = 23,     // object, identifier -> bool
    GetProperty = 24,     // object, identifier -> bool, variant
    SetProperty = 25,     // object, identifier, variant -> bool
    RemoveProperty = 26,  // object, identifier -> bool
    Enumerate = 27,       // object -> bool, u32 count, count x identifier
    Construct = 28,       // object, u32 argc, argc x variant -> bool, variant
    Invalidate = 29,      // Post: object
    ReleaseObject = 30,   // Post: u32 id of the receiver's object, u32 times received

    // Plug-in process -> browser.
    GetBrowserValue = 40,  // instance, u32 NPNVariable -> i16 NPError, a Value
    UserAgent = 41,        // instance -> bool present, string
    Status = 42,           // Post: instance, string
    SetException = 43,     // Post: object, string
    Evaluate = 44,         // instance, object, string script -> bool, variant
    Output = 45,           // Post: string, bytes the plug-in process wrote to its stdout
    DialogShown = 46,      // Signal: u64 window, u32 tick
    DialogClosed =
        47,  // Signal: u64 window, u32 tick, u32 OwnerAtClose (0 unknown, 1 enabled, 2 disabled)
    PressTarget = 48,  // Signal: u64 window, i32 hit-test code, string class name
    Misuse = 49,       // Post: string call, string arguments, string rule (a Misuse record)
    AsyncCalls = 50,   // Post: u32 NPN_PluginThreadAsyncCall requests, u32 of them run, so far
};

// A Value (NPP_GetValue and NPN_GetValue answers): u8 ValueKind, then nothing, an object,
// a u64 (whatever fits in a pointer: a window handle, a boolean, a number) or a string.
enum class ValueKind : uint8_t { None = 0, Object = 1, Handle = 2, String = 3 };

// For fault messages: "NPP_New", "invoke", ...
const char* OperationName(Operation operation);

}  // namespace seam
