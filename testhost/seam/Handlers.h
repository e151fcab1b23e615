#pragma once
// What each side does with the operations it can receive, one interface per receiver made from
// the direction column of OperationTable.h: ObjectHandler for those on objects (Either),
// BrowserSideHandler for those the plug-in process sends (ToBrowser), PluginSideHandler for
// those the browser sends (ToPlugin). Each has one pure member per operation, named On and the
// operation:
//   Request  bool OnX(const Body& request, Reply& reply)   false refuses it (ends the channel)
//   Post     bool OnX(const Body& note)                     false likewise
//   Signal   void OnX(const Body& note)                     a malformed signal never arrives
// so a side that does not handle an operation it can receive does not compile (it stays
// abstract). ServeRequestTo, ServePostTo and HandleSignalTo read a frame's body whole and hand
// it to the member of its operation, for a ChannelHandler (Channel.h); an operation the side
// does not receive is refused, as is a malformed body. Nothing here needs a Win32 header.
#include "testhost/seam/Messages.h"

// Which receiver an operation of each direction goes to.
#define SEAM_TO_Objects_Either(...) __VA_ARGS__
#define SEAM_TO_Objects_ToBrowser(...)
#define SEAM_TO_Objects_ToPlugin(...)
#define SEAM_TO_Browser_Either(...)
#define SEAM_TO_Browser_ToBrowser(...) __VA_ARGS__
#define SEAM_TO_Browser_ToPlugin(...)
#define SEAM_TO_Plugin_Either(...)
#define SEAM_TO_Plugin_ToBrowser(...)
#define SEAM_TO_Plugin_ToPlugin(...) __VA_ARGS__

#define SEAM_HANDLER_Request(name, body, reply) \
    virtual bool On##name(const body& request, reply& answer) = 0;
#define SEAM_HANDLER_Post(name, body, reply) virtual bool On##name(const body& note) = 0;
#define SEAM_HANDLER_Signal(name, body, reply) virtual void On##name(const body& note) = 0;

namespace seam {

class ObjectHandler {
public:
    static constexpr Direction kReceives = Direction::Either;
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text) \
    SEAM_TO_Objects_##direction(SEAM_HANDLER_##kind(name, body, reply))
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW

protected:
    ~ObjectHandler() = default;
};

class BrowserSideHandler {
public:
    static constexpr Direction kReceives = Direction::ToBrowser;
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text) \
    SEAM_TO_Browser_##direction(SEAM_HANDLER_##kind(name, body, reply))
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW

protected:
    ~BrowserSideHandler() = default;
};

class PluginSideHandler {
public:
    static constexpr Direction kReceives = Direction::ToPlugin;
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text) \
    SEAM_TO_Plugin_##direction(SEAM_HANDLER_##kind(name, body, reply))
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW

protected:
    ~PluginSideHandler() = default;
};

// A side's frames: those on objects go to objects, the side's own to side, any other is
// refused (false, or dropped for a signal).
bool ServeRequestTo(BrowserSideHandler& side, ObjectHandler& objects, Operation operation,
                    WireReader& in, WireWriter& out);
bool ServeRequestTo(PluginSideHandler& side, ObjectHandler& objects, Operation operation,
                    WireReader& in, WireWriter& out);
bool ServePostTo(BrowserSideHandler& side, ObjectHandler& objects, Operation operation,
                 WireReader& in);
bool ServePostTo(PluginSideHandler& side, ObjectHandler& objects, Operation operation,
                 WireReader& in);
void HandleSignalTo(BrowserSideHandler& side, Operation operation, WireReader& in);
void HandleSignalTo(PluginSideHandler& side, Operation operation, WireReader& in);
// Only the operations on objects (a side that serves nothing else, as in the tests).
bool ServeRequestTo(ObjectHandler& objects, Operation operation, WireReader& in, WireWriter& out);
bool ServePostTo(ObjectHandler& objects, Operation operation, WireReader& in);

// One request's body read whole, served by handler's member, and its reply written.
template <Operation operation, class Handler>
bool Serve(Handler& handler, bool (Handler::*serve)(const BodyOf<operation>&, ReplyOf<operation>&),
           WireReader& in, WireWriter& out) {
    static_assert(Message<operation>::kKind == FrameKind::Request, "a Request in the table");
    BodyOf<operation> body;
    ReplyOf<operation> reply;
    if (!ReadBody(in, body) || !(handler.*serve)(body, reply)) return false;
    reply.Write(out);
    return true;
}

template <Operation operation, class Handler>
bool ServePost(Handler& handler, bool (Handler::*serve)(const BodyOf<operation>&), WireReader& in) {
    static_assert(Message<operation>::kKind == FrameKind::Post, "a Post in the table");
    BodyOf<operation> body;
    return ReadBody(in, body) && (handler.*serve)(body);
}

// A signal's body read whole; a malformed one is dropped, as a signal has no answer.
template <Operation operation>
bool ReadSignal(WireReader& in, BodyOf<operation>& body) {
    static_assert(Message<operation>::kKind == FrameKind::Signal, "a Signal in the table");
    return ReadBody(in, body);
}

}  // namespace seam
