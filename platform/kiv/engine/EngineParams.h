#pragma once
// The records the program hands to the engine at start-up, and the ones the engine hands back.
//
// These are in-memory records: they are passed by reference and never written to a file, so their
// layout is this build's own. The field order is the one the program fills them in.
#include "kiv/core/Types.h"

namespace KIV {

// Stamp of the start-up record; a record without it is refused by CEngine::Initialize.
inline constexpr uint32 kEngineParamsStamp = 0x000100C9;

// The engine's start-up record. The program clears it, fills it and passes it to
// CEngine::Initialize and CEngine::InitRenderDevice; CEngine::GetEngineParameters gives back the
// engine's copy, with the window and instance handles filled in.
//
// The headless engine keeps every value; those marked "kept" have no effect here.
struct SEngineParams {
  void* m_hWnd = nullptr;            // window handle (filled by the engine)
  void* m_hInstance = nullptr;       // instance handle (filled by the engine)
  uint32 m_uAdapterOrdinal = 0;      // kept; copied into the device settings
  int32 m_iBackgroundFrameDelay = 0; // kept; base of the delay used while in the background
  uint8 m_bCreateWindow = 0;         // kept
  uint8 m_bWindowVisible = 0;        // kept
  const char* m_szProductName = nullptr;  // window caption; the engine keeps its own copy
  uint32 m_uWidth = 0;               // back-buffer width
  uint32 m_uHeight = 0;              // back-buffer height
  uint32 m_uColourBits = 0;
  uint32 m_uDepthBits = 0;
  uint8 m_bFullScreen = 0;
  uint8 m_bWideScreen = 0;
  uint8 m_bFixedInternalSize = 0;    // render targets of a fixed size whatever the back buffer
  uint16 m_uMultiSampleType = 0;     // kept
  uint32 m_uRefreshRate = 0;         // 0: the display's own; copied into the device settings
  uint32 m_uPresentInterval = 0;     // copied into the device settings
  uint32 m_uDebugFlags = 0;          // kept
  const char* m_szLogConfigFile = nullptr;  // the engine keeps its own copy
  uint8 m_bEnableProfiler = 0;       // kept
  uint8 m_bEnableLog = 0;            // kept
  uint32 m_uStamp = kEngineParamsStamp;
  uint32 m_uWorkerThreads = 0;       // kept
  uint32 m_uEntityCapacity = 0;      // room reserved for behaviours (a hint, not a limit)
  uint32 m_uResourceCapacity = 0;    // kept
  uint32 m_uReserved = 0;            // kept
  uint32 m_uHeapSize = 0;            // kept
};

// The audio start record passed to CEngine::InitAudioDevice.
struct SAudioParams {
  static constexpr int kSettingsFileSize = 64;

  uint32 m_uDeviceFlags = 0;    // kept
  uint32 m_uDeviceIndex = 0;    // kept
  char m_szGlobalSettingsFile[kSettingsFileSize] = {};  // zero-terminated within the field
  uint8 m_bMute = 0;
  uint32 m_uVoices = 0;         // 0: the engine's default
};

// Presentation parameters of the render device, as the device-settings callback sees them.
struct SPresentParameters {
  uint32 BackBufferWidth = 0;
  uint32 BackBufferHeight = 0;
  uint32 BackBufferFormat = 0;
  uint32 BackBufferCount = 0;
  uint32 MultiSampleType = 0;
  uint32 MultiSampleQuality = 0;
  uint32 SwapEffect = 0;
  void* hDeviceWindow = nullptr;
  int32 Windowed = 0;
  int32 EnableAutoDepthStencil = 0;
  uint32 AutoDepthStencilFormat = 0;
  uint32 Flags = 0;
  uint32 FullScreen_RefreshRateInHz = 0;
  uint32 PresentationInterval = 0;
};

// Surface formats and creation flags the engine and the device-settings callback use.
inline constexpr uint32 kFormatA8R8G8B8 = 21;
inline constexpr uint32 kFormatX8R8G8B8 = 22;
inline constexpr uint32 kFormatD24S8 = 75;
inline constexpr uint32 kFormatD24X8 = 77;
inline constexpr uint32 kFormatD16 = 80;
inline constexpr uint32 kDeviceTypeHal = 1;
inline constexpr uint32 kCreateMultithreaded = 0x04;
inline constexpr uint32 kCreateHardwareVertexProcessing = 0x40;
inline constexpr uint32 kSwapEffectDiscard = 1;

// The device settings record handed to the device-settings callback (kind 11) before the render
// device is created. The engine creates the device from what the callback leaves in it.
struct SDeviceSettings {
  static constexpr uint32 kHeader = 9;  // version of this settings layout

  uint32 m_uHeader = kHeader;
  uint32 AdapterOrdinal = 0;
  uint32 DeviceType = 0;
  uint32 AdapterFormat = 0;
  uint32 BehaviorFlags = 0;
  SPresentParameters PresentParameters;
};

// The engine's record of the devices it found, as the launcher library reads it (its
// EngineDeviceInfo has the same members in the same order).
struct SDisplayMode {
  uint32 m_width = 0;
  uint32 m_height = 0;
  uint32 m_refreshRate = 0;  // hertz
  uint32 m_reserved[2] = {0, 0};
};

struct SAdapterInfo {
  const char* m_name = nullptr;
  uint8 m_unsupported = 0;
  uint64 m_videoMemory = 0;
  uint64 m_videoMemoryShared = 0;
  uint64 m_freeVideoMemory = 0;
  uint32 m_modeCount = 0;
  const SDisplayMode* m_modes = nullptr;
};

struct SAudioDeviceInfo {
  const char* m_name = nullptr;
};

struct SAdapterList {
  uint32 m_count = 0;
  uint32 m_capacity = 0;
  const SAdapterInfo* m_entries = nullptr;
};

struct SAudioDeviceList {
  uint32 m_count = 0;
  uint32 m_capacity = 0;
  const SAudioDeviceInfo* m_entries = nullptr;
};

struct SDeviceInfo {
  uint32 m_reserved = 0;
  SAdapterList m_adapters;
  SAudioDeviceList m_audioDevices;
};

}  // namespace KIV
