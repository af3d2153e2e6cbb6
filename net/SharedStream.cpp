#include "net/SharedStream.h"

#include <new>

#include "net/BitStream.h"

namespace NET {

namespace {
void DestroySharedStreamCopy(BitStream* stream) {
  if (stream == nullptr) return;
  stream->~BitStream();  // gives the heap buffer back to the pool
  Free(stream);
}
}  // namespace

SharedStream::SharedStream() : m_counter(NewRefCounter()), m_stream(nullptr) {}

SharedStream::SharedStream(const BitStream* source) : m_counter(NewRefCounter()), m_stream(nullptr) {
  if (source == nullptr || m_counter == nullptr) return;
  void* block = Alloc(sizeof(BitStream));
  if (block == nullptr) return;
  const KIV::uint32 bytes = source->GetByteLength();
  // A sized stream needs at least one byte, even for an empty source.
  BitStream* copy = new (block) BitStream(BitStream::BitStreamSized(bytes != 0 ? bytes : 1));
  if (copy->HasFailed() || !copy->CopyFrom(*source)) {
    // A partial copy would be a corrupted payload: hold nothing instead.
    DestroySharedStreamCopy(copy);
    return;
  }
  m_stream = copy;
}

SharedStream::SharedStream(const SharedStream& other) : m_counter(other.m_counter), m_stream(other.m_stream) {
  if (m_counter != nullptr) m_counter->fetch_add(1, std::memory_order_relaxed);
}

SharedStream& SharedStream::operator=(const SharedStream& other) {
  if (other.m_counter != nullptr) other.m_counter->fetch_add(1, std::memory_order_relaxed);
  RefCounter* counter = other.m_counter;
  BitStream* stream = other.m_stream;
  Release();
  m_counter = counter;
  m_stream = stream;
  return *this;
}

SharedStream::~SharedStream() { Release(); }

void SharedStream::Release() {
  RefCounter* counter = m_counter;
  BitStream* stream = m_stream;
  m_counter = nullptr;
  m_stream = nullptr;
  if (counter == nullptr) return;
  if (counter->fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  FreeRefCounter(counter);
  DestroySharedStreamCopy(stream);
}

}  // namespace NET
