#pragma once
// Testers' aids of official QA mode: the debug input items of "Data\Cheats.xml", which the
// application loads at start-up and updates every frame, and the holder of the on-screen
// information view.
namespace KIV {
class CInputManager;
}
namespace Input {
class InputItemContainer;
}
class OnScreenInfoView;

class CheatInputList {
 public:
  // The process's list, made empty on first use.
  static CheatInputList& Instance();

  CheatInputList() = default;
  CheatInputList(const CheatInputList&) = delete;
  CheatInputList& operator=(const CheatInputList&) = delete;
  ~CheatInputList();

  // In official QA mode only: reads the file as an "InputItemContainer" and keeps it (none when the
  // file does not read) with the input manager. Outside QA mode nothing changes.
  void Load(const char* path, KIV::CInputManager* inputManager);
  // In official QA mode, with a container and a manager: updates the items with a frame time of 0
  // and no context object.
  void Update();

  Input::InputItemContainer* GetContainer() const { return m_pContainer; }
  KIV::CInputManager* GetInputManager() const { return m_pInputManager; }
  // Drops the container and the manager (tests).
  void Clear();

 private:
  Input::InputItemContainer* m_pContainer = nullptr;
  KIV::CInputManager* m_pInputManager = nullptr;
};

// The application's on-screen information view (not owned), or null.
OnScreenInfoView* GetOnScreenInfoView();
void SetOnScreenInfoView(OnScreenInfoView* view);
