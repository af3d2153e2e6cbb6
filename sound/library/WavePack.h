#pragma once
// CWavePack: the waves of one sound library, read from its description file, and the engine wave
// bank that holds their samples.
#include "genericlib/CObjectId.h"
#include <string>

#include "kiv/core/Types.h"

namespace KIV {
class CXWaveBank;
}

struct CWave {
  std::string m_resourceName;
  std::string m_fileName;
  bool m_b3D = false;
  CObjectId m_channelId;
  float m_fAttenuator = 1.0f;
  KIV::uint32* m_handles = nullptr;  // one per audio channel, the first is the bank entry
  KIV::uint8 m_channelCount = 0;
  CWave* m_pNext = nullptr;

  CWave() = default;
  CWave(const CWave&) = delete;
  CWave& operator=(const CWave&) = delete;
  ~CWave() { delete[] m_handles; }
  KIV::uint32 GetBankHandle() const { return m_handles != nullptr ? m_handles[0] : 0; }
};

class CWavePack {
 public:
  static constexpr int kNameSize = 256;
  static constexpr int kTextLength = 255;

  CWavePack() = default;
  ~CWavePack() { Unload(); }
  CWavePack(const CWavePack&) = delete;
  CWavePack& operator=(const CWavePack&) = delete;

  // Reads the description file and loads its bank; true on success.
  bool Load(const char* name, bool report);
  void Unload();

  CWave* GetWave(int index) const;
  int GetWaveCount() const { return m_waveCount; }
  bool IsLoaded() const { return m_bLoaded; }
  bool IsStreamed() const { return m_bStreamed; }
  const char* GetName() const { return m_szName; }
  KIV::CXWaveBank* GetBank() const { return m_pBank; }

 private:
  CWave* AppendWave();

  int m_waveCount = 0;
  char m_szName[kNameSize] = {};
  bool m_bLoaded = false;
  bool m_bStreamed = false;
  CWave* m_pFirst = nullptr;
  CWave* m_pLast = nullptr;
  KIV::CXWaveBank* m_pBank = nullptr;
};
