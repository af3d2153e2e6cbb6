#pragma once
// The three small function objects through which bound properties and models reach the class that
// owns them, each bound once to one owner object and one member function of its class:
//  - UIPropertyFunctor1C<Class, T>: a property's setter; called with a value, calls the setter member.
//  - UIPropertyFunctorR<Class, T>: a property's getter; Call() answers the getter member's result.
//  - DataRequesterFunctor<Class>: a requester whose model change calls a member with the model.
// None owns or counts its owner: each is owned, through a property, a requester table or as a member,
// by the object it points to.
//
// A DataRequesterFunctor kept as a member and subscribed with IModel::AddBinder on a model that may
// outlive its owner must be taken off that model (IModel::RemoveBinder) in the owner's destructor:
// the model would otherwise call into a destroyed object at its next commit.
#include "kiv/core/Functor.h"
#include "widgets/dataview/IModel.h"

namespace Widgets::DataView {

template <class Class, class T>
class UIPropertyFunctor1C : public KIV::GFunctor1<T> {
 public:
  using Setter = void (Class::*)(T);

  explicit UIPropertyFunctor1C(Setter member) : setter(member) {}
  UIPropertyFunctor1C(const UIPropertyFunctor1C&) = delete;
  UIPropertyFunctor1C& operator=(const UIPropertyFunctor1C&) = delete;

  // Called without a value: nothing to hand over.
  void operator()() override {}
  void operator()(T value) override {
    if (owner != nullptr && setter != nullptr) (owner->*setter)(value);
  }
  void Invoke() { (*this)(); }
  void Invoke(T value) { (*this)(value); }
  virtual void SetOwner(Class* object) { owner = object; }
  virtual void SetOwnerAgain(Class* object) { owner = object; }

  Class* owner = nullptr;
  Setter setter;
};

template <class Class, class T>
class UIPropertyFunctorR : public KIV::GRetFunctor<T> {
 public:
  using Getter = T (Class::*)();

  explicit UIPropertyFunctorR(Getter member) : getter(member) {}
  UIPropertyFunctorR(const UIPropertyFunctorR&) = delete;
  UIPropertyFunctorR& operator=(const UIPropertyFunctorR&) = delete;

  T Call() override { return (owner->*getter)(); }
  virtual void SetOwner(Class* object) { owner = object; }
  virtual void SetOwnerAgain(Class* object) { owner = object; }

  Class* owner = nullptr;
  Getter getter;
};

template <class Class>
class DataRequesterFunctor : public IDataRequester, public KIV::GRetFunctor1C<bool, Class, IModel*> {
 public:
  using Member = bool (Class::*)(IModel*);

  explicit DataRequesterFunctor(Member member) : KIV::GRetFunctor1C<bool, Class, IModel*>(member) {}
  DataRequesterFunctor(Class* owner, Member member) : KIV::GRetFunctor1C<bool, Class, IModel*>(member) {
    this->SetOwnerAgain(owner);
  }
  DataRequesterFunctor(const DataRequesterFunctor&) = delete;
  DataRequesterFunctor& operator=(const DataRequesterFunctor&) = delete;

  void RequestChildViewData(void* argument) override { (void)argument; }
  void RequestData(void* argument) override { (void)argument; }
  // The member's answer, unchanged.
  bool OnModelChanged(IModel* model) override { return this->Call(model); }
};

}  // namespace Widgets::DataView
