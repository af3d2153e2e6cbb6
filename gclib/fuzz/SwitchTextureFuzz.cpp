// Fuzz target: any bytes as the camera-target texture switch's module element, served from the RAM
// drive as its binary image or (bit 3 of the first byte) its XML text. The module reads its
// "ResourceTypes", gathers resources of every listed type from a small fixed set manager, and
// switches between targets taken from the input's first bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gclib/modules/SwitchTextureModule.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

class FuzzSetManager : public ResourceManagement::ISetManager {
 public:
  bool ApplySetData(const ResourceManagement::ResourceRequestSet&) override { return true; }
  unsigned ListResources(const CObjectId& typeId, std::vector<CObjectId>& out) override {
    // Every type holds three resources; one names no participant.
    for (int i = 0; i < 3; ++i) out.push_back(CObjectId::FromUInt64(typeId.ToUInt64() + static_cast<KIV::uint64>(i)));
    return 3;
  }
  const ResourceManagement::ResourceParam* FindResourceParam(const CObjectId&, const CObjectId& id) override {
    const int which = static_cast<int>(id.ToUInt64() % 3);
    m_params[which] = ResourceManagement::ResourceParam();
    if (which != 2) m_params[which].SetAttribute(CObjectId("ParticipantId"), which == 0 ? "A1" : "FFFFFFFFFFFFFFFF");
    m_params[which].AddComponent(CObjectId("Rider"), ResourceManagement::ResourceParam(), CObjectId());
    if (which == 1) m_params[which].AddComponent(CObjectId("Bike"), ResourceManagement::ResourceParam(), CObjectId());
    return &m_params[which];
  }
  CObjectId GetCurrentSetId() override { return CObjectId("Race"); }
  CObjectId GetTypeOwner(const CObjectId& typeId) override { return typeId.ToUInt64() & 1 ? CObjectId() : CObjectId("Race"); }

 private:
  ResourceManagement::ResourceParam m_params[3];
};

class FuzzTarget : public GraphicModule::ICameraTarget {
 public:
  KIV::uint64 GetTargetId() const override { return id; }
  void SetRace(CAbsRace*) override {}
  KIV::uint64 id = ~0ull;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    CZL_XmlDoc* document = xml->OpenDocument("Fuzz.xml", true);
    if (document != nullptr) {
      auto* target = new FuzzTarget();
      GraphicModule::CameraTargetSwitchTextureModule module(new FuzzSetManager(), target);
      if (xml->ReadOrWrite(document, false)) module.LoadConfig(document->GetRoot());
      int race = 0;
      module.OnNotify(GraphicModule::NotifyParams<6>(nullptr, reinterpret_cast<std::uintptr_t>(&race)));
      module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, 1));
      module.IsReady();
      for (size_t i = 0; i < 4; ++i) {
        target->id = i < size ? (data[i] & 1 ? 0xA1ull : ~0ull) : 0ull;
        module.Update(0.0f, 1.0f / 60);
      }
      xml->Close(document);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
