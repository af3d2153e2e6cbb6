#pragma once
// The pools of the state machines and the log of the state-machine core.
//
// Transition lists and state lists take their entries from two program-wide fixed pools built before
// main (1024 lists / 3072 transitions, 150 lists / 1024 state references) and released at exit.
#include "flow/fsm/FixedPool.h"

namespace KIV {
class LogContext;
}

class CFSMState;
struct CFSMTransition;

using FSMTransitionPool = FixedPool<CFSMTransition>;
using FSMStateListPool = FixedPool<CFSMState*>;

inline constexpr int kFSMTransitionListCount = 1024;
inline constexpr int kFSMTransitionEntryCount = 3072;
inline constexpr int kFSMStateListCount = 150;
inline constexpr int kFSMStateEntryCount = 1024;

// The pools; null once torn down at exit (or when their storage could not be had).
FSMTransitionPool* GetFSMTransitionPool();
FSMStateListPool* GetFSMStateListPool();

// "/fsm/state": diagnostics of the state-machine core.
const KIV::LogContext& FSMCoreLog();
