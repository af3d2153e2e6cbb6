// Fuzz target: any bytes as "Data/DirtProperties.xml", read into a dirt properties store that then
// dirties and cleans the parts of a wheel on each of its types' materials, in and out of water. No
// level may leave 0 to 1 or stop being a finite number.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "physics/data/Terrain.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/dirt/DirtProperties.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void IgnoreDirtIOError(const char*) {}

bool WriteDirtFile(const void* data, size_t size) {
  FILE* file = std::fopen("Data/DirtProperties.xml", "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  // fclose can still fail while flushing, so the write counts only when both succeed.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_dirt_properties_fuzz");
  if (!inTemp.ok() || ::mkdir("Data", 0700) != 0) std::abort();
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetIOErrorCallback(IgnoreDirtIOError);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  // Inputs above 65536 bytes are skipped, as are those that cannot be written.
  if (size > (1 << 16) || !WriteDirtFile(data, size)) return 0;
  {
    DirtPropertiesStore store;
    store.Init(nullptr, "Data\\DirtProperties.xml");
    for (const DirtInfluence& influence : store.GetInfluences()) {
      for (float value : influence.values) {
        // The negated range also catches NaN, which separate tests for below 0 and above 1 would
        // let pass.
        if (!(value >= 0.0f && value <= 1.0f)) std::abort();
      }
    }
    Physics::Terrain terrain;
    terrain.maxDirtPercentage = 1.0f;
    Physics::Wheel wheel;
    wheel.m_terrain = &terrain;
    wheel.m_bOnGround = true;
    wheel.m_fRollingRadius = 0.4f;
    wheel.m_sData.fRotSpeed = 30.0f;
    TimeAndSpeedDirtyPart rim(&store, &wheel);
    DistanceCoveredDirtyPart tread(&store, &wheel);
    // Gives type i the material number i, capped so that no type goes beyond the level slots of a
    // part.
    for (int i = 0; i < store.GetDirtTypeCount() && i < DirtyPart::kLevelCount; ++i) {
      store.AddMaterial(store.GetDirtType(i), static_cast<KIV::uint32>(i));
    }
    const int types = store.GetDirtTypeCount() < DirtyPart::kLevelCount ? store.GetDirtTypeCount() : DirtyPart::kLevelCount;
    // With 3 types this makes 10 steps: steps 0 to 2 set the bits of the materials added above,
    // steps 3 to 9 set bits that were not added here.
    for (int step = 0; step < 2 * types + 4; ++step) {
      // The remainder keeps the shift below 64, beyond which shifting a 64-bit value is undefined.
      terrain.material.bit = KIV::uint64{1} << (step % 64);
      // Speeds jump about between 0 and 39 (0, 7, 14, 21, 28, 35, 2), while steps 4, 9 and so on
      // are in water.
      wheel.m_sContact.m_speed = static_cast<float>(step * 7 % 40);
      wheel.m_sContact.m_waterImmersion = step % 5 == 4 ? 0.5f : 0.0f;
      rim.Update(0.5f);
      tread.Update(0.5f);
    }
    for (int i = 0; i < types; ++i) {
      // The casts give both pointers one type, which the braced list needs for its element type to
      // be deduced.
      for (const DirtyPart* part : {static_cast<const DirtyPart*>(&rim), static_cast<const DirtyPart*>(&tread)}) {
        const float level = part->GetLevel(i);
        if (!std::isfinite(level) || level < 0.0f || level > 1.0f) std::abort();
      }
    }
  }
  // Comes after the block so that the store and the parts are destroyed before the RAM drive is
  // released.
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
