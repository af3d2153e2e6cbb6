#pragma once
// UI transition behaviours: a movie page hands its UI transitions to one of these.
//
// CZL_ZDefaultTransitionBehaviour asks (CanGoTo, answering 0) and raises (RaiseLabel, doing nothing).
// CZL_ZFSMMenuTransitionBehaviour passes both to the menu machine it serves: CanGoTo to
// MenuFSM::HandleLabel, RaiseLabel to MenuFSM::GoTo. One shared instance exists from load time; every
// menu state takes it when its machine is set, and it then serves that machine. A machine clears it
// when it is destroyed.
class MenuFSM;

class CZL_ZDefaultTransitionBehaviour {
 public:
  constexpr CZL_ZDefaultTransitionBehaviour() = default;
  virtual ~CZL_ZDefaultTransitionBehaviour() = default;
  virtual int CanGoTo(const char* label);
  virtual bool RaiseLabel(const char* label);
};

class CZL_ZFSMMenuTransitionBehaviour : public CZL_ZDefaultTransitionBehaviour {
 public:
  constexpr CZL_ZFSMMenuTransitionBehaviour() = default;

  // MenuFSM::HandleLabel's answer; 0 without a machine.
  int CanGoTo(const char* label) override;
  // MenuFSM::GoTo; true in every case.
  bool RaiseLabel(const char* label) override;

  void SetMachine(MenuFSM* machine) { m_pMachine = machine; }
  MenuFSM* GetMachine() const { return m_pMachine; }

  // The shared instance.
  static CZL_ZFSMMenuTransitionBehaviour& GetShared();

 private:
  MenuFSM* m_pMachine = nullptr;
};
