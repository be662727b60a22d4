// The CLI's shared pieces (tools/cli/main.cpp) for the TMX fuzz target,
// whose main is libFuzzer's.
#define main gridlark_cli_main
#include "main.cpp"
