#pragma once
// CZL_ZNavigationObj: the placed object of a button instance. It carries the pad navigation state
// (current, previous and the one whose children the button shows), registers with its movie's
// navigation manager and lets the focus go when it is cleared, moved or disabled. Names starting with
// "DEFAULT_" make it the page's first focus; "PCBTN_" names are button prompts that never take it.
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"

class CZL_ZFlashFile;
class CZL_ZNavigationMng;

class CZL_ZNavigationObj : public CZL_ZPlacedObj, public IZL_ZNavigable {
 public:
  // The state actions a bound program object receives.
  static const KIV::CObjectId kGoToStateUp;    // "FlinxActionGoToStateUp"
  static const KIV::CObjectId kGoToStateOver;  // "FlinxActionGoToStateOver"
  static const KIV::CObjectId kGoToStateDown;  // "FlinxActionGoToStateDown"

  CZL_ZNavigationObj(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZFlashFile* file, CZL_ZNavigationMng* manager);
  ~CZL_ZNavigationObj() override;

  // A new object from the player's navigation objects' pool (null when none could be had);
  // CZL_ZPlacedObj::Destroy gives it back.
  static CZL_ZNavigationObj* Create(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZFlashFile* file,
                                    CZL_ZNavigationMng* manager);

  // The placed object's operations.
  void Refresh() override;
  void SetName(const char* name) override;
  void Clear() override;
  void Frame(float dt) override;
  void Rewind() override;
  void UpdateEnable(bool parentEnabled) override;
  void DeleteChildren() override;
  CZL_ZNavigationObj* AsNavigationObj() override { return this; }

  // IZL_ZNavigable.
  void ChangeState(KIV::uint8 state) override;
  KIV::uint8 GetState() const override { return m_uState; }
  void SetState(KIV::uint8 state) override;
  CZL_ZPlacedObj* GetPlacedObject() override { return this; }
  CZL_ZCharacter* GetCharacter() override { return CZL_ZPlacedObj::GetCharacter(); }
  void GetBounds(ZRect* out) override;
  IZL_ZInterfaceA* GetProgramObject() override { return GetCallbackInterface(); }
  bool IsPointInside(const KIV::GVector2& point) override;
  bool Intersection(const KIV::GVector3& start, const KIV::GVector3& direction, KIV::GVector3* hit) override;
  KIV::GVector3 GetMiddlePoint() override;
  bool IsVisibleAndEnabled() override { return IsVisible() && IsEnabled(); }
  bool CanFocus() override { return m_bFocusable != 0 && IsVisibleAndEnabled(); }
  const char* GetName() override { return CZL_ZPlacedObj::GetName(); }
  KIV::int32 GetDefaultIndex() override { return m_iDefaultIndex; }

  KIV::uint8 GetPreviousState() const { return m_uPreviousState; }
  KIV::uint8 GetDisplayedState() const { return m_uDisplayedState; }
  void SetDisplayedState(KIV::uint8 state) { m_uDisplayedState = state; }
  bool HasChanged() const { return m_bChanged != 0; }
  void SetNavFlag(KIV::uint8 flag) { m_uNavFlag = flag; }
  KIV::uint8 GetNavFlag() const { return m_uNavFlag; }
  bool IsFocusable() const { return m_bFocusable != 0; }
  CZL_ZNavigationMng* GetNavigationManager() const { return m_pManager; }
  CZL_ZFlashFile* GetFlashFile() const { return m_pFile; }

 private:
  bool IsFocus() const;
  void ResetNavigationState();

  KIV::uint8 m_uState = kUp;
  KIV::uint8 m_uPreviousState = kUp;
  KIV::uint8 m_uDisplayedState = 0;
  KIV::uint8 m_bChanged = 1;
  KIV::uint8 m_uNavFlag = 1;
  KIV::uint8 m_bFocusable = 1;
  KIV::int32 m_iDefaultIndex = -1;
  CZL_ZNavigationMng* m_pManager;
  CZL_ZFlashFile* m_pFile;
};
