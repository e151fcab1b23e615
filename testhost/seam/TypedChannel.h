#pragma once
// The channel's frames as the structs of Messages.h: each operation's body and reply of the
// type its row of OperationTable.h gives, checked when it compiles, and never a byte by hand.
// Channel itself stays a carrier of bytes; Handlers.h serves what comes the other way.
#include <string>

#include "testhost/seam/Channel.h"
#include "testhost/seam/Handlers.h"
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

}  // namespace seam
