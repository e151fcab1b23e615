#include "testhost/record/SharedStateChange.h"

Problem SharedStateProblem(const SharedStateChange& change, const std::string& process) {
    if (change.what == SharedStateChange::What::OutputClosed)
        return Problem::Said(ProblemKind::Windows, "the plug-in closed " + process +
                                                       "'s standard output during " + change.call);
    return Problem::Said(ProblemKind::Windows, "the plug-in changed " + process +
                                                   "'s current directory during " + change.call +
                                                   ", from " + change.from + " to " + change.to);
}
