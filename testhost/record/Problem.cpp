#include "testhost/record/Problem.h"

#include <algorithm>

namespace {

struct KindName {
    ProblemKind kind;
    const char* name;
};

const KindName kKindNames[] = {
    {ProblemKind::Load, "load"},         {ProblemKind::Instance, "instance"},
    {ProblemKind::Call, "call"},         {ProblemKind::Reenter, "reenter"},
    {ProblemKind::Dialog, "dialog"},     {ProblemKind::Owner, "owner"},
    {ProblemKind::Click, "click"},       {ProblemKind::Log, "log"},
    {ProblemKind::Objects, "objects"},   {ProblemKind::Trace, "trace"},
    {ProblemKind::Misuse, "misuse"},     {ProblemKind::Crash, "crash"},
    {ProblemKind::Hang, "hang"},         {ProblemKind::ProcessEnd, "process-end"},
    {ProblemKind::Seam, "seam"},         {ProblemKind::Limit, "limit"},
    {ProblemKind::Shutdown, "shutdown"}, {ProblemKind::Windows, "windows"},
};

}  // namespace

const char* ProblemKindName(ProblemKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "?";
}

bool ProblemKindFromName(const std::string& name, ProblemKind& kind) {
    for (const KindName& entry : kKindNames) {
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

std::string DialogRefName(const DialogRef& dialog) {
    std::string name = dialog.templateId != 0 ? "dialog " + std::to_string(dialog.templateId)
                                              : std::string("an unexpected window");
    if (dialog.call != 0) name += " of call " + std::to_string(dialog.call);
    return name;
}

Problem Problem::Said(ProblemKind kind, const std::string& text, DWORD tick) {
    Problem problem;
    problem.kind = kind;
    problem.detail = text;
    problem.tick = tick;
    return problem;
}

bool Problem::operator==(const Problem& other) const {
    return kind == other.kind && sentence == other.sentence && call == other.call &&
           method == other.method && dialog == other.dialog && window == other.window &&
           detail == other.detail && tick == other.tick;
}

std::string ProblemText(const Problem& problem) {
    const struct {
        const char* field;
        std::string text;
    } kFields[] = {
        {"{call}", "call " + std::to_string(problem.call) + " of " + problem.method},
        {"{dialog}", DialogRefName(problem.dialog)},
        {"{window}", problem.window},
        {"{detail}", problem.detail},
    };
    const std::string& sentence = problem.sentence;
    std::string text;
    size_t at = 0;
    while (at < sentence.size()) {
        bool filled = false;
        for (const auto& field : kFields) {
            if (sentence.compare(at, std::char_traits<char>::length(field.field), field.field) != 0)
                continue;
            text += field.text;
            at += std::char_traits<char>::length(field.field);
            filled = true;
            break;
        }
        if (!filled) text += sentence[at++];
    }
    return text;
}

std::vector<std::string> ProblemTexts(const std::vector<Problem>& problems) {
    std::vector<std::string> texts;
    for (const Problem& problem : problems) texts.push_back(ProblemText(problem));
    return texts;
}

bool AddProblemOnce(std::vector<Problem>& problems, const Problem& problem, bool first) {
    if (std::find(problems.begin(), problems.end(), problem) != problems.end()) return false;
    problems.insert(first ? problems.begin() : problems.end(), problem);
    return true;
}
