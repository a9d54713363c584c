// Writes the page's icons, painted by the game's own icon code, into the folder given: the ones the
// manifest names (192 and 512 pixels, each also as a maskable full square), the home-screen icon of
// phones that read no manifest (180) and the tab's favicon (48). Run by the web build under node.

#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

#include "platform/ui/icon_raster.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Wanted {
        const char* name;
        int size;
        bool maskable;
    };
    for (Wanted w : {Wanted{"icon-192.png", 192, false}, Wanted{"icon-512.png", 512, false},
                     Wanted{"icon-maskable-192.png", 192, true}, Wanted{"icon-maskable-512.png", 512, true},
                     Wanted{"icon-180.png", 180, true}, Wanted{"icon-48.png", 48, false}}) {
        const br::IconPixels icon = br::appIcon(w.size, w.maskable);
        const std::string path = dir + "/" + w.name;
        if (!stbi_write_png(path.c_str(), icon.size, icon.size, 4, icon.rgba.data(), icon.size * 4)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
