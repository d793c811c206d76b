/*
 * Moves and ends claims, keeping the shared count in step.
 */
#include "jx/common/heldmemory.h"

namespace jx {

void MemoryClaim::hold(const std::shared_ptr<HeldCount>& count, std::size_t bytes) noexcept {
  if (mCount != count) {
    release();
    mCount = count;
  }
  // update dereferences mCount; a null count only releases.
  if (mCount) update(bytes);
}

void MemoryClaim::release() noexcept {
  if (mCount) mCount->bytes -= mBytes;
  mBytes = 0;
  mCount.reset();
}

}  // namespace jx
