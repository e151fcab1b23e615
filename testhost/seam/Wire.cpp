/*
 * Expands the operation table into a switch that yields each row's text, with one fixed text for
 * other numbers.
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
    return "an unknown operation";
}

}  // namespace seam
