// Redraws the editor's toolbar strip and icon into a resource folder:
//   g++ -std=c++20 -O2 tools/resgen/*.cpp -o /tmp/resgen && /tmp/resgen src/res
// Commit the files it writes; the build itself only reads them.
#include <cstdio>
#include <string>
#include <vector>

#include "res_art.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "src/res";
    const std::string bmp = dir + "/toolbar.bmp";
    const std::string ico = dir + "/gridlark.ico";
    if (!WriteFile(bmp, resart::EncodeBmp4(resart::ToolbarStrip()))) {
        std::fprintf(stderr, "resgen: cannot write %s\n", bmp.c_str());
        return 1;
    }
    if (!WriteFile(ico, resart::EncodeIcon4({resart::IconPicture(16), resart::IconPicture(32)}))) {
        std::fprintf(stderr, "resgen: cannot write %s\n", ico.c_str());
        return 1;
    }
    std::printf("wrote %s and %s\n", bmp.c_str(), ico.c_str());
    return 0;
}
