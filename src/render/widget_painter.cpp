/*
 * Turns the items of a WidgetLayer into ImGui draw commands, one item after another, so later
 * items cover earlier ones. paint() flips each rect to ImGui's downward y, picks a tint from the
 * button state, and hands the item to the wheel, picture, icon, shape or text branch. Text goes
 * through fontFor() and wrapLines(), which textExtent() shares so that measured and painted sizes
 * agree. Pictures go through textureFor(), which fills a cache of GL textures keyed by picture id;
 * evictUnused() trims that cache at the end of each paint(). The constructor must run before the
 * font atlas is built.
 */
#include "render/widget_painter.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/ui/icons.h"
#include "platform/ui/theme.h"
#include "render/gl.h"
#include "render/widget_layer.h"

namespace br {
namespace {

// The font is rasterised at a few sizes and each text drawn from the smallest one at least as large,
// scaled down: small labels stay sharp and big titles do not blur.
constexpr float kAtlasFontPixels[] = {24.0f, 48.0f, 96.0f};

// Clamps before scaling, so a channel outside 0..1 cannot spill into its neighbours in the packed
// value. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
ImU32 toImColor(Color c) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color scaled(Color c, float rgb, float alpha) { return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha}; }

// The tints a button gives its graphics, as players know them: dimmer when pressed, faded when disabled.
Color tinted(const WidgetItem& it, const WidgetLayer& layer, const glm::vec2* hover) {
    // The order of the tests decides which state wins: disabled beats pressed, and pressed beats
    // hover. An item without a button keeps its colour, and a null `hover` skips the hover test.
    const Button* b = it.button.get();
    if (!b) return it.color;
    if (!b->interactable || !b->enabled()) return scaled(it.color, 0.78f, 0.5f);
    if (layer.isPressed(b)) return scaled(it.color, 0.78f, 1.0f);
    // Asking the layer, not testing this item's own rect, means only the button that buttonAt()
    // reports gets the tint, even where buttons overlap.
    if (hover && layer.buttonAt(*hover) == b) return scaled(it.color, 0.92f, 1.0f);
    return it.color;
}

// Splits at newlines, then wraps each paragraph at word boundaries to `width` pixels.
std::vector<std::string_view> wrapLines(const ImFont* font, float size, std::string_view text, float width) {
    // These views point into `text`, so the string behind it must outlive the result.
    std::vector<std::string_view> lines;
    float scale = size / font->FontSize;
    size_t start = 0;
    // `<=` lets a start equal to the size run once more: "a\n" gives "a" and an empty line, and an
    // empty text gives one empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        const char* s = para.data();
        const char* end = para.data() + para.size();
        if (s == end) lines.push_back({});
        while (s < end) {
            const char* e = font->CalcWordWrapPositionA(scale, s, end, std::max(width, 1.0f));
            // A word wider than the rect stays whole and overflows it, as a label would.
            if (e < end && e > s && *e != ' ' && e[-1] != ' ' &&
                std::string_view(s, static_cast<size_t>(e - s)).find(' ') == std::string_view::npos)
                e = std::find(e, end, ' ');
            // Takes at least one whole UTF-8 character when nothing fits, since a line of no
            // length would leave `s` in place and loop forever.
            if (e <= s) {
                unsigned c = 0;
                e = s + std::max(ImTextCharFromUtf8(&c, s, end), 1);
            }
            lines.emplace_back(s, static_cast<size_t>(e - s));
            // The spaces at a wrap are dropped, otherwise the next line would start indented and
            // be measured too wide. Spaces that open a paragraph stay.
            s = e;
            while (s < end && *s == ' ') ++s;
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The prize wheel: a slice per piece, clockwise from the top and turned by the wheel's angle, each with its
// label along the radius, a hub and the pointer at the top.
void paintWheel(ImDrawList* dl, const ImFont* font, const SpinWheel& wheel, ImVec2 centre, float radius) {
    const size_t n = wheel.prizes.size();
    if (n == 0 || radius <= 1.0f) return;
    const float slice = glm::radians(wheel.sliceDegrees());
    const float turn = glm::radians(wheel.angle());
    // Screen y grows downwards: an angle a clockwise from the top is (sin a, -cos a).
    auto at = [&](float a, float r) {
        return ImVec2(centre.x + std::sin(a) * r, centre.y - std::cos(a) * r);
    };
    dl->AddCircleFilled(centre, radius + radius * 0.05f, IM_COL32(30, 30, 34, 255), 96);
    for (size_t i = 0; i < n; ++i) {
        // Slice i is centred on its angle, not started there: with the wheel at angle 0, prize 0
        // lies evenly under the pointer and reaches half a slice to either side.
        const float mid = turn + static_cast<float>(i) * slice;
        const float a0 = mid - slice * 0.5f, a1 = mid + slice * 0.5f;
        // Fewer slices are wider and need more segments for a smooth rim: 8 prizes give 6 steps
        // each, while 13 or more fall to the minimum of 4.
        const int steps = std::max(4, static_cast<int>(48 / n));
        dl->PathLineTo(centre);
        for (int k = 0; k <= steps; ++k)
            dl->PathLineTo(at(a0 + (a1 - a0) * static_cast<float>(k) / steps, radius));
        dl->PathFillConvex(toImColor(wheel.prizes[i].color));
        dl->AddLine(centre, at(a0, radius), IM_COL32(255, 255, 255, 200), std::max(1.0f, radius * 0.012f));
        const std::string& label = wheel.prizes[i].Label;
        const float size = radius * 0.16f;
        // The label stays horizontal whatever the turn; half its measured size is taken off so
        // that its middle sits at 0.66 of the radius.
        ImVec2 sz = font->CalcTextSizeA(size, FLT_MAX, 0.0f, label.c_str());
        ImVec2 p = at(mid, radius * 0.66f);
        dl->AddText(font, size, ImVec2(p.x - sz.x * 0.5f, p.y - sz.y * 0.5f), IM_COL32(255, 255, 255, 255),
                    label.c_str());
    }
    // Drawn after the slices, so the hub covers the point where they and their dividing lines
    // meet.
    dl->AddCircleFilled(centre, radius * 0.16f, IM_COL32(245, 245, 245, 255), 48);
    dl->AddCircleFilled(centre, radius * 0.1f, IM_COL32(250, 184, 40, 255), 48);
    // The pointer does not use `turn`, so it stays still while the wheel spins. For a radius of
    // 100, w is 9: the base lies 110.8 above the centre and the tip 91, which is 9 pixels inside
    // the rim.
    const float w = radius * 0.09f;
    dl->AddTriangleFilled(ImVec2(centre.x - w, centre.y - radius - w * 1.2f),
                          ImVec2(centre.x + w, centre.y - radius - w * 1.2f),
                          ImVec2(centre.x, centre.y - radius + w), IM_COL32(250, 250, 250, 255));
}

// An ellipse filling the rect, as a closed path (this ImGui has no ellipse of its own).
void ellipsePath(ImDrawList* dl, ImVec2 tl, ImVec2 br) {
    // Only adds points to the draw list's current path. The caller must finish with PathFillConvex
    // or PathStroke, which also clear the path; otherwise the points would run into the next
    // shape.
    const ImVec2 c((tl.x + br.x) * 0.5f, (tl.y + br.y) * 0.5f);
    const float rx = (br.x - tl.x) * 0.5f, ry = (br.y - tl.y) * 0.5f;
    // The point count follows the larger radius: 100 pixels give 60 points, 40 or less give 24,
    // and 160 or more give 96.
    const int n = std::clamp(static_cast<int>(std::max(rx, ry) * 0.6f), 24, 96);
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        dl->PathLineTo(ImVec2(c.x + std::cos(a) * rx, c.y + std::sin(a) * ry));
    }
}

// Compares the turn at each corner through the sign of the cross product; two opposite turns mean
// a dent.
bool convex(const std::vector<ImVec2>& p) {
    int sign = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const ImVec2 &a = p[i], &b = p[(i + 1) % p.size()], &c = p[(i + 2) % p.size()];
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A nearly straight corner has no reliable sign, so extra points along an edge do not
        // count against the outline.
        if (std::abs(cross) < 1e-6f) continue;
        int s = cross > 0.0f ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

// Paints an icon in the largest square that fits the rect, each shape tinted by `tint`.
void paintIcon(ImDrawList* dl, const IconDrawing& icon, ImVec2 tl, ImVec2 br, Color tint) {
    // Icon coordinates run from -1 to 1 with y up, so half the shorter side is the scale. In a 100
    // x 60 rect, half is 30 and the point (0, 1) lands 30 pixels above the centre.
    const float half = std::min(br.x - tl.x, br.y - tl.y) * 0.5f;
    if (half <= 0.5f) return;
    const ImVec2 c((tl.x + br.x) * 0.5f, (tl.y + br.y) * 0.5f);
    auto to = [&](glm::vec2 p) { return ImVec2(c.x + p.x * half, c.y - p.y * half); };
    for (const IconShape& s : icon.shapes) {
        // The first point is read below for every kind, as the centre of discs, rings and arcs.
        if (s.points.empty()) continue;
        const ImU32 col = toImColor(times(s.color, tint));
        const ImVec2 p0 = to(s.points[0]);
        switch (s.kind) {
            case IconShape::Kind::Disc:
                dl->AddCircleFilled(p0, s.radius * half, col, 48);
                break;
            case IconShape::Kind::Ring:
                dl->AddCircle(p0, s.radius * half, col, 48, s.width * half);
                break;
            case IconShape::Kind::Arc:
                // Screen y grows downwards, so angles turn the other way.
                dl->PathArcTo(p0, s.radius * half, -s.to, -s.from, 32);
                dl->PathStroke(col, 0, s.width * half);
                break;
            case IconShape::Kind::Stroke: {
                std::vector<ImVec2> pts;
                for (glm::vec2 p : s.points) pts.push_back(to(p));
                dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), col,
                                s.closed ? ImDrawFlags_Closed : 0, s.width * half);
                // Round the joints and ends so thick strokes do not look cut.
                for (const ImVec2& p : pts) dl->AddCircleFilled(p, s.width * half * 0.5f, col, 16);
                break;
            }
            case IconShape::Kind::Fill: {
                std::vector<ImVec2> pts;
                for (glm::vec2 p : s.points) pts.push_back(to(p));
                // Anti-aliased fills want clockwise points on the screen.
                float area = 0.0f;
                // The shoelace sum is twice the signed area. With y growing downwards a positive
                // sum means clockwise: (0,0), (1,0), (1,1), (0,1) gives 2.
                for (size_t i = 0; i < pts.size(); ++i) {
                    const ImVec2 &a = pts[i], &b = pts[(i + 1) % pts.size()];
                    area += a.x * b.y - b.x * a.y;
                }
                if (area < 0.0f) std::reverse(pts.begin(), pts.end());
                if (convex(pts)) {
                    dl->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), col);
                    break;
                }
                // A star-shaped outline: a fan from its centroid.
                ImVec2 m(0, 0);
                // The mean of the corners. The fan fills the outline exactly only if every edge
                // can be seen from this point.
                for (const ImVec2& p : pts) m = ImVec2(m.x + p.x, m.y + p.y);
                m = ImVec2(m.x / static_cast<float>(pts.size()), m.y / static_cast<float>(pts.size()));
                for (size_t i = 0; i < pts.size(); ++i)
                    dl->AddTriangleFilled(m, pts[i], pts[(i + 1) % pts.size()], col);
                break;
            }
        }
    }
}

}  // namespace

WidgetPainter::WidgetPainter() {
    ImGuiIO& io = ImGui::GetIO();
    const std::vector<std::string>& files = theme().fontFiles;
    for (const std::string& path : files) {
        // With an error_code, a path that cannot be examined counts as absent instead of throwing.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        // Sizes are added in ascending order, which fontFor() relies on.
        for (float px : kAtlasFontPixels) {
            ImFontConfig cfg;
            cfg.OversampleH = px < 64.0f ? 2 : 1;
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.c_str(), px, &cfg)) fonts_.push_back(f);
        }
        // The first file that yields a font wins; one that exists but fails to load lets the next
        // be tried.
        if (!fonts_.empty()) break;
    }
    if (fonts_.empty()) {
        Log::warning("render: none of the theme's fonts is installed (" +
                     (files.empty() ? std::string("none listed") : files.front()) +
                     ", from fonts-dejavu-core); texts use the built-in bitmap font");
        // Keeps fonts_ from being empty, so fontFor() can use back() without a check.
        fonts_.push_back(io.Fonts->AddFontDefault());
    }
}

WidgetPainter::~WidgetPainter() {
    for (auto& [id, up] : uploads_) glDeleteTextures(1, &up.name);
}

unsigned WidgetPainter::textureFor(const std::shared_ptr<const Texture>& texture) const {
    // Refuses a picture whose pixel buffer is shorter than its size claims, because GL would read
    // past its end. The 0 tells paint() to fall back to the icon or plain shape.
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        return 0;
    auto it = uploads_.find(texture->id);
    if (it != uploads_.end()) {
        if (it->second.revision != texture->revision) {
            // Repainted in place (a map that follows the player): the same size, new pixels.
            glBindTexture(GL_TEXTURE_2D, it->second.name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_RGBA,
                            GL_UNSIGNED_BYTE, texture->rgba.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            // Recorded so that the next paint() uploads again only after another change.
            it->second.revision = texture->revision;
        }
        return it->second.name;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter expects mipmaps, and there are none here; without this line
    // the texture would be incomplete and not show its pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Stops linear filtering from blending in pixels of the opposite edge along the border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The cache keeps only a weak reference, so it does not hold the picture alive and
    // evictUnused() can tell when its last owner is gone.
    uploads_[texture->id] = {name, texture, texture->revision};
    return name;
}

void WidgetPainter::evictUnused() const {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.name);
            // erase() returns the next entry, so the iterator advances only in the other branch.
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

glm::vec2 WidgetPainter::textExtent(const WidgetItem& it) const {
    // Empty text takes no room, although wrapLines() would return one empty line for it.
    if (it.fontSize <= 0.0f || it.text.empty()) return glm::vec2(0.0f);
    const ImFont* font = fontFor(it.fontSize);
    const auto lines = wrapLines(font, it.fontSize, it.text, it.rect.extent().x);
    float widest = 0.0f;
    for (std::string_view line : lines)
        widest = std::max(
            widest,
            font->CalcTextSizeA(it.fontSize, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x);
    return {widest, it.fontSize * static_cast<float>(lines.size())};
}

const ImFont* WidgetPainter::fontFor(float pixels) const {
    // The first match is the smallest sufficient size: with all three loaded, 30 pixels picks 48,
    // and 120 falls through to 96 and is scaled up.
    for (const ImFont* f : fonts_)
        if (f->FontSize >= pixels) return f;
    return fonts_.back();
}

void WidgetPainter::paint(const WidgetLayer& layer, glm::vec2 screen, const glm::vec2* hover) const {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const float h = screen.y;
    for (const WidgetItem& it : layer.items()) {
        // Widget rects have y up from the bottom, ImGui has y down from the top, so the rect's
        // max.y becomes the top edge. On a screen 1080 high, y from 100 to 150 becomes 930 to 980.
        ImVec2 tl(it.rect.min.x, h - it.rect.max.y), br(it.rect.max.x, h - it.rect.min.y);
        Color c = tinted(it, layer, hover);
        if (it.kind == WidgetItem::Kind::Wheel) {
            // A radius of 0.45 of the shorter side leaves room for the pointer: in a 200 pixel
            // square the radius is 90 and the pointer's base lies 99.7 above the centre, just
            // inside the rect.
            if (const SpinWheel* w = it.wheel.get())
                paintWheel(dl, fontFor(std::min(br.x - tl.x, br.y - tl.y) * 0.1f), *w,
                           ImVec2((tl.x + br.x) * 0.5f, (tl.y + br.y) * 0.5f),
                           std::min(br.x - tl.x, br.y - tl.y) * 0.45f);
            continue;
        }
        if (it.kind != WidgetItem::Kind::Text) {
            // Comes before textureFor(), so an invisible picture is not uploaded.
            if (c.a <= 0.0f || br.x <= tl.x || br.y <= tl.y) continue;
            if (it.kind == WidgetItem::Kind::RawImage && it.texture) {
                if (unsigned tex = textureFor(it.texture)) {
                    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), tl, br,
                                 ImVec2(0, 0), ImVec2(1, 1), toImColor(c));
                    continue;
                }
            }
            if (it.icon) {
                paintIcon(dl, *it.icon, tl, br, c);
                continue;
            }
            // Half the shorter side gives fully round ends and is also the cap for a set corner:
            // in a 200 x 40 rect, a corner of 30 becomes 20.
            const float rounding = it.rounded
                                       ? std::min(br.x - tl.x, br.y - tl.y) * 0.5f
                                       : std::min(it.corner, std::min(br.x - tl.x, br.y - tl.y) * 0.5f);
            if (it.round) {
                ellipsePath(dl, tl, br);
                dl->PathFillConvex(toImColor(c));
            } else {
                dl->AddRectFilled(tl, br, toImColor(c), rounding);
            }
            if (it.outline > 0.0f && it.outlineColor.a > 0.0f) {
                // A stroke is centred on its path, so the path moves in by half the width to keep
                // the line inside the rect: a width of 4 moves it by 2. The corner radius shrinks
                // by the same amount to stay parallel to the edge.
                const float w = it.outline, in = w * 0.5f;
                const ImU32 oc = toImColor(it.outlineColor);
                if (it.round) {
                    ellipsePath(dl, ImVec2(tl.x + in, tl.y + in), ImVec2(br.x - in, br.y - in));
                    dl->PathStroke(oc, ImDrawFlags_Closed, w);
                } else {
                    dl->AddRect(ImVec2(tl.x + in, tl.y + in), ImVec2(br.x - in, br.y - in), oc,
                                std::max(rounding - in, 0.0f), 0, w);
                }
            }
            continue;
        }
        if (c.a <= 0.0f || it.fontSize <= 0.0f) continue;
        const ImFont* font = fontFor(it.fontSize);
        auto lines = wrapLines(font, it.fontSize, it.text, br.x - tl.x);
        float lineH = it.fontSize;
        // Centres the whole block: two lines of 20 in a rect from 0 to 100 start at 30 and 50. A
        // block taller than the rect overflows equally above and below.
        float y = (tl.y + br.y) * 0.5f - lineH * static_cast<float>(lines.size()) * 0.5f;
        for (std::string_view line : lines) {
            // An empty line draws nothing but still takes its height, which keeps blank lines in
            // the text.
            if (line.empty()) {
                y += lineH;
                continue;
            }
            ImVec2 sz =
                font->CalcTextSizeA(it.fontSize, FLT_MAX, 0.0f, line.data(), line.data() + line.size());
            float x = it.alignment == 0   ? tl.x
                      : it.alignment == 2 ? br.x - sz.x
                                          : (tl.x + br.x - sz.x) * 0.5f;
            // A soft drop shadow keeps light words readable on pictures and bright panels; under dark words
            // on a light panel it would only blur them.
            const float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
            if (it.fontSize >= 18.0f && luma > 0.5f) {
                const float d = std::max(1.0f, it.fontSize * 0.06f);
                // Drawn before the words so that they cover it, and its alpha follows theirs so
                // both fade together. The end pointer is needed because a line is a slice of the
                // text with no terminator of its own.
                dl->AddText(font, it.fontSize, ImVec2(x, y + d), toImColor({0.0f, 0.0f, 0.0f, c.a * 0.45f}),
                            line.data(), line.data() + line.size());
            }
            dl->AddText(font, it.fontSize, ImVec2(x, y), toImColor(c), line.data(),
                        line.data() + line.size());
            y += lineH;
        }
    }
    // Draw commands hold only a texture name and are executed after paint() returns. The items
    // just painted still own their pictures here, so their textures survive this pass.
    evictUnused();
}

}  // namespace br
