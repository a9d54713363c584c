#pragma once
// The sound of a world's environment when nothing drives by: birds over a breeze in the countryside,
// insects and birds in the jungle, wind over the desert and the snow, a light breeze at the race track.
// Made in code (about 12 s, looping seamlessly), the same on every machine.

#include "platform/audio/audio_clip.h"
#include "platform/world/world_desc.h"

namespace br {

/// The looping ambience of `kind`, made once per runtime and shared.
AudioClipPtr ambienceClip(EnvironmentKind kind);

/// How loud the ambience plays: quiet, under the music and the engines.
inline constexpr float kAmbienceVolume = 0.22f;

}  // namespace br
