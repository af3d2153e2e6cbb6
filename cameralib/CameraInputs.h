#pragma once
// The controls that cameras and behaviours read from the player's devices.
//
// CZL_Input: a pair of commands (positive and negative) of a named action map of the engine's input
// manager, read as one value in [-1, 1] (an action value of 128 is full input). CZL_ExtendedInput
// shapes that value (dead zone, response curve, optional integration, damping) and maps it to a
// range. CZL_ToogleInput is a single command read as a button: it fires on the frame it is pressed.
//
// A missing input manager, an empty action-map name or commands the map lacks read as 0. Inputs look
// their action map up again whenever "Input/ActionMapSwap" is raised (a player took another device).
#include "kiv/meta/BasicTypes.h"
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
class CInputManager;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace cameralib {

struct SZL_CameraData;

class CZL_Input {
 public:
  // "cameralib::CZL_Input::SZL_Params": the action map and the two command names (empty: none).
  struct SZL_Params {
    KIV::GString m_szActionMap;
    KIV::GString m_szPositiveCmdName;
    KIV::GString m_szNegativeCmdName;
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr const char* kActionMapSwapEvent = "Input/ActionMapSwap";

  // Unbound; listens to "Input/ActionMapSwap".
  CZL_Input();
  CZL_Input(const CZL_Input&) = delete;
  CZL_Input& operator=(const CZL_Input&) = delete;
  ~CZL_Input();

  // The record's three names, the view index of the context's camera manager (0 without one).
  void SetParams(SZL_CameraData& context, const SZL_Params& record);
  // Keeps the map name and the context's input manager. Without a manager or a map name the input
  // is unbound (handle and identifiers 0); otherwise the map is looked up and each identifier is the
  // hash of its name (0 for none), the two exchanged when the swap flag is set.
  void Bind(SZL_CameraData& context, const char* actionMap, const char* positive, const char* negative);
  // The map looked up again by name and view index (nothing without a manager).
  void Rebind();
  // Whether the bound map has the positive command, else the negative one.
  bool IsBound() const;
  // Positive value / 128 - negative value / 128; 0 while the context takes no input. Raises the
  // context's peak input magnitude and, for a value beyond 0.0001, restarts its idle time.
  float GetValue(SZL_CameraData& context) const;

  void SetSwap(bool swap) { m_bSwap = swap; }
  bool IsSwapped() const { return m_bSwap; }
  const char* GetActionMapName() const { return m_ActionMap.c_str(); }
  int GetViewIndex() const { return m_iViewIndex; }
  int GetActionMapHandle() const { return m_iActionMap; }
  KIV::uint64 GetPositiveId() const { return m_uPositive; }
  KIV::uint64 GetNegativeId() const { return m_uNegative; }

 private:
  KIV::GString m_ActionMap;
  int m_iViewIndex = 0;
  KIV::CInputManager* m_pInput = nullptr;
  KIV::uint64 m_uPositive = 0;
  KIV::uint64 m_uNegative = 0;
  int m_iActionMap = 0;
  bool m_bSwap = false;
  RegistryMethodHandler<CZL_Input, void> m_SwapHandler;
};

class CZL_ExtendedInput {
 public:
  // "cameralib::CZL_ExtendedInput::SZL_Params" (parent: the input record).
  struct SZL_Params : CZL_Input::SZL_Params {
    bool m_bCumulative = false;   // the shaped input is a speed integrated into the value
    bool m_bUseGameTime = false;  // else the real time step
    float m_fSpeed = 0.33333334f; // per second at full input (cumulative)
    float m_fSensibility = 1.0f;  // exponent of the response curve
    float m_fDeathZone = 0.0f;    // fraction of full input
    float m_fFilterHalvingTime = 0.0f;
    float m_fMinValue = -1.0f;
    float m_fMaxValue = 1.0f;
    float m_fDefaultValue = 0.0f;  // at rest (not cumulative)
    static KIV::Metadata::Class* GetMetadata();
  };

  // No record; the filter (halving time 0, 1/60 s steps) and the accumulated value at 0.
  CZL_ExtendedInput();

  // Binds the input, keeps the record (not owned), filter halving time from the record, filter and
  // accumulated value at 0.
  void SetParams(SZL_CameraData& context, const SZL_Params* record);
  // The same, starting from an output value: the filter and the accumulated value at 2 f - 1, f the
  // value's place in the record's range.
  void SetParams(SZL_CameraData& context, const SZL_Params* record, float initialValue);
  // The shaped, damped value in the record's range; 0 without a record.
  float GetValue(SZL_CameraData& context);
  // The context's game or real step by the record; 0 without a record.
  float GetTimeStep(const SZL_CameraData& context) const;

  CZL_Input& GetInput() { return m_Input; }
  const CZL_Input& GetInput() const { return m_Input; }
  const SZL_Params* GetParams() const { return m_pParams; }
  float GetAccumulated() const { return m_fAccumulated; }

 private:
  CZL_Input m_Input;
  const SZL_Params* m_pParams = nullptr;
  HalvingTimeFilter m_Filter;
  float m_fAccumulated = 0.0f;
};

class CZL_ToogleInput {
 public:
  // "cameralib::CZL_ToogleInput::SZL_Params": texts owned by the record (engine allocator).
  struct SZL_Params {
    SZL_Params() = default;
    SZL_Params(const SZL_Params&) = delete;
    SZL_Params& operator=(const SZL_Params&) = delete;
    ~SZL_Params();
    char* m_szActionMap = nullptr;
    char* m_szCommandName = nullptr;
    float m_fThereshold = 0.5f;  // fraction of full input that counts as pressed
    static KIV::Metadata::Class* GetMetadata();
  };

  CZL_ToogleInput() = default;

  // The context's input manager; threshold in action units, int(threshold x 128 + 0.48); released.
  // A map name gives the map of the camera manager's view index and the command's hash; no manager
  // or no map name leaves it unbound.
  void Bind(SZL_CameraData& context, const char* actionMap, const char* command, float threshold);
  void SetParams(SZL_CameraData& context, const SZL_Params& record);
  // True on the query where the command is at or above the threshold after having been below it at
  // the last query. False without input, manager or command.
  bool WasTriggered(SZL_CameraData& context);

  int GetThreshold() const { return m_iThreshold; }
  KIV::uint64 GetCommandId() const { return m_uCommand; }
  int GetActionMapHandle() const { return m_iActionMap; }

 private:
  KIV::CInputManager* m_pInput = nullptr;
  int m_iActionMap = 0;
  int m_iThreshold = 0;
  KIV::uint64 m_uCommand = 0;
  bool m_bLastState = false;
};

}  // namespace cameralib
