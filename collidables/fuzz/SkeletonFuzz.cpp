// Fuzz target of the deformable skeleton (deformable_skeleton_fuzz). The first byte picks the input:
// - even: the rest is a skeleton file, loaded; a loaded skeleton then takes three contacts of every
//   dent shape and a second of steps;
// - odd: the rest is two replay records (split at the second byte) read, applied and interpolated
//   on a 12-point panel; then steps and a write.
// No point may end up off the numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "collidables/DeformableSkeleton.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/files/FileSystem.h"
#include "net/BitStream.h"

namespace {

using PhysicsAnimators::DeformableSkeleton;

std::string FilePath() {
  // In a folder removed again when the process ends.
  static const std::string path = fuzzsupport::ProcessTempFolder("deformable_skeleton_fuzz") + "/Skeleton.skl";
  return path;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  return ok;
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutFloat(std::string& out, float f) {
  uint32_t v;
  __builtin_memcpy(&v, &f, 4);
  Put32(out, v);
}

const DeformableSkeleton& Panel() {
  static DeformableSkeleton* panel = [] {
    std::string bytes;
    Put32(bytes, 1000001);
    Put32(bytes, 12);
    for (int i = 0; i < 12; ++i) {
      PutFloat(bytes, static_cast<float>(i % 6) * 0.5f);
      PutFloat(bytes, i < 6 ? 0.5f : 1.0f);
      PutFloat(bytes, 0.0f);
      PutFloat(bytes, 1.0f);
      PutFloat(bytes, 0.3f);
    }
    Put32(bytes, 11);
    for (int i = 0; i < 11; ++i) {
      Put32(bytes, static_cast<uint32_t>(i));
      Put32(bytes, static_cast<uint32_t>(i + 1));
    }
    auto* s = new DeformableSkeleton;
    WriteFile(FilePath(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!s->Load(FilePath().c_str(), 0.0f, 0.0f)) std::abort();
    return s;
  }();
  return *panel;
}

void CheckFinite(const DeformableSkeleton& s) {
  for (const auto& p : s.Points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
  if (!(s.DamageLevel >= 0.0f && s.DamageLevel <= 1.0f)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!KIV::IFileSystem::MountDefaultFileSystem()) return 0;
  const DeformableSkeleton& panel = Panel();
  if (size == 0) return 0;
  static DeformableSkeleton::Settings settings;
  if ((data[0] & 1) == 0) {
    if (!WriteFile(FilePath(), data + 1, size - 1)) return 0;
    DeformableSkeleton skeleton;
    if (!skeleton.Load(FilePath().c_str(), 0.0f, 0.0f)) {
      if (skeleton.Loaded != 0 || skeleton.Points.Count() != 0) std::abort();
      return 0;
    }
    skeleton.m_settings = &settings;
    settings.PersistentCollisionMinDuration = (data[0] & 2) != 0 ? -1.0f : 0.05f;
    for (int type = 0; type < 3; ++type) {
      settings.eCollisionType = static_cast<DeformableSkeleton::CollisionType>(type);
      for (const auto& p : skeleton.BasePoints) {
        KIV::GVector3 normal;
        normal.z = -1.0f;
        skeleton.Collide(p, normal, 9000.0f, 0.5f, 2);
        break;
      }
    }
    for (int step = 0; step < 120; ++step) skeleton.Update(0.5f, nullptr);
    CheckFinite(skeleton);
    return 0;
  }
  // Record A is bytes 2 .. split, record B the rest.
  const size_t start = size < 2 ? size : 2;
  const size_t split = size > 2 ? start + data[1] % (size - start + 1) : start;
  DeformableSkeleton skeleton(panel);
  skeleton.m_settings = &settings;
  NET::BitStream a = NET::BitStream::BitStreamOnBuffer(data + start, static_cast<KIV::uint32>(split - start));
  NET::BitStream b = NET::BitStream::BitStreamOnBuffer(data + split, static_cast<KIV::uint32>(size - split));
  skeleton.ReadState(a, (data[0] & 2) != 0);
  skeleton.ApplyReplayState();
  CheckFinite(skeleton);
  a.SetPosition(0);
  skeleton.InterpolateStates(a, b, static_cast<float>(data[0] >> 2) / 63.0f);
  CheckFinite(skeleton);
  for (int step = 0; step < 4; ++step) skeleton.Update(1.0f, nullptr);
  NET::BitStream out;
  skeleton.WriteState(out);
  CheckFinite(skeleton);
  return 0;
}
