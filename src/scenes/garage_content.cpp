/*
 * Reads the garage's JSON into a GarageContent, checking list sizes and number ranges on the way,
 * and keeps the result in a slot of the current Runtime. Loading runs from loadGarageContent
 * through readContent to parseGarage, and a bad value throws ContentError before the slot is
 * touched. Readers call garageContent, which triggers the general content load first and falls
 * back to defaultGarage if the slot is still unfilled.
 */
#include "scenes/garage_content.h"

#include "platform/core/runtime.h"
#include "scenes/game_content.h"

namespace br {
namespace {

// Takes exactly three numbers. Alpha is not read from the file but fixed at 1, so a list of four
// is refused just like a list of two.
Color colorAt(const ContentNode& n) {
    if (!n.isArray() || n.size() != 3)
        throw ContentError(n.file() + ": " + n.path() + ": expected a colour [r, g, b] of numbers 0 to 1");
    auto ch = [&](size_t i) {
        ContentNode c = n.at(i);
        double v = c.getNumber();
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // too. The error names the channel's own path.
        if (!(v >= 0.0 && v <= 1.0))
            throw ContentError(n.file() + ": " + c.path() + ": expected a number from 0 to 1, found " +
                               std::to_string(v));
        return static_cast<float>(v);
    };
    return {ch(0), ch(1), ch(2), 1.0f};
}

// Both bounds are inclusive. Passing the same number twice demands an exact length, and the
// message then gives one number instead of "4 to 4".
ContentNode listOf(const ContentNode& root, std::string_view key, size_t lo, size_t hi) {
    ContentNode list = root.at(key);
    if (!list.isArray() || list.size() < lo || list.size() > hi)
        throw ContentError(
            root.file() + ": " + list.path() + ": expected a list of " +
            (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) + " entries");
    return list;
}

// `names` must follow the order of the Kind enumerators from `first` on, because the kind is
// computed from the position of the match. For decals, "flames" is choice 2 and Stripes is 3,
// giving 5, which is Flames.
std::vector<GarageStyle> styles(const ContentNode& root, std::string_view key, size_t count,
                                std::initializer_list<std::string_view> names, GarageStyle::Kind first) {
    std::vector<GarageStyle> out;
    ContentNode list = listOf(root, key, count, count);
    for (size_t i = 0; i < list.size(); ++i) {
        ContentNode s = list.at(i);
        GarageStyle g;
        g.name = s.getString("name");
        g.kind = static_cast<GarageStyle::Kind>(static_cast<size_t>(first) + s.getChoice("style", names));
        g.color = colorAt(s.at("color"));
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace

GarageContent parseGarage(const ContentNode& root) {
    GarageContent c;
    ContentNode palette = listOf(root, "palette", GarageContent::kMinPaints, GarageContent::kMaxPaints);
    for (size_t i = 0; i < palette.size(); ++i) c.palette.push_back(colorAt(palette.at(i)));
    ContentNode tyres = listOf(root, "tyres", GarageContent::kTyres, GarageContent::kTyres);
    for (size_t i = 0; i < tyres.size(); ++i) {
        ContentNode t = tyres.at(i);
        TyreLook look;
        look.name = t.getString("name");
        look.width = static_cast<float>(t.getNumberIn("width", 0.2, 1.5));
        look.rimRadius = static_cast<float>(t.getNumberIn("rimRadius", 0.2, 0.9));
        look.rimColor = colorAt(t.at("rimColor"));
        look.treadBlocks = t.getIntIn("treadBlocks", 0, 32);
        look.treadDepth = static_cast<float>(t.getNumberIn("treadDepth", 0.0, 0.3));
        c.tyres.push_back(std::move(look));
    }
    c.spoilers =
        styles(root, "spoilers", GarageContent::kSpoilers, {"lip", "wing", "roof"}, GarageStyle::Kind::Lip);
    c.decals = styles(root, "decals", GarageContent::kDecals, {"stripes", "number", "flames"},
                      GarageStyle::Kind::Stripes);
    c.spinSeconds = static_cast<float>(root.getNumberIn("spinSeconds", 0.5, 20.0));
    ContentNode prizes = listOf(root, "prizes", GarageContent::kMinPrizes, GarageContent::kMaxPrizes);
    double total = 0.0;
    for (size_t i = 0; i < prizes.size(); ++i) {
        ContentNode p = prizes.at(i);
        PrizePiece piece;
        piece.Label = p.getString("label");
        piece.Amount = p.getIntIn("amount", 0, 1'000'000);
        piece.Chance = static_cast<float>(p.getNumberIn("chance", 0.0, 100.0));
        piece.Icon = p.getString("icon");
        piece.color = colorAt(p.at("color"));
        piece.Index = static_cast<int32_t>(i);
        total += piece.Chance;
        c.prizes.push_back(std::move(piece));
    }
    // No chance can be below 0 here, so the sum is 0 exactly when every piece has chance 0. The
    // chances need not add up to 100.
    if (total <= 0.0)
        throw ContentError(root.file() + ": " + prizes.path() +
                           ": expected at least one prize with a chance above 0");
    return c;
}

// These values do not pass through parseGarage, so they have to keep to its list sizes by hand.
// spinSeconds keeps its initial 4.
GarageContent defaultGarage() {
    GarageContent c;
    c.palette = {{0.80f, 0.25f, 0.10f, 1.0f},
                 {0.12f, 0.36f, 0.80f, 1.0f},
                 {0.16f, 0.58f, 0.26f, 1.0f},
                 {0.95f, 0.76f, 0.12f, 1.0f},
                 {0.92f, 0.92f, 0.94f, 1.0f}};
    c.tyres = {{"Road", 0.55f, 0.62f, {0.78f, 0.79f, 0.82f, 1.0f}, 0, 0.0f},
               {"Sport", 0.75f, 0.72f, {0.95f, 0.78f, 0.15f, 1.0f}, 10, 0.04f},
               {"Mud", 0.85f, 0.52f, {0.15f, 0.15f, 0.17f, 1.0f}, 14, 0.12f},
               {"Balloon", 1.05f, 0.45f, {0.85f, 0.2f, 0.15f, 1.0f}, 18, 0.09f}};
    const Color dark{0.12f, 0.12f, 0.13f, 1.0f}, white{0.96f, 0.96f, 0.96f, 1.0f};
    c.spoilers = {{"Lip", GarageStyle::Kind::Lip, dark},
                  {"Wing", GarageStyle::Kind::Wing, dark},
                  {"Roof bar", GarageStyle::Kind::Roof, white}};
    c.decals = {{"Stripes", GarageStyle::Kind::Stripes, white},
                {"Number", GarageStyle::Kind::Number, white},
                {"Flames", GarageStyle::Kind::Flames, {1.0f, 0.55f, 0.08f, 1.0f}}};
    // The six chances add up to 100 (30 + 22 + 30 + 8 + 7 + 3). Colours wrap round the five
    // paints, so piece 5 takes paint 0 again.
    for (int i = 0; i < 6; ++i) {
        const int32_t amounts[] = {50, 100, 20, 250, 75, 500};
        const float chances[] = {30, 22, 30, 8, 7, 3};
        c.prizes.push_back({"coin", std::to_string(amounts[i]), amounts[i], chances[i], i,
                            c.palette[static_cast<size_t>(i) % 5]});
    }
    return c;
}

namespace {
struct GarageSlot {
    bool loaded = false;
    GarageContent content;
};
}  // namespace

void loadGarageContent(const std::string& dir) {
    const std::string file = dir + "/garage.json";
    // Parsed into a local first: if this throws, the slot still has its earlier content and flag.
    GarageContent next = readContent(file, parseGarage);
    GarageSlot& slot = Runtime::current().local<GarageSlot>();
    slot.content = std::move(next);
    slot.loaded = true;
}

const GarageContent& garageContent() {
    // Loading every content file at once keeps one fallback path for all of them.
    gameContent();
    GarageSlot& slot = Runtime::current().local<GarageSlot>();
    if (!slot.loaded) {
        // Marking the defaults as loaded means they are built once and later calls return the same
        // object. A later successful load replaces the lists in place, so references to their
        // entries must not be kept across it.
        slot.content = defaultGarage();
        slot.loaded = true;
    }
    return slot.content;
}

}  // namespace br
