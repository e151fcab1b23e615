#include "testhost/seam/Handlers.h"

namespace seam {

namespace {

// The receiver of operation of the table's row, given the side's handler and the objects'
// (either may be null: a side with no handler of its own, or no objects): the member called
// is named in a branch that is compiled only for a receiver that has it.
template <class Side, class Objects>
bool RequestTo(Side* pSide, Objects* pObjects, Operation operation, WireReader& in,
               WireWriter& out) {
    switch (operation) {
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text)           \
    case Operation::name:                                                              \
        if constexpr (FrameKind::kind == FrameKind::Request) {                         \
            if constexpr (Direction::direction == Objects::kReceives) {                \
                return pObjects != nullptr &&                                          \
                       Serve<Operation::name>(*pObjects, &Objects::On##name, in, out); \
            } else if constexpr (Direction::direction == Side::kReceives) {            \
                return pSide != nullptr &&                                             \
                       Serve<Operation::name>(*pSide, &Side::On##name, in, out);       \
            }                                                                          \
        }                                                                              \
        return false;
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW
    }
    (void)pSide, (void)pObjects, (void)in, (void)out;
    return false;
}

template <class Side, class Objects>
bool PostTo(Side* pSide, Objects* pObjects, Operation operation, WireReader& in) {
    switch (operation) {
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text)          \
    case Operation::name:                                                             \
        if constexpr (FrameKind::kind == FrameKind::Post) {                           \
            if constexpr (Direction::direction == Objects::kReceives) {               \
                return pObjects != nullptr &&                                         \
                       ServePost<Operation::name>(*pObjects, &Objects::On##name, in); \
            } else if constexpr (Direction::direction == Side::kReceives) {           \
                return pSide != nullptr &&                                            \
                       ServePost<Operation::name>(*pSide, &Side::On##name, in);       \
            }                                                                         \
        }                                                                             \
        return false;
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW
    }
    (void)pSide, (void)pObjects, (void)in;
    return false;
}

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
    return RequestTo(&side, &objects, operation, in, out);
}

bool ServeRequestTo(PluginSideHandler& side, ObjectHandler& objects, Operation operation,
                    WireReader& in, WireWriter& out) {
    return RequestTo(&side, &objects, operation, in, out);
}

bool ServeRequestTo(ObjectHandler& objects, Operation operation, WireReader& in, WireWriter& out) {
    return RequestTo<ObjectHandler, ObjectHandler>(nullptr, &objects, operation, in, out);
}

bool ServePostTo(BrowserSideHandler& side, ObjectHandler& objects, Operation operation,
                 WireReader& in) {
    return PostTo(&side, &objects, operation, in);
}

bool ServePostTo(PluginSideHandler& side, ObjectHandler& objects, Operation operation,
                 WireReader& in) {
    return PostTo(&side, &objects, operation, in);
}

bool ServePostTo(ObjectHandler& objects, Operation operation, WireReader& in) {
    return PostTo<ObjectHandler, ObjectHandler>(nullptr, &objects, operation, in);
}

void HandleSignalTo(BrowserSideHandler& side, Operation operation, WireReader& in) {
    SignalTo(side, operation, in);
}

void HandleSignalTo(PluginSideHandler& side, Operation operation, WireReader& in) {
    SignalTo(side, operation, in);
}

}  // namespace seam
