#pragma once
// The parameters of one call of the menu state machine: a chain of variant values linked by `next`,
// released as a whole when the call is over.
//
// Kinds: 1 and 6 hold a memory block from the engine allocator (raw storage), 7 an object that
// releases itself (an IObject), any other kind a plain value. Only an owned payload is freed.
#include "kiv/core/GrowableArray.h"

struct FSMParam;

// The variables a parameter may be registered in.
class FSMVariableList {
 public:
  // Registers the parameter (taking it out of the list it was in).
  void Add(FSMParam* param);
  // Takes the parameter out of this list; nothing when it is not in it.
  void Remove(FSMParam* param);
  int Count() const { return m_params.Count(); }
  bool Contains(const FSMParam* param) const { return m_params.Find(param) >= 0; }

 private:
  KIV::CGrowableArray<FSMParam*> m_params;
};

struct FSMParam {
  enum Kind : int {
    kKindValue = 0,
    kKindBlock = 1,
    kKindBlock2 = 6,
    kKindObject = 7,
  };

  void* payload = nullptr;
  bool ownsPayload = false;
  int kind = kKindValue;
  FSMVariableList* list = nullptr;
  FSMParam* next = nullptr;

  // Releases the parameters behind this one (last first) and unlinks them, then clears this one's
  // value (freeing an owned payload) and takes it out of its variable list.
  void ReleaseChain();
  // Frees an owned payload; the kind and the payload are reset in every case.
  void ClearValue();
};

// The parameter index links after first; null when the chain is shorter (which is logged).
FSMParam* GetFSMParam(FSMParam* first, int index);
