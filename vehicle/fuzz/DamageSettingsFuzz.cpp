// Fuzz target: any bytes as the damage settings file, read in both passes (the reflected settings and
// the damageable parts with their causes and effects) by a damage component, which then runs an
// update, sets and resets every part and writes and reads back its state.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "net/BitStream.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void IgnoreDamageIOError(const char*) {}

bool WriteDamageFile(const char* name, const void* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_damage_settings_fuzz");
  if (!inTemp.ok() || ::mkdir("data", 0700) != 0) std::abort();
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetIOErrorCallback(IgnoreDamageIOError);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1 << 16) || !WriteDamageFile("data/DamageComponentSettings.xml", data, size)) return 0;
  {
    DamageComponent damage;
    damage.Init();
    damage.Update(1.0f / 60.0f);
    for (const KIV::CGrowableArray<DamageablePart*>* parts : {&damage.GetFrameParts(), &damage.GetCollisionParts()}) {
      for (DamageablePart* part : *parts) {
        damage.SetPartDamage(part->ID, 1.0f, false);
        damage.SetPartDamage(part->ID, 0.5f, true);
      }
    }
    damage.Update(1.0f / 60.0f);
    NET::BitStream stream = NET::BitStream::BitStreamSized(1 << 16);
    damage.WriteState(stream);
    stream.SetPosition(0);
    damage.ReadState(stream);
    damage.ResetDamage(true);
  }
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
