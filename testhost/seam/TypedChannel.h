#pragma once
// The channel's frames as the structs of Messages.h: each operation's body and reply of the
// type its row of OperationTable.h gives, checked when it compiles, and never a byte by hand.
// Channel itself stays a carrier of bytes.
#include <string>

#include "testhost/seam/Channel.h"
#include "testhost/seam/Messages.h"

namespace seam {

enum class CallResult {
    Broken,     // the channel broke (Channel::Fault says how)
    Malformed,  // the reply came, but not as its type reads
    Answered,
};

template <class Body>
WireWriter WriterOf(const Body& body) {
    WireWriter out;
    body.Write(out);
    return out;
}

template <Operation operation>
CallResult Call(Channel& channel, const BodyOf<operation>& body, ReplyOf<operation>& reply) {
    static_assert(Message<operation>::kKind == FrameKind::Request, "a Request in the table");
    std::string bytes;
    if (!channel.Call(operation, WriterOf(body), bytes)) return CallResult::Broken;
    return ReadBody(bytes, reply) ? CallResult::Answered : CallResult::Malformed;
}

template <Operation operation>
bool Post(Channel& channel, const BodyOf<operation>& body) {
    static_assert(Message<operation>::kKind == FrameKind::Post, "a Post in the table");
    return channel.Post(operation, WriterOf(body));
}

template <Operation operation>
bool Signal(Channel& channel, const BodyOf<operation>& body) {
    static_assert(Message<operation>::kKind == FrameKind::Signal, "a Signal in the table");
    return channel.Signal(operation, WriterOf(body));
}

// For a ChannelHandler: the request's body read whole, served by server's member, and its
// reply written. False (the peer's malformed message, or a request the member refuses) ends
// the channel.
template <Operation operation, class Server>
bool Serve(Server& server, bool (Server::*serve)(const BodyOf<operation>&, ReplyOf<operation>&),
           WireReader& in, WireWriter& out) {
    static_assert(Message<operation>::kKind == FrameKind::Request, "a Request in the table");
    BodyOf<operation> body;
    ReplyOf<operation> reply;
    if (!ReadBody(in, body) || !(server.*serve)(body, reply)) return false;
    reply.Write(out);
    return true;
}

template <Operation operation, class Server>
bool ServePost(Server& server, bool (Server::*serve)(const BodyOf<operation>&), WireReader& in) {
    static_assert(Message<operation>::kKind == FrameKind::Post, "a Post in the table");
    BodyOf<operation> body;
    return ReadBody(in, body) && (server.*serve)(body);
}

// A signal's body read whole; a malformed one is dropped, as a signal has no answer.
template <Operation operation>
bool ReadSignal(WireReader& in, BodyOf<operation>& body) {
    static_assert(Message<operation>::kKind == FrameKind::Signal, "a Signal in the table");
    return ReadBody(in, body);
}

}  // namespace seam
