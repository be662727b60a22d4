// gridlark-cli: inspects, converts and renders the editor's files headlessly,
// with the same code the editor uses.
#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: gridlark-cli COMMAND [ARGS]\n"
    "Run 'gridlark-cli COMMAND --help' for a command's options.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs(kUsage, stderr);
        return 2;
    }
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
        fputs(kUsage, stdout);
        return 0;
    }
    fprintf(stderr, "gridlark-cli: unknown command '%s'\n", argv[1]);
    return 2;
}
