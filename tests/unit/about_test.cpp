/*
 * Checks the about text against the version macros of the program, zlib and libpng, so those
 * expectations follow an upgrade by themselves.
 */
#include "app/about.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>

#include "core/version.h"

namespace {

TEST(AboutTest, NamesTheVersionAndEachLibraryWithItsVersionAndLicence) {
    EXPECT_EQ(ProgramVersion(), std::string("Gridlark ") + GLK_VERSION);
    const std::string text = AboutText();
    EXPECT_EQ(text.rfind(ProgramVersion() + "\r\n", 0), 0u) << text;
    // The pugixml version is spelled out, so it must be changed here with the library.
    for (const std::string& line : {std::string("zlib ") + ZLIB_VERSION + " (zlib licence)",
                                   std::string("libpng ") + PNG_LIBPNG_VER_STRING + " (libpng licence)",
                                   std::string("pugixml 1.13 (MIT licence)")})
        EXPECT_NE(text.find("\r\n" + line), std::string::npos) << line << "\n" << text;
}

}  // namespace
