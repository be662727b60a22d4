#include "core/staged_outputs.h"

#include <cstdio>

#include "core/file_platform.h"

StagedOutputs::~StagedOutputs() {
    for (const auto& f : files) {
        RemoveTemporaryFile(f.first.c_str());
        ForgetTemporary(f.first.c_str());
    }
}

bool StagedOutputs::Stage(const std::string& target, std::string& staged, std::string& why) {
    // The staged file is created as every save's temporary is (exclusive,
    // unpredictable name, the old file's permissions); the saver then
    // replaces it through a temporary of its own.
    const FixedString final = FollowLinks(target.c_str());
    FixedString name, problem;
    if (IsSpecialFile(final.text, problem)) return why = problem.text, false;
    FILE* f = CreateTemporaryFile(final.text, true, name, problem);
    if (!f) return why = problem.text, false;
    NoteTemporary(name.text);
    fclose(f);
    files.emplace_back(name.text, final.text);
    staged = name.text;
    return true;
}

bool StagedOutputs::Commit(std::string& failed, std::string& why) {
    for (const auto& f : files) {
        FixedString problem;
        if (!MoveTemporaryOver(f.first.c_str(), f.second.c_str(), problem)) {
            failed = f.second;
            why = problem.text;
            return false;
        }
        ForgetTemporary(f.first.c_str());
    }
    files.clear();
    return true;
}
