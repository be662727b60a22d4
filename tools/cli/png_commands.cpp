// PNG images in gridlark-cli: recognised by the PNG signature, printed by
// info as the editor's importers see them (RGBA after the reader's
// conversions).
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"
#include "image/png_io.h"

namespace cli {

// Writes two lowercase digits per byte, high half first and with no separators: the bytes 0F A0
// become "0fa0". A count of zero gives an empty string.
std::string HexBytes(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        s[2 * i] = kDigits[bytes[i] >> 4];
        s[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return s;
}

namespace {

using Json = nlohmann::ordered_json;

int PngInfo(const std::string& file, const InfoOptions& options) {
    std::unique_ptr<PngPixels> png = ReadPng(file.c_str());
    if (!png)
        return FileError(file, "refused: not a PNG the editor reads (damaged, or 16-bit or 2-bit samples, "
                               "or too large)");
    const size_t bytes = png->pixels.size();
    if (options.json) {
        Json j;
        j["kind"] = "png";
        j["width"] = png->width;
        j["height"] = png->height;
        // The hex text is twice as long as the pixel data, so it is built only on request. At four
        // bytes per RGBA pixel, a 2 x 1 image gives 16 digits.
        if (options.cells) j["pixels"] = HexBytes(png->pixels.data(), bytes);
        PrintJson(j);
    } else {
        printf("%s: png, %d x %d pixels\n", file.c_str(), png->width, png->height);
        if (options.cells) printf("pixels: %s\n", HexBytes(png->pixels.data(), bytes).c_str());
    }
    return kExitOk;
}

}  // namespace

// The null last field stands where the map entry has its convert function: PNG files can be
// printed but not converted.
const Kind kPngKind = {"png", "PNG images (.png), as the importers read them (info only)", FileKind::Png, PngInfo,
                       nullptr};

}  // namespace cli
