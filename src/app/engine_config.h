#pragma once
// The engine's "user.cfg", read once at start-up. Only "libdir" matters to
// the editor (it enters the file-name alias table); the rest is read,
// checked and dropped with the record.

class EngineConfig {
public:
    int width = 320;
    int height = 240;
    int bitDepth = 16;
    bool fullScreen = true;
    bool sound = true;
    char graphDriver[255] = "SYS\\GFX_DD7.DLL";
    char soundDriver[255] = "SYS\\SFX_MIKMOD.DLL";
    int frameSkip = 10;

    // False when the file cannot be opened (the record keeps its values).
    bool Read(const char* fileName);
};
