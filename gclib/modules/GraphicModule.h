#pragma once
// GraphicModule::IGraphicModule: a per-race graphic service that works across many game objects at
// once. The vehicle graphic manager creates modules by class identifier from "Data/GraphicManager.xml"
// (KIV::TRegistry<IGraphicModule>), lets each read its element, sends every module the notifications
// below, resets them with the race and updates them every frame around the graphic components.
//
// Notifications (NotifyParams<N>, code N): 0 a vehicle was added (the vehicle), 1 a vehicle is being
// removed (the vehicle), 2 a graphic component was registered (its component entry), 3 a registered
// component is being unregistered (the component), 4 a world was set (the world), 5 the world was
// taken away (0), 6 the race was set (the race).
#include <cstdint>

#include "genericlib/CObjectId.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"

class CAbsRace;
class CZL_BaseVehicle;
class CZL_XmlElement;

namespace KIV {
class CWorld;
}

namespace GraphicModule {

inline constexpr KIV::uint64 kStandardModuleId = KIV::Hash64("StandartModuleId");

struct HandleParams {
  HandleParams(KIV::int32 code, const void* sender, std::uintptr_t argument)
      : m_iCode(code), m_pSender(sender), m_Argument(argument) {}
  virtual ~HandleParams() = default;

  KIV::int32 m_iCode;
  const void* m_pSender;
  std::uintptr_t m_Argument;
};

// The record of one notification; its code is always N.
template <int N>
struct NotifyParams : HandleParams {
  static_assert(N >= 0 && N <= 6, "the module set sends codes 0 to 6");
  static constexpr int kCode = N;
  NotifyParams(const void* sender, std::uintptr_t argument) : HandleParams(N, sender, argument) {}
};

// The notification codes.
enum NotifyCode : KIV::int32 {
  kVehicleAdded = 0,
  kVehicleRemoved = 1,
  kComponentRegistered = 2,
  kComponentUnregistered = 3,
  kWorldSet = 4,
  kWorldCleared = 5,
  kRaceSet = 6,
};

// The class identifiers under which the module classes register (ModuleRegistry keys). A "ClassId"
// text of "Data/GraphicManager.xml" is one of these written as a hex literal.
namespace ClassIds {
inline constexpr KIV::uint64 kCameraObserverModule = 0x02A43DCF999C61AAull;
inline constexpr KIV::uint64 kRealtimeScreenModule = 0x2AB8D144B56C5AD4ull;
inline constexpr KIV::uint64 kCameraTargetSwitchTextureModule = 0x2BA4D9777B801A2Bull;
inline constexpr KIV::uint64 kWiperGraphicModule = 0x1DFBF0C9BF2C1716ull;
inline constexpr KIV::uint64 kHeightMapDeformationModule = 0x48300129CD34CD8Full;
inline constexpr KIV::uint64 kWaterInteractionModule = 0xB2136B2CB5ED33E8ull;
inline constexpr KIV::uint64 kBenderVolumeModule = 0x520C6D0DCDC6A333ull;
inline constexpr KIV::uint64 kSkidModule = 0xD02F7EC0CCFAD20Bull;
inline constexpr KIV::uint64 kLodSelectionModule = 0xEFBDCEB16FA234A1ull;
inline constexpr KIV::uint64 kAnimLodSelectionModule = 0x5F4971B0DC309D94ull;
inline constexpr KIV::uint64 kPhantomModule = 0x317DFBDA9329E835ull;
inline constexpr KIV::uint64 kAttachablePartModule = 0xDB7B2A4D170038C7ull;
inline constexpr KIV::uint64 kStateAnimationModule = 0x59A7011E7BFA789Full;
inline constexpr KIV::uint64 kParticleModule = 0x6F4DF3757846CD48ull;
inline constexpr KIV::uint64 kHeatModule = 0xFA41F1E43E9B49C2ull;
inline constexpr KIV::uint64 kStartingRaceEventModule = 0xFB832631EF181604ull;
inline constexpr KIV::uint64 kBikeInputFiller = 0x4E86AD5924F3BA75ull;
inline constexpr KIV::uint64 kRiderInputFiller = 0x2C53ADBD140F95FEull;
inline constexpr KIV::uint64 kAnimKitModule = 0x3D429CAB7188B2C2ull;
}  // namespace ClassIds

// The identifier of a "ClassId" text: a hex literal ("0x" and one to sixteen hex digits) is its value,
// any other text its name identifier (KIV::Hash64; empty or null: the empty name's).
KIV::uint64 ClassIdOfText(const char* text);

class IGraphicModule {
 public:
  // The name identifier of the element's "Name"; the attribute is "StandartModuleId" until set.
  explicit IGraphicModule(const CObjectId& name = CObjectId("")) : m_Name(name), m_Attribute(CObjectId::FromUInt64(kStandardModuleId)) {}
  virtual ~IGraphicModule() = default;
  IGraphicModule(const IGraphicModule&) = delete;
  IGraphicModule& operator=(const IGraphicModule&) = delete;

  virtual void OnNotify(const HandleParams& params) { (void)params; }
  virtual bool IsReady() const = 0;
  virtual KIV::uint64 GetClassId() const = 0;
  virtual void Reset() {}
  virtual void LoadConfig(CZL_XmlElement* element) { (void)element; }
  virtual void Update(float time, float deltaTime) = 0;
  virtual void PostUpdate(float time, float deltaTime) {
    (void)time;
    (void)deltaTime;
  }

  const CObjectId& GetName() const { return m_Name; }
  void SetName(const CObjectId& name) { m_Name = name; }
  const CObjectId& GetAttribute() const { return m_Attribute; }
  void SetAttribute(const CObjectId& attribute) { m_Attribute = attribute; }

 private:
  CObjectId m_Name;
  CObjectId m_Attribute;
};

// A module that follows vehicles, the world and the race: it decodes the set's notifications once and
// hands each hook its typed argument. The argument of a world set is the world as sent (a module wanting
// a derived world casts it itself); a code whose hook is not overridden, and the component codes, are
// ignored.
class VehicleWorldModule : public IGraphicModule {
 public:
  using IGraphicModule::IGraphicModule;

  void OnNotify(const HandleParams& params) override;

 protected:
  // The sender is the module set that sent the notification.
  virtual void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
    (void)vehicle;
    (void)sender;
  }
  virtual void OnVehicleRemoved(CZL_BaseVehicle* vehicle) { (void)vehicle; }
  virtual void OnWorldSet(KIV::CWorld* world) { (void)world; }
  virtual void OnWorldCleared() {}
  virtual void OnRaceSet(CAbsRace* race) { (void)race; }
};

// The base of the parsers that read a module's extra parameters from its element.
class XMLParamParser {
 public:
  XMLParamParser() = default;
  virtual ~XMLParamParser() = default;
  XMLParamParser(const XMLParamParser&) = delete;
  XMLParamParser& operator=(const XMLParamParser&) = delete;

  // False when the element does not give what the module needs.
  virtual bool Parse(CZL_XmlElement* element) = 0;
};

// The module classes by class identifier (creators take no argument; the set names the module).
using ModuleRegistry = KIV::TRegistry<IGraphicModule>;

}  // namespace GraphicModule
