/*
 * Routes a received body to the handler member that its operation names. The public functions wrap
 * two templates, ServeTo for requests and posts and SignalTo for signals, whose switches get one
 * case per row of OperationTable.h. A row's kind and direction are compared at compile time, so a
 * case calls a member only where the receiver declares it, and otherwise answers false or drops
 * the signal. Handle then picks Serve or ServePost, which decode the body, call the member and,
 * for a request, write the reply. Nothing is kept between calls.
 */
#include "testhost/seam/Handlers.h"

namespace seam {

namespace {

// A request's or a post's body served by the member of its operation: the request's reply
// goes to *pOut.
template <Operation operation, class Handler>
bool Handle(Handler& handler, bool (Handler::*serve)(const BodyOf<operation>&, ReplyOf<operation>&),
            WireReader& in, WireWriter* pOut) {
    // Reached for requests alone, whose callers pass a writer, so pOut is not null here. Serve
    // writes to it only after the member returned true, so a refused request leaves it as it was.
    return Serve<operation>(handler, serve, in, *pOut);
}

// Overload resolution picks this one by the member's type: a Post's On member has a single
// parameter, so it cannot match the overload above.
template <Operation operation, class Handler>
bool Handle(Handler& handler, bool (Handler::*serve)(const BodyOf<operation>&), WireReader& in,
            WireWriter*) {
    return ServePost<operation>(handler, serve, in);
}

// A frame of kind kKind handed to its receiver, the side's handler or the objects' (either may
// be null: a side with no handler of its own, or no objects). The member called is named in a
// branch that is compiled only for a receiver that has it.
template <FrameKind kKind, class Side, class Objects>
bool ServeTo(Side* pSide, Objects* pObjects, Operation operation, WireReader& in,
             WireWriter* pOut) {
    switch (operation) {
// The outer test drops rows of another kind, the inner ones choose the receiver. With Side as
// BrowserSideHandler, a ToPlugin row matches neither direction, so its case is just return false.
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text)             \
    case Operation::name:                                                                \
        if constexpr (FrameKind::kind == kKind) {                                        \
            if constexpr (Direction::direction == Objects::kReceives) {                  \
                return pObjects != nullptr &&                                            \
                       Handle<Operation::name>(*pObjects, &Objects::On##name, in, pOut); \
            } else if constexpr (Direction::direction == Side::kReceives) {              \
                return pSide != nullptr &&                                               \
                       Handle<Operation::name>(*pSide, &Side::On##name, in, pOut);       \
            }                                                                            \
        }                                                                                \
        return false;
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW
    }
    (void)pSide, (void)pObjects, (void)in, (void)pOut;
    // Reached for a value that no row lists, since each case returns.
    return false;
}

// Objects get no signals: an Either row compiles to a bare return here. The note is a local of its
// case, so a member must copy what it wants to keep after it returns.
template <class Side>
void SignalTo(Side& side, Operation operation, WireReader& in) {
    switch (operation) {
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text) \
    case Operation::name:                                                    \
        if constexpr (FrameKind::kind == FrameKind::Signal &&                \
                      Direction::direction == Side::kReceives) {             \
            BodyOf<Operation::name> note;                                    \
            if (ReadSignal<Operation::name>(in, note)) side.On##name(note);  \
        }                                                                    \
        return;
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW
    }
    (void)side, (void)in;
}

}  // namespace

bool ServeRequestTo(BrowserSideHandler& side, ObjectHandler& objects, Operation operation,
                    WireReader& in, WireWriter& out) {
    return ServeTo<FrameKind::Request>(&side, &objects, operation, in, &out);
}

bool ServeRequestTo(PluginSideHandler& side, ObjectHandler& objects, Operation operation,
                    WireReader& in, WireWriter& out) {
    return ServeTo<FrameKind::Request>(&side, &objects, operation, in, &out);
}

bool ServeRequestTo(ObjectHandler& objects, Operation operation, WireReader& in, WireWriter& out) {
    // Side is spelled out because it cannot be deduced from nullptr. ObjectHandler serves as a
    // filler: its direction equals that of Objects, so the first branch takes each such row and
    // the null side is never consulted.
    return ServeTo<FrameKind::Request, ObjectHandler>(nullptr, &objects, operation, in, &out);
}

bool ServePostTo(BrowserSideHandler& side, ObjectHandler& objects, Operation operation,
                 WireReader& in) {
    // The null writer is never dereferenced, as the Post overload of Handle ignores it.
    return ServeTo<FrameKind::Post>(&side, &objects, operation, in, nullptr);
}

bool ServePostTo(PluginSideHandler& side, ObjectHandler& objects, Operation operation,
                 WireReader& in) {
    return ServeTo<FrameKind::Post>(&side, &objects, operation, in, nullptr);
}

bool ServePostTo(ObjectHandler& objects, Operation operation, WireReader& in) {
    return ServeTo<FrameKind::Post, ObjectHandler>(nullptr, &objects, operation, in, nullptr);
}

void HandleSignalTo(BrowserSideHandler& side, Operation operation, WireReader& in) {
    SignalTo(side, operation, in);
}

void HandleSignalTo(PluginSideHandler& side, Operation operation, WireReader& in) {
    SignalTo(side, operation, in);
}

}  // namespace seam
