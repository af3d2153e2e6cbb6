#include "kiv/render/ParticleBehaviour.h"

namespace KIV {
namespace Particle {

IBehaviour::~IBehaviour() = default;

IBehaviour* BehaviourFactory::Create(uint32 classId) { return BehaviourRegistry::Instance().Create(classId); }

}  // namespace Particle
}  // namespace KIV
