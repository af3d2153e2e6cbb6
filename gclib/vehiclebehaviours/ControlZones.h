#pragma once
// Control zones: named points and planes laid over a vehicle's bounding box in box-relative
// coordinates, so one description fits every model. ControlZonesSettings is the record of
// "data\ControlZonesSettings.xml" each race vehicle reads; the dirt and damage behaviours ask it for
// the placed geometry of the twelve standard zones and are told when the zones were placed again.
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}
namespace GCLib {
class GraphicComponentInterface;
}

inline constexpr const char* kControlZonesSettingsFile = "data\\ControlZonesSettings.xml";
inline constexpr const char* kControlZonesRegistryName = "GraphicsManager.ControlZonesSettings";

// Told, with no argument, that the zones were placed.
class ControlZoneObserver {
 public:
  virtual ~ControlZoneObserver() = default;
  virtual void OnControlZonesPlaced() = 0;
};

class ControlZone {
 public:
  virtual const KIV::uint64& GetClassId() const;
  virtual ~ControlZone() = default;
  // scale: the box's extents; offset: its minimum corner; sideways: the zone measures across the
  // vehicle (the middle zones and the median plane).
  virtual void Place(const float scale[3], const float offset[3], bool sideways) = 0;
  // A point's placed position (fourth component 0), a plane's normal and distance.
  virtual void GetGeometry(float out[4]) const = 0;
  virtual float GetRadius() const { return 0.0f; }

  static const KIV::uint64& StaticClassId();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId ID;
  bool DrawDebugInfo = false;
};

class ControlPoint : public ControlZone {
 public:
  const KIV::uint64& GetClassId() const override;
  void Place(const float scale[3], const float offset[3], bool sideways) override;
  void GetGeometry(float out[4]) const override;
  float GetRadius() const override { return m_placedRadius; }

  static const KIV::uint64& StaticClassId();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 Position{0.0f, 0.0f, 0.0f};
  float Radius = 0.0f;

 private:
  float m_placed[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_placedRadius = 0.0f;
};

class ControlPlane : public ControlZone {
 public:
  const KIV::uint64& GetClassId() const override;
  void Place(const float scale[3], const float offset[3], bool sideways) override;
  void GetGeometry(float out[4]) const override;

  static const KIV::uint64& StaticClassId();
  static KIV::Metadata::Class* GetMetadata();

  float d = 0.0f;

 private:
  float m_plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class ControlZonesSettings {
 public:
  enum ESlot {
    kFrontLeft,
    kFrontCenter,
    kFrontRight,
    kMiddleLeft,
    kMiddleRight,
    kRearLeft,
    kRearCenter,
    kRearRight,
    kTopCenter,
    kFront,
    kRear,
    kMedian,
    kSlotCount
  };
  static const char* const kSlotNames[kSlotCount];

  ControlZonesSettings();
  // The zones last to first, then the observer list and the array.
  ~ControlZonesSettings();
  ControlZonesSettings(const ControlZonesSettings&) = delete;
  ControlZonesSettings& operator=(const ControlZonesSettings&) = delete;

  // Resolves the named slots on the first call, then keeps the object.
  void Bind(GCLib::GraphicComponentInterface* object);
  GCLib::GraphicComponentInterface* GetBoundObject() const { return m_pBound; }
  // Places every zone over the bound object's model box and tells the observers; nothing unbound.
  void PlaceZones();
  // At every race start: the zones are placed again.
  void Restart() { PlaceZones(); }
  // A slot above 11 or one naming no zone gives (0, 0, 0, 0).
  void GetZoneGeometry(int slot, float out[4]) const;
  // The FRONT, REAR and MEDIAN planes, in that order: what sector-shaded materials are split by.
  void GetControlPlanes(float out[3][4]) const;
  // The zone of a named slot, or null.
  ::ControlZone* GetSlotZone(int slot) const;
  PublisherHelper<ControlZoneObserver>& GetObservers() { return m_Observers; }

  // The vehicle's record from the file (null when it cannot be read), freed with Destroy.
  static ControlZonesSettings* Load(const char* path = kControlZonesSettingsFile);
  // Why the last Load gave no record though its file read: "the control zone settings \"<path>\" are
  // refused: \"<field path>\" is not a finite number"; "" after a sound load.
  static const std::string& GetLoadRefusal() { return LoadRefusal(); }
  static void Destroy(ControlZonesSettings* settings);
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<::ControlZone*> Zones;  // "ControlZone": owned, created by their "ZoneType"
  bool ForceUpdate = false;

 private:
  static std::string& LoadRefusal();
  void ResolveSlots();
  // The model box of the bound object; false when it has none.
  bool GetBoundBox(float min[3], float max[3]) const;

  GCLib::GraphicComponentInterface* m_pBound = nullptr;
  PublisherHelper<ControlZoneObserver> m_Observers{8};
  int m_Slots[kSlotCount];
  bool m_bSlotsResolved = false;
};
