#include "testhost/record/Misuse.h"

std::string Misuse::Text() const {
    return arguments.empty() ? call + " " + rule : call + arguments + ": " + rule;
}

bool Misuse::operator==(const Misuse& other) const {
    return call == other.call && arguments == other.arguments && rule == other.rule;
}
