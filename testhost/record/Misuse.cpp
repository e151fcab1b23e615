#include "testhost/record/Misuse.h"

std::string Misuse::Text() const {
    return arguments.empty() ? call + " " + rule : call + arguments + ": " + rule;
}

std::string CallsWithNoBrowserText(uint64_t count, const std::string& first) {
    return "once the browser was gone: " + std::to_string(count) +
           (count == 1 ? " call" : " calls") + " refused" +
           (first.empty() ? std::string() : ", the first " + first);
}

bool Misuse::operator==(const Misuse& other) const {
    return call == other.call && arguments == other.arguments && rule == other.rule;
}
