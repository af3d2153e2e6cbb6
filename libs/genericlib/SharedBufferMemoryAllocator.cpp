#include "genericlib/SharedBufferMemoryAllocator.h"

#include "kiv/core/Singleton.h"

namespace KIV {

CSharedBufferMemoryAllocator* CSharedBufferMemoryAllocator::GetInstance() {
  return TSingleton<CSharedBufferMemoryAllocator>::GetInstance();
}

void CSharedBufferMemoryAllocator::Rewind() { InstallBuffer(bufferStart, bufferSize); }

}  // namespace KIV
