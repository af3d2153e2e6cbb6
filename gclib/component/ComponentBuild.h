#pragma once
// Building a graphic component from its two configuration documents: the model-names document names
// the component class, the model objects it uses and the textures of their materials; the behaviour
// document adds the graphic items, behaviours and groups. Scene records add the objects of scenes
// loaded into the model world as items named after their files.
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {
class CWorld;
}

namespace GCLib {

class GraphicComponentInterface;

// One scene loaded into a model world: its path, and its objects with their nodes.
struct SceneRecord {
  struct Node {
    std::string name;
    std::string attachTo;
    std::vector<std::pair<std::string, std::string>> properties;
  };
  struct Object {
    std::string name;
    std::vector<Node> nodes;
  };
  std::string path;
  std::vector<Object> objects;
};

// The engine classes of the world objects that scenes make: a scene object and its nodes.
inline constexpr KIV::uint32 kSceneObjectClass = 0xD49FD7C1u;
inline constexpr KIV::uint32 kSceneNodeClass = 0xA3BB9B10u;

// The component of the model file's class, initialised from it on the model world; null when the file
// cannot be read or the class has no creator.
GraphicComponentInterface* CreateComponentFromModelConfig(const char* modelFile, KIV::CWorld* world,
                                                          KIV::uint64 inputClassId, const char* decoration);
// The same with the behaviour file's items, behaviours and groups (behaviourFile may be null) and the
// scene records' objects (scenes may be null).
GraphicComponentInterface* CreateComponentFromFiles(const char* modelFile, const char* behaviourFile,
                                                    const std::vector<SceneRecord>* scenes, KIV::CWorld* world,
                                                    const char* decoration);
// The item class of an item description's class text: "0x" and hex digits give the identifier itself,
// any other text its 32-bit name hash.
KIV::uint32 ItemClassIdOfText(const char* text);
// The scene records' items and objects on a built component.
void AttachSceneRecords(GraphicComponentInterface* component, const std::vector<SceneRecord>& scenes);

}  // namespace GCLib
