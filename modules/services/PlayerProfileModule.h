#pragma once
// PlayerProfileModule: the pads of the local players, created by the main-menu controller. The
// first pad is the player whose options the option pages show. Every movie the movie player opens
// lets exactly the held pads navigate it.
#include "modules/ModuleInterfaces.h"
#include "movieplayer/player/ZL_ZPlayer.h"

class PlayerProfileModule : public IPlayerProfileModule, public CZL_ZPlayer::IFileObserver {
 public:
  static const ClassID s_ClassID;  // "PlayerProfileModule", parent "IPlayerProfileModule"
  static constexpr int kPadSlots = 4;
  // A player pad list holds one slot fewer than it has.
  static constexpr int kMaxPads = kPadSlots - 1;

  // Listens to the player's opened movies (null: none).
  explicit PlayerProfileModule(CZL_ZPlayer* player = nullptr);
  ~PlayerProfileModule() override;

  const ClassID& GetClassID() const override { return s_ClassID; }

  int GetFirstPad() override { return GetMainPad(); }
  void ClearPads() override { m_iPadCount = 0; }
  void ResetPads(int pad) override;
  void AddPad(int pad) override;
  void RemovePad(int pad) override;
  int GetMainPad() override { return m_iPadCount == 0 ? 0 : m_Pads[0]; }
  int GetPads(KIV::CGrowableArray<int>& pads) override;

  int GetPadCount() const { return m_iPadCount; }

  // A movie opened: with a navigation manager, only the held pads navigate it.
  void OnFileOpened(CZL_ZFlashFile* file) override;

 private:
  int m_iPadCount = 0;
  KIV::int32 m_Pads[kPadSlots] = {-1, -1, -1, -1};
  CZL_ZPlayer* m_pPlayer;
};
