// Hands random match data records (message 68's body and the welcome stream's first record) to the
// match data's reader, over a tree of every value kind the records use, one element nested.
//
// Byte 0, bit 0 clear: the rest is the record as read. Set: a well-formed record is written from the
// tree with values taken from the next 16 bytes, then the bits at the positions the bytes after them
// give are flipped, so that the reader sees records that are nearly right. Checks: a refused record
// leaves the header words and every value as they were; a taken one keeps the tree's shape and
// names, holds only finite reals and terminated texts that fit the wire form, and writes back into
// a record that reads again to the same values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/BitStream.h"
#include "online/MatchData.h"

namespace {

void MatchFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

KVElement Named(const char* name) {
  KVElement element;
  element.name = name;
  return element;
}

// The record's tree: a value of every sent kind, a text and a nested element.
ONLINE::MatchData Template() {
  ONLINE::MatchData match;
  KVElement& root = match.GetRoot();
  root.children.Clear();
  root.value.ClearValue();
  KVElement track = Named("track");
  track.value.SetUInt(7);
  KVElement laps = Named("laps");
  laps.value.SetInt(3);
  KVElement wind = Named("wind");
  wind.value.SetReal(0.5f);
  KVElement seed = Named("seed");
  seed.value.SetUInt64(99);
  KVElement grip = Named("grip");
  grip.value.SetDouble(1.25);
  KVElement name = Named("name");
  name.value.SetString("Hosting Harry");
  KVElement rules = Named("rules");
  rules.value.SetBool(true);
  KVElement ghost = Named("ghost");
  ghost.value.SetInt64(-5);
  rules.children.PushBack(ghost);
  for (const KVElement& element : {track, laps, wind, seed, grip, name, rules}) root.children.PushBack(element);
  return match;
}

// The tree's values as the writer puts them, to compare two trees.
std::vector<KIV::uint8> Bytes(const ONLINE::MatchData& match) {
  NET::BitStream stream;
  match.Write(stream);
  return std::vector<KIV::uint8>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

bool SameShape(const KVElement& a, const KVElement& b) {
  if (!(a.name == b.name) || a.children.Count() != b.children.Count()) return false;
  for (int i = 0; i < a.children.Count(); ++i) {
    if (!SameShape(a.children[i], b.children[i])) return false;
  }
  return true;
}

bool SoundValues(const KVElement& element) {
  const KIV::GVariant& value = element.value;
  if (value.GetType() == KIV::kVariantReal && !std::isfinite(value.GetReal())) return false;
  if (value.GetType() == KIV::kVariantDouble && !std::isfinite(value.GetDouble())) return false;
  if (value.GetType() == KIV::kVariantString) {
    const KIV::TString<char>& text = value.GetString();
    if (static_cast<KIV::uint32>(text.Length()) + 1 > KVElementContainer::kMaxText) return false;
    if (std::strlen(text.c_str()) != static_cast<size_t>(text.Length())) return false;
  }
  for (const KVElement& child : element.children) {
    if (!SoundValues(child)) return false;
  }
  return true;
}

// A well-formed record of the tree with its values from the bytes, then bits flipped.
std::vector<KIV::uint8> NearlyRight(const std::uint8_t* data, size_t size) {
  ONLINE::MatchData match = Template();
  std::uint8_t values[16] = {};
  std::memcpy(values, data, size < 16 ? size : 16);
  KIV::CGrowableArray<KVElement>& children = match.GetRoot().children;
  children[0].value.SetUInt(values[0] | values[1] << 8);
  children[1].value.SetInt(static_cast<KIV::int8>(values[2]));
  KIV::uint32 bits = 0;
  std::memcpy(&bits, values + 4, 4);
  float real;
  std::memcpy(&real, &bits, 4);
  if (std::isfinite(real)) children[2].value.SetReal(real);
  match.m_ValueA = values[8];
  match.m_ValueB = values[9];
  match.m_InProgress = values[10] & 1;
  std::vector<KIV::uint8> record = Bytes(match);
  for (size_t at = 16; at + 1 < size && !record.empty(); at += 2) {
    const size_t bit = (static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8) % (record.size() * 8);
    record[bit / 8] ^= static_cast<KIV::uint8>(1u << (bit % 8));
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 2048) return 0;
  static const ONLINE::MatchData kTemplate = Template();
  const std::vector<KIV::uint8> record =
      (data[0] & 1) != 0 ? NearlyRight(data + 1, size - 1) : std::vector<KIV::uint8>(data + 1, data + size);

  ONLINE::MatchData match = kTemplate;
  match.m_ValueA = 41;
  match.m_ValueB = 42;
  const std::vector<KIV::uint8> before = Bytes(match);
  std::vector<KIV::uint8> buffer = record;
  NET::BitStream stream;
  stream.SetBuffer(buffer.data(), static_cast<KIV::uint32>(buffer.size()));
  if (!match.Read(stream)) {
    MatchFuzzCheck(Bytes(match) == before);
    return 0;
  }
  MatchFuzzCheck(SameShape(match.GetRoot(), kTemplate.GetRoot()));
  MatchFuzzCheck(SoundValues(match.GetRoot()));
  // What was taken goes out again and reads back to the same values.
  std::vector<KIV::uint8> again = Bytes(match);
  MatchFuzzCheck(!again.empty());
  ONLINE::MatchData copy = kTemplate;
  NET::BitStream back;
  back.SetBuffer(again.data(), static_cast<KIV::uint32>(again.size()));
  MatchFuzzCheck(copy.Read(back));
  MatchFuzzCheck(Bytes(copy) == again);
  return 0;
}
