/*
 * Passes each player setting through one shared read and one shared write, which apply the same
 * default and range in both directions.
 */
#include "platform/ui/touch_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"

namespace br {
namespace {

// Clamps on reading too, so a stored value outside the range still comes back within it. NaN and
// infinity give the default, as does having no runtime.
float read(const char* key, float def, float lo, float hi) {
    Runtime* rt = Runtime::currentOrNull();
    const float v = rt ? rt->prefs().getFloat(key, def) : def;
    return std::isfinite(v) ? std::clamp(v, lo, hi) : def;
}

// Without a runtime the value is dropped. A size of 2 is stored as 1.3, but an infinite one as the
// default.
void write(const char* key, float v, float def, float lo, float hi) {
    if (Runtime* rt = Runtime::currentOrNull())
        rt->prefs().setFloat(key, std::isfinite(v) ? std::clamp(v, lo, hi) : def);
}

}  // namespace

namespace touch {

float size() { return read(kSizeKey, kSizeDefault, kSizeMin, kSizeMax); }
float opacity() { return read(kOpacityKey, kOpacityDefault, kOpacityMin, kOpacityMax); }
void setSize(float factor) { write(kSizeKey, factor, kSizeDefault, kSizeMin, kSizeMax); }
void setOpacity(float alpha) { write(kOpacityKey, alpha, kOpacityDefault, kOpacityMin, kOpacityMax); }

}  // namespace touch

namespace display {

float renderScaleFloor() {
    return read(kRenderScaleFloorKey, kRenderScaleFloorDefault, kRenderScaleFloorMin, kRenderScaleFloorMax);
}
void setRenderScaleFloor(float floor) {
    write(kRenderScaleFloorKey, floor, kRenderScaleFloorDefault, kRenderScaleFloorMin, kRenderScaleFloorMax);
}

}  // namespace display

}  // namespace br
