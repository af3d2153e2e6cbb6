#include "app/input/ControllerConfig.h"

#include <cstring>

#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"

namespace {

const KIV::LogContext& ControllerConfigLog() {
  static const KIV::LogContext log("/GAME/INPUT");
  return log;
}

}  // namespace

SControllerConfig::~SControllerConfig() { ReleaseBuffer(); }

void SControllerConfig::SetActionMap(const char* mapName, KIV::int32 deviceIndex) {
  m_szActionMap = mapName;
  m_iDeviceIndex = deviceIndex;
}

bool SControllerConfig::EnsureBuffer() {
  if (m_pBuffer_WIP != nullptr) return true;
  void* block = KIV::IAllocator::Instance()->AllocateAligned(kBufferSize, kBufferAlignment, "", 0, "",
                                                              KIV::kAllocAligned);
  if (block == nullptr) return false;
  std::memset(block, 0, kBufferSize);
  m_pBuffer_WIP = static_cast<KIV::uint8*>(block);
  m_bOwnsBuffer = true;
  return true;
}

void SControllerConfig::ReleaseBuffer() {
  if (m_pBuffer_WIP != nullptr && m_bOwnsBuffer) {
    KIV::IAllocator::Instance()->FreeAligned(m_pBuffer_WIP, "", 0, "", KIV::kAllocAligned);
  }
  m_pBuffer_WIP = nullptr;
  m_bOwnsBuffer = false;
}

void SControllerConfig::CopyValues(const SControllerConfig& other) {
  if (&other == this) return;
  iControllerCfg = other.iControllerCfg;
  iNotVibration = other.iNotVibration;
  m_szActionMap = other.m_szActionMap;
  m_iDeviceIndex = other.m_iDeviceIndex;
  m_uiBufferSize_WIP = other.m_uiBufferSize_WIP;
  if (m_pBuffer_WIP != other.m_pBuffer_WIP) {
    ReleaseBuffer();
    m_pBuffer_WIP = other.m_pBuffer_WIP;
  }
  m_bOwnsBuffer = false;
}

void SControllerConfig::Serialize(ISettingsStream& stream) {
  KIV::CInputManager* manager = GetAppInputManager();
  const int map = manager != nullptr ? manager->FindActionMap(m_szActionMap, m_iDeviceIndex) : -1;
  const int mode = stream.GetMode();
  const char* mapName = m_szActionMap != nullptr ? m_szActionMap : "";

  if (mode == ISettingsStream::kModeMeasure) {
    KIV::uint32 size = 0;
    if (manager == nullptr || !manager->GetPrivateData(map, nullptr, size)) {
      ControllerConfigLog().Error("the bindings of \"%s\" of device %d cannot be measured", mapName, m_iDeviceIndex);
      stream.SetError(1);
    } else if (size > kBufferSize) {
      ControllerConfigLog().Error("the bindings of \"%s\" of device %d need %u bytes, more than %u", mapName,
                                  m_iDeviceIndex, size, kBufferSize);
      stream.SetError(1);
    } else {
      m_uiBufferSize_WIP = size;
    }
  }

  const bool haveBuffer = EnsureBuffer();
  if (mode == ISettingsStream::kModeSave) {
    // Fetched before the length is written, so that the length stored is the one of the data.
    KIV::uint32 size = kBufferSize;
    if (!haveBuffer || manager == nullptr || !manager->GetPrivateData(map, m_pBuffer_WIP, size) ||
        size > kBufferSize) {
      ControllerConfigLog().Error("the bindings of \"%s\" of device %d cannot be fetched", mapName, m_iDeviceIndex);
      stream.SetError(1);
    } else {
      m_uiBufferSize_WIP = size;
      // Nothing of older bindings is saved behind the current ones.
      std::memset(m_pBuffer_WIP + size, 0, kBufferSize - size);
    }
  }

  stream.SerializeValue("m_uiBufferSize_WIP", m_uiBufferSize_WIP);
  if (!haveBuffer) {
    ControllerConfigLog().Error("no memory for the bindings of \"%s\" of device %d", mapName, m_iDeviceIndex);
    stream.SetError(1);
    return;
  }
  const bool moved = stream.SerializeBytes("m_pBuffer_WIP", m_pBuffer_WIP, kBufferSize);

  if (mode == ISettingsStream::kModeLoad) {
    if (!moved) {
      // The save ended before the bindings: the buffer still holds whatever was there before, which
      // must not reach the engine as if it had been loaded. The rest of the save is out of step.
      ControllerConfigLog().Error("the saved options (\"GameProgression\"): the bindings \"m_pBuffer_WIP\" of \"%s\" of device %d are cut short",
                                  mapName, m_iDeviceIndex);
      stream.SetError(1);
    } else if (m_uiBufferSize_WIP > kBufferSize) {
      // The length comes from the save: never hand the engine more than the buffer holds. The block
      // itself was read whole, so the values after it are still in step: only this device's
      // bindings are lost, never the player's other options.
      ControllerConfigLog().Error(
          "the saved options (\"GameProgression\"): \"m_uiBufferSize_WIP\" of \"%s\" of device %d claims %u bytes, "
          "more than %u: the device keeps its current bindings",
          mapName, m_iDeviceIndex, m_uiBufferSize_WIP, kBufferSize);
      m_uiBufferSize_WIP = 0;
    } else if (manager == nullptr) {
      // A reader without the engine (the results tool) only reads over the bindings.
    } else if (!manager->SetPrivateData(map, m_pBuffer_WIP, m_uiBufferSize_WIP)) {
      // The engine takes a block whole or not at all, so the map is as it was (the device's default
      // bindings at start-up); the other devices and options load on.
      ControllerConfigLog().Error(
          "the saved options (\"GameProgression\"): the bindings \"m_pBuffer_WIP\" of \"%s\" of device %d are refused: "
          "the device keeps its current bindings",
          mapName, m_iDeviceIndex);
    }
  }

  stream.SerializeByteValue("iNotVibration", iNotVibration);
  stream.SerializeByteValue("iControllerCfg", iControllerCfg);
}

SControllerConfig* SControllerConfigContainer::GetConfig(int device) {
  return device >= 0 && device < kConfigCount ? &m_configs[device] : nullptr;
}

const SControllerConfig* SControllerConfigContainer::GetConfig(int device) const {
  return device >= 0 && device < kConfigCount ? &m_configs[device] : nullptr;
}

void SControllerConfigContainer::CopyValues(const SControllerConfigContainer& other) {
  for (int i = 0; i < kConfigCount; ++i) m_configs[i].CopyValues(other.m_configs[i]);
}

void SControllerConfigContainer::Serialize(ISettingsStream& stream) {
  KIV::CInputManager* manager = GetAppInputManager();
  CZL_InputDeviceSwitcher* switcher = CZL_InputDeviceSwitcher::GetInstance();
  // Each device's maps at its own index while the bindings are written or read.
  if (manager != nullptr) {
    manager->SwapDevice(kGameActionMapName, 0, switcher->GetDevice());
    manager->SwapDevice(kOrbitScriptMapName, 0, switcher->GetDevice());
  }
  for (SControllerConfig& config : m_configs) stream.SerializeObject("sControllerCfg_uiPhysicPad", config);
  // Loading may change the saved device.
  stream.SerializeObject("roSwitcher", *switcher);
  if (manager != nullptr) {
    manager->SwapDevice(kGameActionMapName, 0, switcher->GetDevice());
    manager->SwapDevice(kOrbitScriptMapName, 0, switcher->GetDevice());
  }
}

void SControllerConfigContainer::UseGameActionMaps() {
  for (int device = 0; device < kConfigCount; ++device) m_configs[device].SetActionMap(kGameActionMapName, device);
}

bool SControllerConfigContainer::CanMoveBindings() const {
  KIV::CInputManager* manager = GetAppInputManager();
  if (manager == nullptr) return false;
  for (const SControllerConfig& config : m_configs) {
    if (config.GetActionMapName() == nullptr || manager->FindActionMap(config.GetActionMapName(), config.GetDeviceIndex()) < 0) {
      return false;
    }
  }
  return true;
}

