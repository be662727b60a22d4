#pragma once
// What Help > About Gridlark and gridlark-cli --version say: the version
// and the libraries built in, each with its version and licence.
#include <string>

// "Gridlark 2.7.0".
std::string ProgramVersion();
// The About box's text: the version, what the program is, and one line per
// library.
std::string AboutText();
