#pragma once
// Animation projects: INI files whose "startScript" (section "General") lists the kit files to load,
// and the resource object that keeps the loaded projects by file identifier.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "animation/motion/MotionSet.h"

namespace AnimKit {
class Actor;
class ActorInstance;
class BlendSetup;
class MotionSet;
}  // namespace AnimKit

namespace GCLib {

struct AKITProjectCommand {
  enum Kind : uint32_t {
    kImportActor = 0,
    kCreateActorInstance = 1,
    kAddAttachment = 2,
    kImportMotion = 3,
    kLoadBlendSetup = 4,
    kLoadMotionSet = 5,
  };
  uint32_t kind = kImportActor;
  std::string filePath;  // separators turned into backslashes
  uint64_t pathHash = 0;
  std::string actorId;   // kind 1
  float position[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t attachmentIndex = 0;  // kind 2
  int32_t attachToIndex = 0;
  std::string nodeName;
};

// A kit file read into memory while its project loads.
struct AKITMemoryFile {
  uint64_t pathHash = 0;
  unsigned char* data = nullptr;
  uint32_t size = 0;
};
using AKITMemoryFiles = std::vector<AKITMemoryFile>;

// Serves a motion set's entries from the project's files in memory; unbound (null list) it loads
// nothing.
class LoadFromMemoryCallback : public AnimKit::MotionSetCallback {
 public:
  explicit LoadFromMemoryCallback(AnimKit::MotionSet* set) : AnimKit::MotionSetCallback(set) {}
  AnimKit::Motion* LoadMotion(AnimKit::MotionSetEntry* entry) override;
  void Bind(const AKITMemoryFiles* files) { m_files = files; }

 private:
  const AKITMemoryFiles* m_files = nullptr;
};

class AKITProject {
 public:
  static constexpr int kMaxPathLength = 259;

  AKITProject() = default;
  ~AKITProject();
  AKITProject(const AKITProject&) = delete;
  AKITProject& operator=(const AKITProject&) = delete;

  // Reads the script; the media root defaults to the project's folder. False for a null path, an
  // unreadable file, a missing "startScript" or a script not wrapped in double quotes.
  bool ReadProjectFile(const char* path, const char* mediaRoot);
  // Loads the listed files under the animation lock; with a master actor, only the actor file of
  // that name. Files that cannot be read are left out.
  bool Load(const char* masterActor);
  void Clear();

  const std::string& GetPath() const { return m_path; }
  const std::string& GetMediaRoot() const { return m_mediaRoot; }
  const std::vector<AKITProjectCommand>& GetCommands() const { return m_commands; }
  const std::vector<AnimKit::Actor*>& GetActors() const { return m_actors; }
  const std::vector<AnimKit::MotionSet*>& GetMotionSets() const { return m_motionSets; }
  const std::vector<AnimKit::BlendSetup*>& GetBlendSetups() const { return m_blendSetups; }

  // The commands of a script text (already unwrapped); lines that match no command or do not parse
  // are left out.
  static std::vector<AKITProjectCommand> ParseScript(const std::string& script);

 private:
  void Preload(const char* masterActor);
  const AKITMemoryFile* FindFile(uint64_t hash) const;
  void FreeFiles();

  std::string m_path;
  std::string m_mediaRoot;
  std::vector<AKITProjectCommand> m_commands;
  AKITMemoryFiles* m_files = nullptr;  // only while loading
  std::vector<AnimKit::Actor*> m_actors;
  std::vector<AnimKit::MotionSet*> m_motionSets;
  std::vector<AnimKit::BlendSetup*> m_blendSetups;
  std::vector<AnimKit::ActorInstance*> m_actorInstances;
};

// Turns separators into backslashes.
std::string NormaliseKitPath(const std::string& path);

}  // namespace GCLib

// The object of the animation resource: projects by file identifier (sorted), owned.
class AKITEntry {
 public:
  AKITEntry() = default;
  ~AKITEntry();
  AKITEntry(const AKITEntry&) = delete;
  AKITEntry& operator=(const AKITEntry&) = delete;

  // Takes the project; a second project under one identifier replaces (and destroys) the first.
  void AddProject(uint64_t fileId, GCLib::AKITProject* project);
  GCLib::AKITProject* FindProject(uint64_t fileId) const;
  int GetProjectCount() const { return static_cast<int>(m_projects.size()); }
  void Clear();

 private:
  std::vector<std::pair<uint64_t, GCLib::AKITProject*>> m_projects;
};

