/*
 * Keeps a replay sample as a byte block that states its own length, and moves it between memory,
 * streams and other samples. The length counts its own four bytes, so 4 means an empty sample.
 * Writing, reading, comparing and assigning check it against the block's capacity before they
 * touch the payload. A state can hold nothing until SetData gives it a block.
 */
#include "replay/RecordableState.h"

#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "kiv/files/Streams.h"

namespace Replay {

KIV::uint32 RawDataState::ReadSizeWord(const KIV::uint8* block) {
  // Each byte is widened before its shift, so a top byte of 128 or more never reaches a sign bit.
  // Bytes 16, 1, 0, 0 give 16 + 256 = 272 on any host.
  return static_cast<KIV::uint32>(block[0]) | (static_cast<KIV::uint32>(block[1]) << 8) |
         (static_cast<KIV::uint32>(block[2]) << 16) | (static_cast<KIV::uint32>(block[3]) << 24);
}

void RawDataState::WriteSizeWord(KIV::uint8* block, KIV::uint32 size) {
  block[0] = static_cast<KIV::uint8>(size);
  block[1] = static_cast<KIV::uint8>(size >> 8);
  block[2] = static_cast<KIV::uint8>(size >> 16);
  block[3] = static_cast<KIV::uint8>(size >> 24);
}

KIV::uint32 RawDataState::GetSize() const { return m_data != nullptr ? ReadSizeWord(m_data) : 0; }

bool RawDataState::SetSize(KIV::uint32 size) {
  if (m_data == nullptr || size < kSizeWordBytes || size > m_capacity) return false;
  WriteSizeWord(m_data, size);
  // Only the size word is marked here; whoever fills the payload marks those bytes itself.
  MarkWritten(kSizeWordBytes);
  return true;
}

bool RawDataState::Write(KIV::OutputStream& output) const {
  const KIV::uint32 size = GetSize();
  // Without a block GetSize gives 0, so this test also keeps a null pointer from the output.
  if (size < kSizeWordBytes || size > m_capacity) return false;
  return output.Write(m_data, size);
}

bool RawDataState::Read(KIV::InputStream& input) {
  if (m_data == nullptr || m_capacity < kSizeWordBytes) return false;
  KIV::uint8 word[kSizeWordBytes];
  const bool gotWord = input.Read(word, sizeof(word));
  const KIV::uint32 size = gotWord ? ReadSizeWord(word) : 0;
  // The size comes from outside: a block that does not fit is never read into the arena.
  if (!gotWord || size < kSizeWordBytes || size > m_capacity) {
    // Drops the previous sample too: its old size would otherwise still describe it as valid.
    WriteSizeWord(m_data, kSizeWordBytes);
    MarkWritten(kSizeWordBytes);
    return false;
  }
  // Bytes of the block never written are made the zeros they stand for before the read, whatever an
  // input that stops short leaves in them.
  if (size > m_written) std::memset(m_data + m_written, 0, size - m_written);
  // Marked before the read, so bytes left by a failed read are not later taken for untouched
  // zeros.
  MarkWritten(size);
  if (!input.Read(m_data + kSizeWordBytes, size - kSizeWordBytes)) {
    WriteSizeWord(m_data, kSizeWordBytes);
    return false;
  }
  WriteSizeWord(m_data, size);
  return true;
}

// The new state has no block and copies nothing; it needs SetData before Assign can store into it.
RecordableState* RawDataState::Clone() const { return MemNew<RawDataState>(); }

bool RawDataState::Equals(const RecordableState& other) const {
  if (&other == this) return true;
  const auto* raw = other.AsRawData();
  if (raw == nullptr || m_data == nullptr || raw->m_data == nullptr) return false;
  const KIV::uint32 size = GetSize();
  if (size != raw->GetSize() || size > m_capacity || size > raw->m_capacity) return false;
  return std::memcmp(m_data, raw->m_data, size) == 0;
}

void RawDataState::Assign(const RecordableState& other) {
  if (&other == this) return;
  const auto* raw = other.AsRawData();
  if (raw == nullptr || m_data == nullptr || raw->m_data == nullptr) return;
  const KIV::uint32 size = raw->GetSize();
  // A sample that does not fit is stored as empty, never cut short: 40 bytes assigned to a 32-byte
  // block leave the size word 4.
  if (size < kSizeWordBytes || size > m_capacity || size > raw->m_capacity) {
    WriteSizeWord(m_data, kSizeWordBytes);
    MarkWritten(kSizeWordBytes);
    return;
  }
  std::memmove(m_data, raw->m_data, size);
  MarkWritten(size);
}

}  // namespace Replay
