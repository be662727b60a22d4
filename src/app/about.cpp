/*
 * Builds the text that names the program and the libraries it is built with. The versions come
 * from the libraries' own header macros, so they tell what the program was compiled against.
 */
#include "app/about.h"

#include <png.h>
#include <pugixml.hpp>
#include <zlib.h>

#include "core/version.h"

std::string ProgramVersion() { return std::string("Gridlark ") + GLK_VERSION; }

std::string AboutText() {
    std::string text = ProgramVersion();
    text += "\r\nAn editor of maps, tilesets and sprite sets.\r\n\r\nBuilt with:\r\n";
    text += "zlib ";
    text += ZLIB_VERSION;
    text += " (zlib licence)\r\nlibpng ";
    text += PNG_LIBPNG_VER_STRING;
    text += " (libpng licence)\r\npugixml ";
    // The macro packs the version into one number: 1140 gives 1140 / 1000 = 1 and 1140 / 10 % 100
    // = 14, so "1.14".
    text += std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION / 10 % 100);
    text += " (MIT licence)";
#ifdef _WIN32
    // The compiler's runtime, linked into the program.
    text += "\r\nthe GCC runtime libraries (GPL 3 with the GCC Runtime Library Exception)";
    text += "\r\nthe MinGW-w64 runtime (zlib, MIT and public domain licences)";
#endif
    return text;
}
