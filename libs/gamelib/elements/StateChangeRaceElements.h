#pragma once
// Small race elements that race configurations place in race states, so that they act on every entry
// into the state: a change to a named state (at once or on a named event), and a named metadata
// action invoked on a named object.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/BasicTypes.h"

class ChangeStateRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Empty: the change is made at activation.
    KIV::GString EventName;
    CObjectId NextState;
  };

  void Activate(void* context) override;
  // Later events do nothing (the handler stays on its path until subscribed again or destroyed).
  int Deactivate(void* context) override;

 private:
  void ChangeState();

  RegistryMethodHandler<ChangeStateRaceElement, void> m_handler;
};

class InvokeActionRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // The object's registry name, or a metadata path when it holds "/".
    KIV::GString Query;
    KIV::GString Action;
  };

  void Activate(void* context) override;
};
