#pragma once
// The typed handlers of the event registry: each binds an owner object and one of its member
// functions and turns the untyped event (firing node, parameter class, record) into a call of that
// member. They differ only in what the member receives:
//
//   RegistryMethodHandler<Owner, void>                  nothing
//   RegistryMethodHandler<Owner, int / char const*>     the value at the start of the record
//   RegistryMethodHandler<Owner, Params>                the record, by reference
//   RegistryMethodHandlerMultiple<Owner>                the firing node (one method, several paths;
//                                                       the node's PathId tells them apart)
//   RegistryMethodHandlerMultipleWithParam<Owner, P>    the record by reference, then the firing node
//   RegistryUntypedHandler<Owner>                       the firing node, the class and the record
//
// Use: Subscribe(path, class of Params), then Bind(owner, &Owner::Method). An unbound handler ignores
// events. The parameter class is not looked at: the record is taken as the declared Params. A handler
// that reads a record (a value or a record Params) ignores an event that comes without one, as timer
// clocks and plain raises send. Copies join the same node with their own reference (handler arrays).
// Each template leaves its node in its own destructor, before its call operation is gone, so a handler
// may be destroyed on another thread while its node is being fired.
#include <cstring>
#include <type_traits>

#include "genericlib/events/BoundMethod.h"
#include "genericlib/events/EventRegistry.h"

template <class Owner, class... Args>
class RegistryBoundHandler : public EventRegistry::AbstractHandler {
 public:
  // Stores both; neither subscribes nor checks anything.
  template <class Method>
  void Bind(Owner* owner, Method method) {
    m_owner = owner;
    m_method.Set(method);
  }
  // The same, under the name some callers use.
  template <class Method>
  void BindOwner(Owner* owner, Method method) {
    Bind(owner, method);
  }

  Owner* GetOwner() const { return m_owner; }

 protected:
  bool IsBound() const { return m_owner != nullptr && m_method.IsSet(); }
  void Call(Args... args) { m_method.Call(m_owner, args...); }

 private:
  Owner* m_owner = nullptr;
  BoundMethod<Owner, Args...> m_method;
};

namespace registry_handler_detail {
// A scalar Params is passed by value, read from the start of the record; a record by reference.
template <class Params>
using Argument = std::conditional_t<std::is_scalar_v<Params>, Params, Params&>;

template <class Params>
Argument<Params> Read(void* params) {
  if constexpr (std::is_scalar_v<Params>) {
    Params value;
    std::memcpy(&value, params, sizeof(Params));
    return value;
  } else {
    return *static_cast<Params*>(params);
  }
}
}  // namespace registry_handler_detail

template <class Owner, class Params>
class RegistryMethodHandler : public RegistryBoundHandler<Owner, registry_handler_detail::Argument<Params>> {
 public:
  RegistryMethodHandler() = default;
  RegistryMethodHandler(const RegistryMethodHandler&) = default;
  RegistryMethodHandler& operator=(const RegistryMethodHandler&) = default;
  ~RegistryMethodHandler() override { this->Leave(); }

  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void* params) override {
    if (!this->IsBound() || params == nullptr) return;
    this->Call(registry_handler_detail::Read<Params>(params));
  }
};

template <class Owner>
class RegistryMethodHandler<Owner, void> : public RegistryBoundHandler<Owner> {
 public:
  RegistryMethodHandler() = default;
  RegistryMethodHandler(const RegistryMethodHandler&) = default;
  RegistryMethodHandler& operator=(const RegistryMethodHandler&) = default;
  ~RegistryMethodHandler() override { this->Leave(); }

  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override {
    if (this->IsBound()) this->Call();
  }
};

template <class Owner>
class RegistryMethodHandlerMultiple : public RegistryBoundHandler<Owner, EventRegistry::EventNode*> {
 public:
  RegistryMethodHandlerMultiple() = default;
  RegistryMethodHandlerMultiple(const RegistryMethodHandlerMultiple&) = default;
  RegistryMethodHandlerMultiple& operator=(const RegistryMethodHandlerMultiple&) = default;
  ~RegistryMethodHandlerMultiple() override { this->Leave(); }

  void OnEvent(EventRegistry::EventNode* firingNode, const KIV::Metadata::Class*, void*) override {
    if (this->IsBound()) this->Call(firingNode);
  }
};

template <class Owner, class Params>
class RegistryMethodHandlerMultipleWithParam
    : public RegistryBoundHandler<Owner, Params&, EventRegistry::EventNode*> {
 public:
  RegistryMethodHandlerMultipleWithParam() = default;
  RegistryMethodHandlerMultipleWithParam(const RegistryMethodHandlerMultipleWithParam&) = default;
  RegistryMethodHandlerMultipleWithParam& operator=(const RegistryMethodHandlerMultipleWithParam&) = default;
  ~RegistryMethodHandlerMultipleWithParam() override { this->Leave(); }

  void OnEvent(EventRegistry::EventNode* firingNode, const KIV::Metadata::Class*, void* params) override {
    if (!this->IsBound() || params == nullptr) return;
    this->Call(*static_cast<Params*>(params), firingNode);
  }
};

template <class Owner>
class RegistryUntypedHandler
    : public RegistryBoundHandler<Owner, EventRegistry::EventNode*, const KIV::Metadata::Class*, void*> {
 public:
  RegistryUntypedHandler() = default;
  RegistryUntypedHandler(const RegistryUntypedHandler&) = default;
  RegistryUntypedHandler& operator=(const RegistryUntypedHandler&) = default;
  ~RegistryUntypedHandler() override { this->Leave(); }

  void OnEvent(EventRegistry::EventNode* firingNode, const KIV::Metadata::Class* paramClass, void* params) override {
    if (this->IsBound()) this->Call(firingNode, paramClass, params);
  }
};
