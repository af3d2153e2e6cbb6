// Fuzz target: actor files through the importer, either the raw input or a well-formed actor (nodes
// of both chunk kinds, materials with layers, limits, groups, motion sources, attachments, an
// embedded LOD level) written in either byte order and then mutated at input-chosen places; and
// the file-type check over the same bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"
#include "kiv/files/FileSystem.h"

namespace {

std::vector<uint8_t> WellFormed(bool big, bool embed) {
  AnimKit::KitFileWriter w(big);
  w.ActorHeader();
  AnimKit::KitNode a;
  a.name = "Root";
  AnimKit::KitNode b;
  b.name = "Child";
  b.parent = 0;
  b.rotation[3] = -2.0f;
  AnimKit::WriteNodesChunk(w, {a, b});
  AnimKit::KitNode c;
  c.name = "Single";
  c.parent = 1;
  AnimKit::WriteNodeChunk(w, 3, c);
  AnimKit::WriteMaterialTotalsChunk(w, 2, 0, 1, 1, 0);
  AnimKit::KitMaterial m;
  m.name = "Mat";
  m.layers.resize(2);
  m.layers[0].texture = "a.dds";
  m.layers[1].texture = "b.dds";
  AnimKit::WriteStandardMaterialChunk(w, 3, m);
  AnimKit::WriteLayerChunk(w, 2, m.layers[0]);
  AnimKit::KitLimit l;
  l.node = 1;
  AnimKit::WriteLimitChunk(w, l);
  AnimKit::WriteNodeGroupsChunk(w, {AnimKit::KitGroup{"G", true, {0, 2}}});
  AnimKit::WriteIndexListChunk(w, 14, {1, 0, 2});
  AnimKit::WriteIndexListChunk(w, 15, {2});
  if (embed) {
    AnimKit::WriteLodLevelChunk(w, 1, WellFormed(big, false));
  }
  return w.Data();
}

class Quiet : public MCore::LogCallback {
 public:
  void Log(const char*, MCore::LogLevel) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  static Quiet quiet;
  if (!started) {
    KIV::IFileSystem::MountDefaultFileSystem();
    MCore::Initialize();
    MCore::GetLogManager()->RemoveAllCallbacks();
    MCore::GetLogManager()->AddCallback(&quiet, false);
    AnimKit::InitializeAnimKit();
    started = true;
  }
  if (size > (1 << 16)) {
    return 0;
  }
  std::vector<uint8_t> file;
  if (size > 0 && (data[0] & 1)) {
    // A well-formed actor with the rest of the input as (position, value) mutations.
    file = WellFormed((data[0] & 2) != 0, (data[0] & 4) != 0);
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t pos = (static_cast<size_t>(data[i]) | static_cast<size_t>(data[i + 1]) << 8) % file.size();
      file[pos] = data[i + 2];
    }
    if (size > 1 && (data[1] & 0x80)) {
      file.resize(file.size() - data[1] % file.size());
    }
  } else {
    file.assign(data, data + size);
  }
  AnimKit::Importer* importer = AnimKit::GetImporter();
  AnimKit::ActorSettings settings;
  if (size > 1) {
    settings.loadStandardMaterialLayers = (data[size - 1] & 1) != 0;
    settings.loadSecondNodeMask = (data[size - 1] & 2) != 0;
    settings.loadGeometryLODs = (data[size - 1] & 4) != 0;
  }
  AnimKit::Actor* actor = importer->LoadActorFromMemory(file.empty() ? nullptr : file.data(),
                                                        static_cast<uint32_t>(file.size()), &settings);
  if (actor) {
    // What the runtime does with a loaded skeleton: every parent is an earlier node.
    for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
      const int32_t parent = actor->GetNode(i)->GetParentIndex();
      if (parent >= static_cast<int32_t>(i) && parent != static_cast<int32_t>(actor->GetTrajectoryNodeIndex())) {
        __builtin_trap();
      }
    }
    delete actor;
  }
  const char* path = "actor_file_fuzz.bin";
  if (FILE* f = std::fopen(path, "wb")) {
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    importer->DetermineFileType(path);
    std::remove(path);
  }
  return 0;
}
