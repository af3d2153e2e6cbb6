#pragma once
// GCLib::GraphicItem: a named part of a graphic component (a wheel, the wipers): some of the
// component's 3D objects, each with its own tags and named vector parameters, that behaviours
// address as one. The component creates items by class identifier through the item registry, owns
// them and finds them by the identifier of their name. An item holds no references to its objects: the
// component's object entries do.
#include "gclib/component/KeptBufferController.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Registry.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
}

namespace GCLib {

class BufferController;
class BufferLock;

// A named vector parameter of an object of an item.
struct ObjParam {
  KIV::uint64 m_Id = 0;
  KIV::GVector3 m_Value;
};

class GraphicItem {
 public:
  static constexpr KIV::uint32 kClassId = 0x02A3D4EBu;

  // The object with its buffer controller, kept between calls (see KeptBufferController).
  struct ObjectEntry : ControlledObject {
    KIV::CGrowableArray<KIV::uint64> tags;
    KIV::CGrowableArray<ObjParam> params;
  };

  GraphicItem();
  virtual bool Setup() { return true; }
  virtual void Release() {}
  virtual ~GraphicItem();
  virtual KIV::uint32 GetClassId() const { return kClassId; }

  GraphicItem(const GraphicItem&) = delete;
  GraphicItem& operator=(const GraphicItem&) = delete;

  const KIV::TString<char>& GetName() const { return m_Name; }
  void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
  KIV::uint64 GetId() const { return m_uiId; }
  void SetId(KIV::uint64 id) { m_uiId = id; }

  // Appends the identifier of each comma-separated word (runs of commas separate like one).
  void SetTags(const char* text);
  bool HasTag(const KIV::uint64& tag) const;
  const KIV::CGrowableArray<KIV::uint64>& GetTags() const { return m_Tags; }

  // Null adds nothing (0); an object already held adds nothing; the object gets a buffer controller
  // when it has none. Answers the entry count.
  int AddObject(KIV::CObject3d* object, const char* tags, const ObjParam* params, int paramCount);
  // Virtual: an item that keeps one of its objects apart lets it go with its entry.
  virtual void RemoveObjectEntry(int index);
  int GetObjectCount() const { return m_Objects.Count(); }
  const ObjectEntry& GetObjectEntry(int index) const { return m_Objects[index]; }
  // Asks for every entry's kept controller ahead of a pass of stores through them. Only a hint.
  void PrefetchControllers() const {
    for (const ObjectEntry& entry : m_Objects) entry.kept.Prefetch();
  }
  KIV::CObject3d* GetObject(int index) const { return index >= 0 && index < m_Objects.Count() ? m_Objects[index].object : nullptr; }

  KIV::CObject3d* FindObject3dById(const KIV::uint64& tag) const;
  void CollectEntriesWithId(KIV::CGrowableArray<KIV::CObject3d*>& out, const KIV::uint64& tag) const;
  void CollectObjects3d(KIV::CGrowableArray<KIV::CObject3d*>& out) const;
  void CollectRootObjects3d(KIV::CGrowableArray<KIV::CObject3d*>& out) const;
  KIV::GVector3 GetEntryParam(int entry, const KIV::uint64& param) const;
  bool HasObjectParam(const KIV::CObject3d* object, const KIV::uint64& param) const;
  KIV::GVector3 GetObjectParam(const KIV::CObject3d* object, const KIV::uint64& param) const;

  // Every object through its buffer controller.
  void WriteMatrix(const KIV::GMatrix& matrix);
  // Every object's hidden byte of the view (1 hides), deferred; the second under the buffers' lock the
  // caller holds for a run of items or views.
  void SetHidden(bool hidden, int view);
  void SetHidden(const BufferLock& held, bool hidden, int view);

  // Light items: a light state and a broken state (0 off, 1 on, 2 the reset mark). The item is
  // shown in every view while it is lit and not broken, hidden otherwise; only a change is written.
  void SetLightState(int state);
  void SetBrokenState(int state);
  int GetLightState() const { return m_iLightState; }
  int GetBrokenState() const { return m_iBrokenState; }
  bool IsLightShown() const { return m_iLightState == 1 && m_iBrokenState == 0; }

 protected:
  int FindEntryOf(const KIV::CObject3d* object) const;

  KIV::TString<char> m_Name;
  KIV::uint64 m_uiId = 0;
  KIV::CGrowableArray<ObjectEntry> m_Objects;
  KIV::CGrowableArray<KIV::uint64> m_Tags;

 private:
  void ShowLight();
  int m_iLightState = 0;
  int m_iBrokenState = 0;
  int m_iLightShown = -1;  // what was last written: -1 nothing yet
};

// The item classes by class identifier (creators take nothing).
using GraphicItemRegistry = KIV::TRegistry<GraphicItem, KIV::uint32>;
GraphicItemRegistry& GetGraphicItemRegistry();
// Registers the base item class (done at start-up; safe to call again).
void RegisterGraphicItems();

// The identifiers of comma-separated words.
void AppendTagIds(const char* text, KIV::CGrowableArray<KIV::uint64>& out);

}  // namespace GCLib
