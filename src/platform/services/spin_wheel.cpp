#include "platform/services/spin_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"

namespace br {
namespace {

float weight(const PrizePiece& p) { return std::isfinite(p.Chance) && p.Chance > 0.0f ? p.Chance : 0.0f; }

// Fast at first, settling gently: the cubic ease-out.
float easeOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); }

}  // namespace

int32_t SpinWheel::pick(const std::vector<PrizePiece>& pieces, double u) {
    double total = 0.0;
    for (const PrizePiece& p : pieces) total += weight(p);
    if (total <= 0.0) return -1;
    double at = std::clamp(u, 0.0, 1.0) * total;
    int32_t last = -1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (weight(pieces[i]) <= 0.0f) continue;
        last = static_cast<int32_t>(i);
        at -= weight(pieces[i]);
        if (at < 0.0) return last;
    }
    return last;  // u of 1 (or rounding) lands on the last piece that can come up
}

void SpinWheel::awake() {
    for (size_t i = 0; i < prizes.size(); ++i) prizes[i].Index = static_cast<int32_t>(i);
}

float SpinWheel::sliceDegrees() const {
    return prizes.empty() ? 360.0f : 360.0f / static_cast<float>(prizes.size());
}

int32_t SpinWheel::pieceAtPointer() const {
    if (prizes.empty()) return -1;
    // Piece i is centred under the pointer at angle -i * slice (the wheel turns clockwise).
    float a = std::fmod(-angle_ + sliceDegrees() * 0.5f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return std::min(static_cast<int32_t>(a / sliceDegrees()), static_cast<int32_t>(prizes.size()) - 1);
}

bool SpinWheel::Spin() {
    if (spinning_) return false;
    for (size_t i = 0; i < prizes.size(); ++i) prizes[i].Index = static_cast<int32_t>(i);
    chosen_ = pick(prizes, std::uniform_real_distribution<double>(0.0, 1.0)(random_));
    if (chosen_ < 0) return false;
    // Rest somewhere inside the chosen slice, not always on its centre line.
    const float slice = sliceDegrees();
    const float jitter = std::uniform_real_distribution<float>(-0.35f, 0.35f)(random_) * slice;
    float rest = -static_cast<float>(chosen_) * slice + jitter;
    from_ = std::fmod(angle_, 360.0f);
    float forward = std::fmod(rest - from_, 360.0f);
    if (forward <= 0.0f) forward += 360.0f;
    to_ = from_ + forward + 360.0f * static_cast<float>(std::max(turns, 0));
    angle_ = from_;
    elapsed_ = 0.0f;
    spinning_ = true;
    return true;
}

void SpinWheel::update() {
    if (!spinning_) return;
    const int32_t before = pieceAtPointer();
    elapsed_ += Time::deltaTime();
    const float duration = std::max(spinDuration, 1e-3f);
    const float t = std::clamp(elapsed_ / duration, 0.0f, 1.0f);
    angle_ = from_ + (to_ - from_) * easeOut(t);
    if (pieceAtPointer() != before && tickClip)
        if (AudioSource* src = tickSource.get()) src->playOneShot(tickClip);
    if (t < 1.0f) return;
    spinning_ = false;
    angle_ = std::fmod(to_, 360.0f);
    // Copy first: the handler may replace itself or change the pieces.
    SpinEndHandler handler = onEnd_;
    if (handler && chosen_ >= 0 && static_cast<size_t>(chosen_) < prizes.size()) {
        PrizePiece piece = prizes[static_cast<size_t>(chosen_)];
        handler(piece);
    }
}

}  // namespace br
