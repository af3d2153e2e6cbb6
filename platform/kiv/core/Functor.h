#pragma once
// Engine functors: call targets handed to the engine as objects (for instance the input manager's
// device-event listeners). GFunctor itself is called without arguments (GFunctorC<C> calls a member
// function of a C object); GFunctor1<A1> and GFunctor2<A1, A2> are called with one and two arguments,
// GFunctor1C<C, A1> and GFunctor2C<C, A1, A2> call a member function of a C object with them. The engine keeps a pointer to the functor, never a copy:
// the functor must outlive its registration.

namespace KIV {

class GFunctor {
 public:
  virtual ~GFunctor() = default;
  // A functor made for arguments does nothing when called without.
  virtual void operator()() {}
};

template <class C>
class GFunctorC : public GFunctor {
 public:
  using Method = void (C::*)();

  GFunctorC() = default;
  GFunctorC(C* object, Method method) : m_object(object), m_method(method) {}

  void Bind(C* object, Method method) {
    m_object = object;
    m_method = method;
  }

  // An unbound functor does nothing.
  void operator()() override {
    if (m_object != nullptr && m_method != nullptr) (m_object->*m_method)();
  }

 private:
  C* m_object = nullptr;
  Method m_method = nullptr;
};

template <class A1>
class GFunctor1 : public GFunctor {
 public:
  using GFunctor::operator();
  virtual void operator()(A1 first) = 0;
};

template <class C, class A1>
class GFunctor1C : public GFunctor1<A1> {
 public:
  using Method = void (C::*)(A1);

  GFunctor1C() = default;
  GFunctor1C(C* object, Method method) : m_object(object), m_method(method) {}

  void Bind(C* object, Method method) {
    m_object = object;
    m_method = method;
  }
  C* GetObject() const { return m_object; }

  using GFunctor1<A1>::operator();
  // An unbound functor does nothing.
  void operator()(A1 first) override {
    if (m_object != nullptr && m_method != nullptr) (m_object->*m_method)(first);
  }

 private:
  C* m_object = nullptr;
  Method m_method = nullptr;
};

template <class A1, class A2>
class GFunctor2 : public GFunctor {
 public:
  using GFunctor::operator();
  virtual void operator()(A1 first, A2 second) = 0;
};

template <class C, class A1, class A2>
class GFunctor2C : public GFunctor2<A1, A2> {
 public:
  using Method = void (C::*)(A1, A2);

  GFunctor2C() = default;
  GFunctor2C(C* object, Method method) : m_object(object), m_method(method) {}

  void Bind(C* object, Method method) {
    m_object = object;
    m_method = method;
  }
  C* GetObject() const { return m_object; }

  using GFunctor2<A1, A2>::operator();
  // An unbound functor does nothing.
  void operator()(A1 first, A2 second) override {
    if (m_object != nullptr && m_method != nullptr) (m_object->*m_method)(first, second);
  }

 private:
  C* m_object = nullptr;
  Method m_method = nullptr;
};

// Functors with a result. GRetFunctor<R>::Call() answers an R; called without arguments it drops the
// result. GRetFunctor1<R, A> adds a call with one argument; GRetFunctor1C<R, C, A> calls a member
// function of a C object, with the stored argument or the given one.
template <class R>
class GRetFunctor : public GFunctor {
 public:
  virtual R Call() = 0;
  void operator()() override { (void)Call(); }
};

template <class R, class A>
class GRetFunctor1 : public GRetFunctor<R> {
 public:
  using GRetFunctor<R>::Call;
  virtual R Call(A argument) = 0;
};

template <class R, class C, class A>
class GRetFunctor1C : public GRetFunctor1<R, A> {
 public:
  using Method = R (C::*)(A);

  GRetFunctor1C() = default;
  explicit GRetFunctor1C(Method method) : m_method(method) {}

  // An unbound functor answers a default R.
  R Call() override { return Call(m_data); }
  R Call(A argument) override {
    if (m_owner == nullptr || m_method == nullptr) return R{};
    return (m_owner->*m_method)(argument);
  }
  virtual void SetOwner(C* owner) { m_owner = owner; }
  virtual void SetOwnerAgain(C* owner) { m_owner = owner; }
  virtual void SetData(A argument) { m_data = argument; }
  C* GetOwner() const { return m_owner; }

 private:
  C* m_owner = nullptr;
  Method m_method = nullptr;
  A m_data{};
};

}  // namespace KIV
