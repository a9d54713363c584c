#pragma once
// Internal to the physics package: Bullet's small allocations (collision objects, shapes, broadphase
// nodes and proxies) served from the block pools, beside the colliders they belong to.

namespace br {

/// Points Bullet's aligned allocator at the block pools (when pools are in use; under the sanitizers
/// Bullet keeps its own). Safe to call more than once and at any time: a block Bullet made before is
/// still freed the way it was made.
void serveBulletFromPools();

}  // namespace br
