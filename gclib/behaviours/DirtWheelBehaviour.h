#pragma once
// GCLib::DirtWheelBehaviour: the dirt on a vehicle's tyres. Each "Part" parameter is a tyre:
// "Tag=<graphic item>|TreadSource=<dirty part>|SideWallSource=<dirty part>"; every update writes the
// (coarse, fine, 0, 0) amounts of its two sources, read from the vehicle's dirt parts under the
// "FineDirtType" and "CoarseDirtType" dirt types, into the tyre materials. The colours and opacities
// come from "FineDirtParam" and "CoarseDirtParam" ("ColorRef=..|AlphaRef=..").
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class DirtComponent;
class DirtyPart;

namespace KIV {
class Material;
}

namespace GCLib {

// A dirt colour and opacity, from "|" key=value fields; other keys and fields without "=" change
// nothing.
struct DirtParameterSet {
  KIV::TString<char> alphaRef, colourRef;
  float colour[4] = {1, 1, 1, 1};
  float alpha = 1.0f;
  void Read(const char* text);
};

class DirtWheelBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xF19BDE1Du;
  static constexpr KIV::uint32 kTreadSemantic = 0x7F22A3BAu;
  static constexpr KIV::uint32 kSideWallSemantic = 0x74910A36u;
  static constexpr KIV::uint32 kSphereSemantic = 0x7419BA12u;
  static constexpr KIV::uint32 kFineColourSemantic = 0x25699B75u;
  static constexpr KIV::uint32 kCoarseColourSemantic = 0x3AA1DE63u;
  static constexpr KIV::uint32 kAlphaSemantic = 0x75FE72E9u;
  enum { kTread = 0, kSideWall, kSphere, kFineColour, kCoarseColour, kAlpha, kSlots };

  struct Tyre {
    KIV::uint64 tag = 0, tread = 0, sideWall = 0;
    float sphere[4] = {0, 0, 0, 0};
    // Counted: the tyre item may go, and its meshes with their materials.
    CountedMaterials materials;
    KIV::CGrowableArray<KIV::int32> indices[kSlots];
    // The sources' slots in the bound dirt parts (-1: none). The parts are fetched by slot at each
    // update: the race may make the vehicle's parts again.
    int treadSlot = -1, sideWallSlot = -1;
    // For the log: the dirtiest value in tenths when last told, and the last frame's (tread coarse,
    // tread fine, sidewall coarse, sidewall fine), which is what the materials hold while a frame computes.
    int loggedTenth = 0;
    float last[4] = {0, 0, 0, 0};
    // By kTread and kSideWall: the (coarse, fine) pair the queue last took for every material's
    // tread, and for every sidewall, while the flag holds (cleared when the materials are collected
    // again).
    float queued[2][2] = {{0, 0}, {0, 0}};
    bool pairQueued[2] = {false, false};
    // The tyre's parameters take no other writer's values (see CheckWriters): a pair the queue took
    // last for them all is what they hold, and is left out.
    bool alone = false;
  };

  DirtWheelBehaviour();
  ~DirtWheelBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override { Bind(nullptr); }
  void Update(BehaviourInput* input) override;

  // True for the names the behaviour knows.
  bool ReadParameter(const BehaviourParameter& parameter);
  // Looks the dirt types and the tyres' sources up in the vehicle's dirt parts; nothing when the
  // same parts are bound again.
  void Bind(DirtComponent* dirt);
  static void ReadTyre(const char* text, Tyre& tyre);

  int GetTyreCount() const { return m_Tyres.Count(); }
  const Tyre& GetTyre(int i) const { return *m_Tyres[i]; }
  const DirtParameterSet& GetFine() const { return m_Fine; }
  const DirtParameterSet& GetCoarse() const { return m_Coarse; }
  int GetResolveCount() const { return m_iResolves; }
  // The tread and sidewall values the updates queued (every material's of a tyre counting once).
  int GetQueuedCount() const { return m_iQueued; }

 private:
  void FindTyre(Tyre& tyre);
  void ResolveSources();
  void ReadSource(int slot, float& fine, float& coarse) const;
  void WriteStatic(const Tyre& tyre) const;
  void ClearTyres();
  // Which tyres' tread and sidewall parameters this behaviour alone writes: plain materials (a
  // clone copies those for itself) that no other tyre lists, in a component with no other tyre dirt
  // and no other behaviour naming the two semantics.
  void CheckWriters();

  KIV::CGrowableArray<Tyre*> m_Tyres;
  DirtParameterSet m_Fine, m_Coarse;
  KIV::uint64 m_uiFineType = 0, m_uiCoarseType = 0;
  int m_iFine = -1, m_iCoarse = -1;  // the dirt types' level indices in the bound parts
  DirtComponent* m_pDirt = nullptr;
  bool m_bBound = false;
  int m_iResolves = 0;
  int m_iVehicle = -1;
  int m_iQueued = 0;
  // The component's behaviours counted when the writers were last checked (-1: the tyres' materials
  // were collected since).
  int m_iBehavioursSeen = -1;
  // The log follows the dirt of the first tyre's tread in tenths.
};

}  // namespace GCLib
