#pragma once
// The per-device key bindings of the options record, saved and loaded with it.
//
// SControllerConfig is one device's record (device keys 0 to 3 the pads, 4 the keyboard): the chosen
// controller configuration, the vibration switch, and the bindings of the device's action map as the
// engine hands them out (its private data, at most 6144 bytes). SControllerConfigContainer holds the
// five records and saves them with the device switcher. The options record names each record's action
// map and device (SetActionMap); CVEKSettings reaches them as CVEKSettings::SControllerConfig and
// CVEKSettings::SControllerConfigContainer.
//
// Saved form of a record, in order: "m_uiBufferSize_WIP" (32-bit, the length of the bindings),
// "m_pBuffer_WIP" (the whole 6144-byte buffer), "iNotVibration" (byte), "iControllerCfg" (byte).
// A loaded record is untrusted. A save that ends before the bindings fails the load (the stream's
// error 1). A length past the buffer or bindings the engine refuses are reported and skipped: that
// device's action map stays as it was and the rest of the save (the other devices, every other
// option) loads on.
//
// Main thread only.
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/SettingsStream.h"
#include "kiv/core/Types.h"

class SControllerConfig : public ISettingsSerializable {
 public:
  static constexpr KIV::uint32 kBufferSize = 6144;
  static constexpr KIV::uint32 kBufferAlignment = 32;

  SControllerConfig() = default;
  ~SControllerConfig() override;
  SControllerConfig(const SControllerConfig&) = delete;
  SControllerConfig& operator=(const SControllerConfig&) = delete;

  // Finds the action map (name and device index) in the engine's input manager and moves its
  // bindings: measuring asks for their size, saving fetches them, loading hands them back.
  void Serialize(ISettingsStream& stream) override;

  // The action map whose bindings this record keeps; the name is not copied.
  void SetActionMap(const char* mapName, KIV::int32 deviceIndex);
  const char* GetActionMapName() const { return m_szActionMap; }
  KIV::int32 GetDeviceIndex() const { return m_iDeviceIndex; }

  // Copies every value; the buffer is shared with other (not copied, and not freed by this record).
  void CopyValues(const SControllerConfig& other);

  // The binding buffer: null until the first serialisation, then kBufferSize bytes.
  const KIV::uint8* GetBuffer() const { return m_pBuffer_WIP; }
  KIV::uint32 GetBufferSize() const { return m_uiBufferSize_WIP; }

  KIV::uint8 iControllerCfg = 0;
  KIV::uint8 iNotVibration = 0;

 private:
  // Allocates the zeroed buffer when there is none; false when the allocation fails.
  bool EnsureBuffer();
  void ReleaseBuffer();

  const char* m_szActionMap = nullptr;
  KIV::int32 m_iDeviceIndex = -1;
  KIV::uint8* m_pBuffer_WIP = nullptr;
  KIV::uint32 m_uiBufferSize_WIP = 0;
  bool m_bOwnsBuffer = false;
};

// A save record of its own (the save base's class "save_game_Serializable"): the options record's
// save points at it, so the bindings are kept with the options.
class SControllerConfigContainer : public SaveSystem::Serializable {
 public:
  static constexpr int kConfigCount = 5;

  SControllerConfigContainer() = default;
  SControllerConfigContainer(const SControllerConfigContainer&) = delete;
  SControllerConfigContainer& operator=(const SControllerConfigContainer&) = delete;

  // Moves the active device's maps back to their own slot, serialises the five records (each as
  // "sControllerCfg_uiPhysicPad", device keys 0 to 4) and the switcher ("roSwitcher"), then brings
  // the maps of the switcher's device (as loaded) into slot 0.
  void Serialize(ISettingsStream& stream) override;
  // Copies the five records value by value (SControllerConfig::CopyValues).
  void CopyValues(const SControllerConfigContainer& other);

  // Every record takes the map "GameActionMap" of its own device.
  void UseGameActionMaps();
  // Whether every record's action map exists in the engine's input manager: only then can the
  // bindings be saved or read back.
  bool CanMoveBindings() const;

  // The record of a device key 0 to 4, null for another key.
  SControllerConfig* GetConfig(int device);
  const SControllerConfig* GetConfig(int device) const;

 private:
  SControllerConfig m_configs[kConfigCount];
};
