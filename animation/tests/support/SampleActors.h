#pragma once
// Sample actors built in code for the kit's tests and benchmarks: a rider skeleton symmetric in
// x = 0, a helmet that hangs on its head and a glove that follows its hands as a skin.
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/mcore/Log.h"

namespace AnimKitSamples {

// The rider's bones: "Body" (a root for the mesh), the spine chain from "Pelvis" to "Head" and the
// "L_"/"R_" limbs; "Pelvis" is the motion-extraction node and PostCreateInit adds
// "AKIT_Trajectory" (23 nodes).
AnimKit::Actor* BuildSampleRider();
// "Helmet" with a "Visor", hung on the rider's "Head".
AnimKit::Actor* BuildHelmet();
// "L_Hand" and "R_Hand" as roots with a finger each: matched to the rider's hands by name.
AnimKit::Actor* BuildGlove();

// The names of the eight limb bones of one side, without the "L_"/"R_" prefix.
const std::vector<std::string>& LimbBoneNames();

// Base library and kit up for the life of the object; messages recorded.
class KitScope : public MCore::LogCallback {
 public:
  KitScope();
  ~KitScope() override;
  void Log(const char* text, MCore::LogLevel level) override;

  struct Message {
    std::string text;
    MCore::LogLevel level;
  };
  std::vector<Message> messages;
  size_t Count(const std::string& text) const;
  size_t CountContaining(const std::string& part) const;
};

}  // namespace AnimKitSamples
