/*
 * Creates the helper's implementation in the NET memory pool and destroys it with the helper.
 */
#include "net/GameClipHelper.h"

#include <new>

#include "net/CRN_GameClipHelperImpl.h"
#include "net/NetMemoryPool.h"

namespace NET {

GameClipHelper::GameClipHelper(const char* name)
    : ListenableObj<GameClipHelperResult>(kListenerRoom), m_name(name != nullptr ? name : "") {
  if (void* block = Alloc(sizeof(CRN_GameClipHelperImpl))) m_impl = new (block) CRN_GameClipHelperImpl();
}

GameClipHelper::~GameClipHelper() {
  if (m_impl != nullptr) {
    // Placement new built it, so the destructor runs by hand before Free takes the block.
    auto* impl = static_cast<CRN_GameClipHelperImpl*>(m_impl);
    impl->~CRN_GameClipHelperImpl();
    Free(impl);
    m_impl = nullptr;
  }
}

}  // namespace NET
