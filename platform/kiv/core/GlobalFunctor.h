#pragma once
// Function objects bound to a global function whose argument slots are set one by one and which are
// then invoked with the stored arguments (the standings functions of the event containers are kept
// this way: bound once, given their three arguments, called).
#include "kiv/core/Functor.h"

namespace KIV {

template <class A1, class A2, class A3>
class GGlobalFunctor3 : public GFunctor {
 public:
  using Function = void (*)(A1, A2, A3);

  GGlobalFunctor3() = default;
  explicit GGlobalFunctor3(Function function) : m_function(function) {}

  void Bind(Function function) { m_function = function; }
  bool IsBound() const { return m_function != nullptr; }
  void SetArg1(A1 value) { m_a1 = value; }
  void SetArg2(A2 value) { m_a2 = value; }
  void SetArg3(A3 value) { m_a3 = value; }

  // An unbound functor does nothing.
  void operator()() const {
    if (m_function != nullptr) m_function(m_a1, m_a2, m_a3);
  }
  void Invoke() const { (*this)(); }

 private:
  Function m_function = nullptr;
  A1 m_a1{};
  A2 m_a2{};
  A3 m_a3{};
};

template <class A1, class A2, class A3, class A4>
class GGlobalFunctor4 : public GFunctor {
 public:
  using Function = void (*)(A1, A2, A3, A4);

  GGlobalFunctor4() = default;
  explicit GGlobalFunctor4(Function function) : m_function(function) {}

  void Bind(Function function) { m_function = function; }
  bool IsBound() const { return m_function != nullptr; }
  void SetArg1(A1 value) { m_a1 = value; }
  void SetArg2(A2 value) { m_a2 = value; }
  void SetArg3(A3 value) { m_a3 = value; }
  void SetArg4(A4 value) { m_a4 = value; }

  void operator()() const {
    if (m_function != nullptr) m_function(m_a1, m_a2, m_a3, m_a4);
  }
  void Invoke() const { (*this)(); }

 private:
  Function m_function = nullptr;
  A1 m_a1{};
  A2 m_a2{};
  A3 m_a3{};
  A4 m_a4{};
};

}  // namespace KIV
