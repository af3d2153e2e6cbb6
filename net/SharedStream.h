#pragma once
// A reference-counted copy of a stream's contents (the payload of peer events and queued messages).
// The copy is a NET::BitStream in the NET memory pool, sized to the source's bytes; holders share it
// as TConnectionRef handles share their object, and the last one returns stream, buffer and counter
// to the pool.
#include "net/ConnectionRef.h"

namespace NET {

class BitStream;

class SharedStream {
 public:
  // No stream (a counter of 1).
  SharedStream();
  // A copy of the source's contents and position; no stream for a null source, or when the pool
  // cannot hold the copy (Get() is null then).
  explicit SharedStream(const BitStream* source);
  SharedStream(const SharedStream& other);
  SharedStream& operator=(const SharedStream& other);
  ~SharedStream();

  // Drops this handle's reference (the last one frees everything); the handle is left empty.
  void Release();

  BitStream* Get() const { return m_stream; }
  KIV::int32 UseCount() const { return m_counter != nullptr ? m_counter->load() : 0; }

 private:
  RefCounter* m_counter;
  BitStream* m_stream;
};

}  // namespace NET
