#pragma once
// The preparation of a player-made rider's suit before a race: the record a customisation run
// carries, and its first step, which has the "Customization" set build the rider's suit textures and
// takes the working and the compressed texture into the record.
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/construction/WorkSequence.h"
#include "gamelibs/resources/ResourceParam.h"

class Resources3dModule;
namespace KIV {
class ITexture;
}
namespace ResourceManagement {
class GraphicResourceManagerBase;
class SetManager;
}  // namespace ResourceManagement

// One rider's customisation. The two textures are held with a reference until the record goes.
class ZeCustomizationData : public RaceConstruction::RaceData {
 public:
  ZeCustomizationData() = default;
  ~ZeCustomizationData() override;
  ZeCustomizationData(const ZeCustomizationData&) = delete;
  ZeCustomizationData& operator=(const ZeCustomizationData&) = delete;

  // Replaces a held texture (a reference is taken on the new one, the old one's is dropped).
  void SetWorkingTexture(KIV::ITexture* texture);
  void SetCompressedTexture(KIV::ITexture* texture);
  KIV::ITexture* GetWorkingTexture() const { return m_pWorkingTexture; }
  KIV::ITexture* GetCompressedTexture() const { return m_pCompressedTexture; }

  Resources3dModule* m_pOwner = nullptr;
  RaceConstruction::RaceData* m_pRaceData = nullptr;  // the race that waits for the suit
  // The custom rider's attributes with its configuration as the custom parameter.
  ResourceManagement::ResourceParam m_RiderParam;
  ResourceManagement::GraphicResourceManagerBase* m_pManager = nullptr;
  // An online rider's suit is the small one.
  bool m_bOnline = false;

 private:
  KIV::ITexture* m_pWorkingTexture = nullptr;
  KIV::ITexture* m_pCompressedTexture = nullptr;
};

class Ze_LoadCustomizationDataStep : public WorkSequence::SequenceStep {
 public:
  Ze_LoadCustomizationDataStep() : SequenceStep(kWorkerThread) {}
  // Applies {"CustomRiderData", rider} and {suit type, rider} to "Customization" on this thread, then
  // finds the working texture (512 or 1024 square) and the suit texture among the created resources.
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;

  // "CompressedOnlineSuitTexture" for an online rider, else "CompressedSuitTexture".
  static const char* SuitTypeOf(bool online);
  // Tests: the set manager the step applies to (the shared one when null).
  void SetSetManager(ResourceManagement::SetManager* sets) { m_pSets = sets; }

 private:
  ResourceManagement::SetManager* m_pSets = nullptr;
};
