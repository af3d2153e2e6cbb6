#pragma once
// The social network page ("SocialNetworkData"): the week's feeds ("Feeds": poster, text,
// poster's picture). Opening the page clears the laptop's social notification.
#include "screens/common/PageContract.h"

class CareerSocialNetworkController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerSocialNetworkController"
  static constexpr const char* kDataView = "SocialNetworkData";
  explicit CareerSocialNetworkController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  bool Fill();
};
