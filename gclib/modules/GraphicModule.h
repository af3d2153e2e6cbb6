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

class CZL_XmlElement;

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

template <int N>
struct NotifyParams : HandleParams {
  NotifyParams(const void* sender, std::uintptr_t argument) : HandleParams(N, sender, argument) {}
};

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

// The module classes by class identifier (creators take no argument; the set names the module).
using ModuleRegistry = KIV::TRegistry<IGraphicModule>;

}  // namespace GraphicModule
