#pragma once
// Camera target elements built from the named objects of a scene: each element carries an identifier
// and a world transformation taken from an object, a corner of its bounding box, or the span between
// two objects. One element is current; selecting another by identifier raises a configurable event
// with the new current element as its parameters. The manager is reachable through the metadata
// registry as "SceneStateList.CameraTargetManager.<Id>".
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

class SceneTargetManager {
 public:
  enum CenterKind : int32_t {
    Pivot = 0,
    BoundingBoxLower = 1,
    BoundingBoxUpper = 2,
    BoundingBoxLowerFlipY = 3,
  };

  struct ElementConfig {
    // One object name, or two joined by "," for the span between them.
    KIV::GString Object3dName;
    CObjectId Id;
    bool IsCameraTarget = false;
    bool ScaleByBoundingBox = false;
    CenterKind m_CenterKind = Pivot;

    // "CutSceneManagerElementConfig".
    static KIV::Metadata::Class* GetMetadata();
  };

  struct Config {
    KIV::GString Id;
    KIV::CGrowableArray<ElementConfig> Elements;
    KIV::GString CurrentElementChangedEventName;

    // "CutSceneManagerConfig".
    static KIV::Metadata::Class* GetMetadata();
  };

  struct Element {
    CObjectId Id;
    KIV::GMatrix Transformation = KIV::GMatrix::IDENTITY;
    // The configuration it was built from (not owned).
    const ElementConfig* m_pConfig = nullptr;

    // From the configuration (false without one); a reference for the read-only reflected property.
    const bool& IsCameraTarget() const {
      static const bool kNo = false;
      return m_pConfig != nullptr ? m_pConfig->IsCameraTarget : kNo;
    }
    // "CutSceneManagerElement".
    static KIV::Metadata::Class* GetMetadata();
  };

  SceneTargetManager() = default;
  ~SceneTargetManager();
  SceneTargetManager(const SceneTargetManager&) = delete;
  SceneTargetManager& operator=(const SceneTargetManager&) = delete;

  // (Re)builds the elements from a configuration file and the scene's objects; a null file name
  // reuses the configuration held. An unreadable file gives an empty configuration.
  void Load(const char* fileName, KIV::CObject3d* const* objects, int objectCount);
  // Makes the element named by ElementToSelectId current and raises the event.
  void SelectElement();

  void SetElementToSelect(const CObjectId& id) { m_ElementToSelectId = id; }
  const Element& GetCurrentElement() const { return m_CurrentElement; }
  const KIV::CGrowableArray<Element>& GetElements() const { return m_Elements; }
  const Config* GetConfig() const { return m_pConfig; }
  const KIV::CObject3d* GetCommonAncestor() const { return m_pCommonAncestor; }

  // "SceneTargetManager", not creatable.
  static KIV::Metadata::Class* GetMetadata();

 private:
  // The first object named name (its world transformation into world), or null; updates the common
  // ancestor with it.
  KIV::CObject3d* FindObject(const char* name, KIV::CObject3d* const* objects, int count, KIV::GMatrix& world);
  void RemoveRegistryEntry();

  Config* m_pConfig = nullptr;
  CObjectId m_ElementToSelectId;
  Element m_CurrentElement;
  KIV::CGrowableArray<Element> m_Elements;
  KIV::CObject3d* m_pCommonAncestor = nullptr;
  ElementConfig m_CommonAncestorConfig;
  bool m_bFirstObject = true;
  EventRegistry::EventNode* m_pEventNode = nullptr;
};

const KIV::Metadata::Enum* GetEnumMetadata(SceneTargetManager::CenterKind);
