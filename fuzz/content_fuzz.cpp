// Fuzzes the content loader: any bytes read as a content file of one kind must give its record or a
// ContentError naming the file, never a crash, a hang, undefined behaviour or another exception (which
// would end the game at start-up). One target per kind (BACKROAD_CONTENT_KIND), each with its corpus.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/store/memory_pref_store.h"
#include "platform/world/terrain_builder.h"
#include "scenes/ads_content.h"
#include "scenes/content.h"
#include "scenes/game_content.h"
#include "scenes/mission_content.h"
#include "scenes/vehicle_content.h"
#include "scenes/world_content.h"

#ifndef BACKROAD_CONTENT_KIND
#error "build with BACKROAD_CONTENT_KIND naming the kind of file"
#endif

namespace {

struct Kind {
    const char* name;
    void (*read)(std::string_view text);
};

// To fuzz a new kind of content file: add its parser here and its name to fuzz/CMakeLists.txt, and put
// a shipped file or two in fuzz/corpus/content_<kind>/.
const Kind kKinds[] = {
    {"levels",
     [](std::string_view t) { br::readContentText(t, "content/levels.json", br::parseLevelPanels); }},
    {"links",
     [](std::string_view t) {
         br::readContentText(t, "content/links.json", [](const br::ContentNode& r) {
             return br::parseLinks(r, "content/links.json");
         });
     }},
    {"vehicles",
     [](std::string_view t) {
         br::readContentText(t, "content/vehicles.json", [](const br::ContentNode& r) {
             return br::parseVehicles(r, "content/vehicles.json");
         });
     }},
    {"ads",
     [](std::string_view t) {
         br::readContentText(t, "content/ads.json",
                             [](const br::ContentNode& r) { return br::parseAds(r, "content/ads.json"); });
     }},
    {"missions",
     [](std::string_view t) {
         br::readContentText(t, "content/missions.json", [](const br::ContentNode& r) {
             return br::parseMissions(r, "content/missions.json");
         });
     }},
    {"worlds",
     [](std::string_view t) {
         br::WorldDesc w = br::readContentText(t, "content/worlds/fuzz.json", [](const br::ContentNode& r) {
             return br::parseWorld(r, "fuzz");
         });
         // Every world that parses is built too, its ground at a small resolution so that each input stays
         // quick: a world the parser lets through but the builder cannot make (or takes for ever on) is a
         // finding.
         w.terrain.resolution = std::min(w.terrain.resolution, 33);
         br::buildTerrain(w);
     }},
};

const Kind* g_kind = nullptr;
br::Runtime* g_runtime = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    br::Log::setStderr(false);
    for (const Kind& k : kKinds)
        if (std::strcmp(k.name, BACKROAD_CONTENT_KIND) == 0) g_kind = &k;
    if (!g_kind) {
        std::fprintf(stderr, "content_fuzz: no parser for the kind '%s'\n", BACKROAD_CONTENT_KIND);
        std::abort();
    }
    // Parsers may look things up in the runtime (the world fixture's services); one serves every input.
    br::RuntimeOptions options;
    options.store = std::make_unique<br::MemoryPrefStore>();
    g_runtime = new br::Runtime(std::move(options));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        g_kind->read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const br::ContentError&) {
        // The expected way to refuse a file; anything else escapes and is a finding.
    }
    return 0;
}
