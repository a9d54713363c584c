// Components come from the block pools by size, so that the components a frame calls lie close together
// in memory instead of between their objects, names and lists: at a hundred thousand objects, a frame
// then streams through them rather than missing the cache on each.
#include "platform/core/block_pool.h"
#include "platform/core/component.h"

namespace br {

void* Component::operator new(std::size_t size) { return pool::acquire(size); }

void Component::operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

}  // namespace br
