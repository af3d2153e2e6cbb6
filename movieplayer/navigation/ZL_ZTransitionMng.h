#pragma once
// CZL_ZTransitionMng: the screen transitions a movie asks for (a released named button, a widget).
// Each request waits in a table of 20 until the movie's next frame step; the movie's view, then the
// player's transition behaviour, decide what a name means: refused, at once, or after the movie's exit
// animation, which plays from "FRM_EXIT" (followed by the view's navigation number) or
// "FRM_<name>_EXIT" and completes the transition when the movie reaches its end.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CZL_ZDefaultTransitionBehaviour;
class CZL_ZFlashFile;
class CZL_ZPlacedObj;

struct ZTransitionEntry {
  static constexpr int kNameSize = 32;
  // Not terminated when the name fills it.
  char name[kNameSize] = {};
  KIV::int32 key = 0;
  CZL_ZPlacedObj* target = nullptr;
  KIV::CObjectId identifier;
  KIV::uint8 active = 0;
  KIV::int32 result = 0;

  // The name as a terminated text.
  void GetName(char out[kNameSize + 1]) const;
};

class CZL_ZTransitionMng {
 public:
  static constexpr int ZL_MAX_TRANSITION_PENDING = 20;
  enum Decision { kUndecided = -1, kRefused = 0, kAtOnce = 1, kAfterExit = 2 };
  static constexpr KIV::int32 kMovieEndKey = 100;

  explicit CZL_ZTransitionMng(CZL_ZFlashFile* file);

  void AddTransition(const char* name, KIV::int32 key, CZL_ZPlacedObj* target, const KIV::CObjectId& identifier);
  void Frame();
  // The movie reached its end: the running exit completes (true), or "MOVIEEND" is asked for and,
  // when taken, performed (true). False when nothing happened.
  bool OnMovieEnd();
  // Rewinding or reopening the movie: no entry, nothing pending or running.
  void Reset();

  bool IsPending() const { return m_uPending != 0; }
  KIV::uint8 GetPendingCount() const { return m_uPending; }
  KIV::int32 GetRunningExit() const { return m_iRunningExit; }
  const ZTransitionEntry& GetEntry(int index) const { return m_entries[index]; }
  int CountActive() const;
  // The one set here, else the player's.
  CZL_ZDefaultTransitionBehaviour* GetBehaviour() const;
  void SetBehaviour(CZL_ZDefaultTransitionBehaviour* behaviour) { m_pBehaviour = behaviour; }

 private:
  KIV::int32 Decide(const ZTransitionEntry& entry);
  void SetNavigationDisabled(bool on);
  void StartExit(const ZTransitionEntry& entry);

  ZTransitionEntry m_entries[ZL_MAX_TRANSITION_PENDING];
  KIV::uint8 m_uPending = 0;
  CZL_ZFlashFile* m_pFile;
  KIV::int32 m_iRunningExit = -1;
  CZL_ZDefaultTransitionBehaviour* m_pBehaviour = nullptr;
};
