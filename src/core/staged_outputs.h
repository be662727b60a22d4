#pragma once
// The staging of several output files of one command (a CLI command, an
// export of the editor).
#include <string>
#include <utility>
#include <vector>

// Output files written under temporary names and put in place together:
// either every file appears or none does (an existing file is replaced only
// by a complete new one). Staged files are removed on failure and on an
// interrupt.
class StagedOutputs {
public:
    StagedOutputs() = default;
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;
    // Removes every staged file not committed.
    ~StagedOutputs();
    // Creates the temporary file to write the final file `target` under
    // and names it in `staged`. False, with `why`, when the target is not a
    // regular file or nothing can be created beside it.
    bool Stage(const std::string& target, std::string& staged, std::string& why);
    // Renames every staged file over its target. False, with `failed` set
    // to the target that could not be put in place and `why`.
    bool Commit(std::string& failed, std::string& why);

private:
    std::vector<std::pair<std::string, std::string>> files;  // staged, target
};
