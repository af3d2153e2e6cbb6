// Fuzz target: any bytes as the replay state of a damage component whose settings hold parts with
// stateful causes and effects. A read either applies a whole record or changes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/BitStream.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Part A's IsBroken and TimeAfterBreak causes refer to part B by key, so renaming B means changing
// three places. The start-up check also expects these two parts to land one in each list.
const char kStateSettings[] =
    "<DamageComponentSettings ScratchMaxValue=\"100\"><DamageZones><Zone ID=\"ZONE_RIDER\"/><Zone ID=\"ZONE_FRONT\"/>"
    "</DamageZones><ScratchEffect ID=\"S1\" AffectedBy=\"ZONE_FRONT\"/><ScratchEffect ID=\"S2\"/>"
    "<DamageablePartList>"
    "<DamageablePart key=\"A\" area=\"X\" weigth=\"0.5\"><DamageCause><And><TimedAfterCollision Zone=\"ZONE_FRONT\" "
    "TimeToLive=\"2\"/><IsBroken key=\"B\"/><TimeAfterBreak key=\"B\"/><TechnicalProblem/></And></DamageCause>"
    "<Effects><Performances key=\"Engine Power\" Value=\"30\"/><Performances key=\"GearsEngage\" Value=\"10\"/>"
    "</Effects><FrameTimeCheck/></DamageablePart>"
    "<DamageablePart key=\"B\" area=\"X\" weigth=\"0.5\"><Effects><BreakGlass Glass=\"GLASS_F\"/></Effects>"
    "</DamageablePart></DamageablePartList></DamageComponentSettings>";

// Built once at start-up and shared by all inputs; it is not deleted, so it lives as long as the
// process.
DamageComponent* g_stateComponent = nullptr;

void IgnoreStateIOError(const char*) {}

}  // namespace

// The order matters: the folder and the settings file have to exist before the component is
// initialised.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_damage_state_fuzz");
  if (!inTemp.ok() || ::mkdir("data", 0700) != 0) std::abort();
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetIOErrorCallback(IgnoreStateIOError);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  FILE* file = std::fopen("data/DamageComponentSettings.xml", "wb");
  // The size leaves out the literal's closing zero byte. fclose is checked too, because buffered
  // bytes may fail to reach the disk only there.
  if (file == nullptr || std::fwrite(kStateSettings, 1, sizeof(kStateSettings) - 1, file) != sizeof(kStateSettings) - 1 ||
      std::fclose(file) != 0) {
    std::abort();
  }
  g_stateComponent = new DamageComponent();
  g_stateComponent->Init();
  // Stops at once if the settings gave other part counts than expected; with empty lists the loop
  // over the parts would check nothing.
  if (g_stateComponent->GetFrameParts().Count() != 1 || g_stateComponent->GetCollisionParts().Count() != 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  DamageComponent& damage = *g_stateComponent;
  // The component outlives each input, so it is reset before the next state is read into it.
  damage.ResetDamage(false);
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  damage.ReadState(stream);
  // Whatever was read, the damage values stay usable.
  for (const KIV::CGrowableArray<DamageablePart*>* parts : {&damage.GetFrameParts(), &damage.GetCollisionParts()}) {
    for (const DamageablePart* part : *parts) {
      // Written as a negated range so that NaN, which fails both comparisons, also traps.
      if (!(part->GetDamage() >= 0.0f && part->GetDamage() <= 1.0f)) __builtin_trap();
    }
  }
  if (!(damage.GetDamageEvaluation() >= 0.0f && damage.GetDamageEvaluation() <= 1.0f)) __builtin_trap();
  // Runs one 60 Hz frame on whatever state was read, to reach code that uses the restored values
  // only later.
  damage.Update(1.0f / 60.0f);
  return 0;
}
