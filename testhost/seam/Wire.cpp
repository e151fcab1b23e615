/*
 * Turns an operation into its display text or its receiving side by expanding OperationTable.h
 * into the cases of a switch, so a new row needs no edit here.
 */
#include "testhost/seam/Wire.h"

namespace seam {

const char* OperationName(Operation operation) {
    switch (operation) {
#define SEAM_OPERATION(name, number, kind, body, reply, text) \
    case Operation::name:                                     \
        return text;
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
    }
    // Reached for a number without a row, which DecodeFrame lets through.
    return "an unknown operation";
}

Direction ReceiverOf(Operation operation) {
    switch (operation) {
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text) \
    case Operation::name:                                                    \
        return Direction::direction;
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW
    }
    return Direction::Either;
}

}  // namespace seam
