#pragma once
// ActionRequest: what a view controller hands a data provider to carry an action out (store the
// chosen rider, ...): the provider found for an identifier and the action's arguments. A request is
// filled and sent as often as needed; every send empties its arguments.
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/GVariant.h"

class ActionRequest;

// The side of a data provider that carries actions out; it reads the arguments in order.
class IActionProvider {
 public:
  virtual ~IActionProvider() = default;
  virtual void DoAction(ActionRequest& request) = 0;
};

class ActionRequest {
 public:
  explicit ActionRequest(IActionProvider* provider = nullptr) : m_pProvider(provider) {}

  bool IsValid() const { return m_pProvider != nullptr; }
  void AddArgument(const KIV::GVariant& value) { m_arguments.PushBack(value); }
  // To the provider when there is one; the arguments are emptied in any case (their room stays).
  void Send();

  int GetArgumentCount() const { return m_arguments.Count(); }
  const KIV::GVariant& GetArgument(int index) const { return m_arguments[index]; }
  IActionProvider* GetProvider() const { return m_pProvider; }

 private:
  KIV::CGrowableArray<KIV::GVariant> m_arguments;
  IActionProvider* m_pProvider;
};
