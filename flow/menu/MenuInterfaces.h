#pragma once
// The interfaces of the menu flow: how states, pages, behaviours and controllers raise labels on a
// menu machine, jump to its named labels and set its parameters, and how observers hear of its
// switches, requests, entries and exits.
#include "flow/menu/MenuTexts.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class FSMMenuState;

using FSMTagList = KIV::CGrowableArray<CObjectId>;

// Labels raised on a menu machine. PostLabel keeps the label for the machine's next update;
// ProcessLabel handles it at once.
class IFSMTransitionHandler {
 public:
  virtual ~IFSMTransitionHandler() = default;
  virtual void PostLabel(const char* label) = 0;
  virtual void ProcessLabel(const char* label) = 0;
  virtual void SendAction(const char* action) = 0;
};

// Jumps to the machine's named labels (a label names the state to go to).
class IFSMLabelHandler {
 public:
  virtual ~IFSMLabelHandler() = default;
  virtual void JumpToLabel(const char* label) = 0;
  virtual void PostJumpLabel(const char* label) = 0;
  // Whether the machine has the label (a jump to one it lacks does nothing).
  virtual bool HasLabel(const char* /*label*/) const { return true; }
};

struct FSMParameter {
  KIV::TString<char> Name;
  bool Value = false;

  static KIV::Metadata::Class* GetMetadata();
};

// The named boolean parameters of a menu machine, in the form in which game data keeps them.
struct FSMParameterList {
  KIV::CGrowableArray<FSMParameter> Parameters;

  // The entry of that name, or null.
  FSMParameter* Find(const char* name);
  const FSMParameter* Find(const char* name) const;

  static KIV::Metadata::Class* GetMetadata();
};

// The parameters that guard a machine's transitions.
class IFSMParameterHandler {
 public:
  virtual ~IFSMParameterHandler() = default;
  virtual void SetParameter(const char* name, bool value) = 0;
  virtual FSMParameterList& GetParameters() = 0;
};

// The observer of one menu machine. Identifiers are those of the states (the empty identifier when
// there is none); the tags are the states' "Tag" lists.
class MenuFSMEventsObserver {
 public:
  virtual ~MenuFSMEventsObserver() = default;
  // A forward switch is made.
  virtual void OnStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                              const FSMTagList& toTags);
  // Sent by a state on its entry.
  virtual void OnStateEntered(const CObjectId& state, const FSMTagList& tags);
  // A back switch is made (note the order of the tags).
  virtual void OnBackStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& toTags,
                                  const FSMTagList& fromTags);
  virtual void OnTransitionRequested(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                                     const FSMTagList& toTags);
  // Sent by a state on its exit.
  virtual void OnStateExited(const CObjectId& state, const FSMTagList& tags);
  virtual void OnBackRequested(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                               const FSMTagList& toTags);
};

// A named label of a menu machine: the state it jumps to.
struct FSMLabel {
  FSMText64 m_szName;
  FSMText64 m_szStateName;
};

// What the game director's observers hear of its game-flow states (FSMMenuState): the state, the name
// of the menu machine it runs, and for the menu machine's notifications the identifiers and tags of
// the states concerned (state: the state entered or left, or the state switched or requested to).
struct FSMMenuStateEvent {
  FSMMenuState* directorState = nullptr;
  const char* fsmName = "";
  CObjectId state;
  CObjectId from;
  CObjectId to;
  const FSMTagList* fromTags = nullptr;
  const FSMTagList* toTags = nullptr;
};

class FSMMenuStateEventsObserver {
 public:
  virtual ~FSMMenuStateEventsObserver() = default;
  // The game-flow state running the menu machine of that name was entered, or left.
  virtual void OnMenuFSMEntered(const char* fsmName);
  virtual void OnMenuFSMExited(const char* fsmName);
  // The six notifications of the menu machine, in MenuFSMEventsObserver's order.
  virtual void OnStateChanged(const FSMMenuStateEvent& event);
  virtual void OnStateEntered(const FSMMenuStateEvent& event);
  virtual void OnBackStateChanged(const FSMMenuStateEvent& event);
  virtual void OnTransitionRequested(const FSMMenuStateEvent& event);
  virtual void OnStateExited(const FSMMenuStateEvent& event);
  virtual void OnBackRequested(const FSMMenuStateEvent& event);
};
