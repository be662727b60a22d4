#pragma once
// Runs the built gridlark-cli as a child process through the shell, with
// its output captured in a scratch folder. Native builds only.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "unit/test_util.h"

struct CliRun {
    int code = -1;
    std::string out, err;
};

inline std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliFixture : public testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        if (!std::filesystem::exists(GLK_CLI_PATH)) GTEST_SKIP() << "gridlark-cli is not built: " << GLK_CLI_PATH;
    }

    // `args` is shell text: quote file names with Quoted().
    CliRun Cli(const std::string& args) {
        std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
        std::string command = "'" + std::string(GLK_CLI_PATH) + "' " + args + " >'" + out + "' 2>'" + err + "'";
        int status = std::system(command.c_str());
        CliRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    std::string Quoted(const std::string& name) { return "'" + dir.File(name) + "'"; }
};
#endif
