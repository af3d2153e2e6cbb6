/*
 * Turns the start script of a project file into a list of commands and loads the actors, motion
 * sets and blend setups they name through the animation kit, reading the files into memory first.
 * ReadProjectFile fills the command list and the media root, so it must run before Load. Load
 * buffers the files, hands them to the importer and drops the buffers again, while
 * LoadFromMemoryCallback answers the motion sets from those same buffers. Path hashes link the
 * commands, the buffers and the motion requests. The loaded objects belong to the project until
 * Clear, and AKITEntry owns whole projects by file id.
 */
#include "gclib/rideranimation/AKITProject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/PMorphMotion.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/motion/MotionManager.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"

namespace GCLib {
namespace {

// The log context is built on first use and then shared by the log lines of this file.
const KIV::LogContext& ProjectLog() {
  static const KIV::LogContext log("/GAME3D/ANIMATION/PROJECT");
  return log;
}

// What a loaded project brings, once per file: which geometry levels and face targets the actors
// have and how every motion is kept (keyframed, wavelet-compressed, morph weights).
void LogActor(const AnimKit::Actor& actor) {
  std::string targets;
  // Only level 0 is asked for morph targets, and an actor without levels or without a setup there
  // logs a count of 0. Two targets named A and B give ("A", "B") after the count; with none the
  // text stays empty.
  const AnimKit::MorphSetup* morphs = actor.GetNumLODLevels() > 0 ? actor.GetMorphSetup(0) : nullptr;
  const uint32_t count = morphs != nullptr ? morphs->GetNumMorphTargets() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    targets += i == 0 ? " (" : ", ";
    targets += std::string("\"") + morphs->GetMorphTarget(i)->GetName() + "\"";
  }
  if (count > 0) targets += ")";
  ProjectLog().Info("actor \"%s\": %u node(s), %u geometry level(s), %u morph target(s)%s", actor.GetFileName(),
                    actor.GetNumNodes(), actor.GetNumLODLevels(), count, targets.c_str());
}

// Goes through the set and, by recursion, its child sets. It must run after the motions were
// preloaded, because an entry whose motion is still null is reported as not loaded.
void LogMotions(const AnimKit::MotionSet& set) {
  for (uint32_t i = 0; i < set.GetNumMotionEntries(); ++i) {
    const AnimKit::MotionSetEntry* entry = set.GetMotionEntry(i);
    const AnimKit::Motion* motion = entry->GetMotion();
    if (motion == nullptr) {
      ProjectLog().Warning("motion \"%s\" of set \"%s\" did not load", entry->GetIdString(), set.GetName());
      continue;
    }
    ProjectLog().Info("motion \"%s\" of set \"%s\": %s, %.2f s", entry->GetIdString(), set.GetName(),
                      motion->GetTypeString(), static_cast<double>(motion->GetMaxTime()));
  }
  for (uint32_t i = 0; i < set.GetNumChildSets(); ++i) LogMotions(*set.GetChildSet(i));
}

// Size of the name buffers, with the closing zero. The %259s in ParseScript depends on it: 259
// characters plus the zero fill the 260, so the two must change together.
constexpr int kNamePartSize = 260;

// Prefixes end in a blank, so for the commands that take a path the opening quote must stand
// exactly at the prefix length. The comparison respects case and starts at the first character of
// the line, so an indented command is not recognised.
struct CommandRow {
  uint32_t kind;
  const char* prefix;
};
// The first row whose prefix starts a line decides its kind.
constexpr CommandRow kCommandRows[] = {
    {AKITProjectCommand::kImportActor, "ImportActor -filename "},
    {AKITProjectCommand::kCreateActorInstance, "CreateActorInstance -actorID "},
    {AKITProjectCommand::kAddAttachment, "AddAttachment -attachmentIndex "},
    {AKITProjectCommand::kImportMotion, "ImportMotion -filename "},
    {AKITProjectCommand::kLoadBlendSetup, "LoadBlendSetup -filename "},
    {AKITProjectCommand::kLoadMotionSet, "LoadMotionSet -filename "},
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Stepping over the inserted text keeps it from being searched again, which would never end
    // when the replacement contains the searched text. With a doubled backslash replaced by a
    // single one, four in a row become two, not one.
    at += to.size();
  }
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  // Text of blanks alone gives an empty string; past this point a last non-blank character surely
  // exists.
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The quoted path after the prefix: at most kMaxPathLength characters, closed by a double quote.
bool ParseQuotedPath(const std::string& line, size_t from, std::string& path) {
  if (from >= line.size() || line[from] != '"') return false;
  const size_t close = line.find('"', from + 1);
  // An unclosed or empty pair of quotes is refused, and path is left as it was. For "ab" starting
  // at 0 the closing quote is at 3, so the length is 3 - 0 - 1 = 2.
  if (close == std::string::npos || close == from + 1) return false;
  if (close - from - 1 > static_cast<size_t>(AKITProject::kMaxPathLength)) return false;
  path = line.substr(from + 1, close - from - 1);
  return true;
}

std::string FileNamePart(const char* path) {
  char name[kNamePartSize];
  char extension[kNamePartSize];
  SplitPath(path, nullptr, 0, nullptr, 0, name, sizeof name, extension, sizeof extension);
  return std::string(name) + extension;
}

// Linear search. The pointer leads into the vector, so it holds only until a file is added or the
// list is freed.
const AKITMemoryFile* FindIn(const AKITMemoryFiles* files, uint64_t hash) {
  if (files == nullptr) return nullptr;
  for (const AKITMemoryFile& file : *files) {
    if (file.pathHash == hash) return &file;
  }
  return nullptr;
}

}  // namespace

// The script paths and the motion file names asked for later both pass through here before
// hashing. Without the same separator on both sides, a/b and a\b would give different hashes and
// the buffered file would not be found.
std::string NormaliseKitPath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// ---- LoadFromMemoryCallback

AnimKit::Motion* LoadFromMemoryCallback::LoadMotion(AnimKit::MotionSetEntry* entry) {
  // m_files is null once Load has unbound the callback, so a later request gets no motion instead
  // of reading freed buffers.
  if (m_files == nullptr || entry == nullptr || m_motionSet == nullptr) return nullptr;
  const std::string name = NormaliseKitPath(m_motionSet->ConstructMotionFilename(entry).AsChar());
  const AKITMemoryFile* file = FindIn(m_files, KIV::Hash64(name.c_str()));
  AnimKit::Importer* importer = AnimKit::GetImporter();
  if (file == nullptr || importer == nullptr) return nullptr;
  // The extension picks the importer call, in any case; a name without a dot or with another
  // extension gives null.
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  AnimKit::Motion* motion = nullptr;
  if (strcasecmp(extension.c_str(), "xsm") == 0) {
    motion = importer->LoadSkeletalMotionFromMemory(file->data, file->size);
  } else if (strcasecmp(extension.c_str(), "xpm") == 0) {
    motion = importer->LoadProgressiveMorphMotionFromMemory(file->data, file->size);
  }
  if (motion != nullptr) motion->SetName(name.c_str());
  return motion;
}

// ---- AKITProject

AKITProject::~AKITProject() { Clear(); }

// Lines that match no prefix or whose arguments do not parse are dropped without stopping the
// rest, so the result can be shorter than the script. Commands keep script order.
std::vector<AKITProjectCommand> AKITProject::ParseScript(const std::string& script) {
  std::vector<AKITProjectCommand> commands;
  size_t start = 0;
  // The last line needs no line break: end becomes the script size, start goes one past it, and
  // the loop stops.
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(start, end - start);
    start = end + 1;
    const CommandRow* row = nullptr;
    for (const CommandRow& candidate : kCommandRows) {
      if (line.compare(0, std::strlen(candidate.prefix), candidate.prefix) == 0) {
        row = &candidate;
        break;
      }
    }
    if (row == nullptr) continue;
    AKITProjectCommand command;
    command.kind = row->kind;
    const size_t after = std::strlen(row->prefix);
    if (row->kind == AKITProjectCommand::kCreateActorInstance) {
      char actorId[kNamePartSize];
      float r[4];
      // The 11 values are one id, three positions, three scales and four rotation parts; a line
      // that yields fewer is skipped. The id ends at the first blank.
      if (std::sscanf(line.c_str(),
                      "CreateActorInstance -actorID %259s -xPos %f -yPos %f -zPos %f -xScale %f -yScale %f "
                      "-zScale %f -rot %f,%f,%f,%f",
                      actorId, &command.position[0], &command.position[1], &command.position[2], &command.scale[0],
                      &command.scale[1], &command.scale[2], &r[0], &r[1], &r[2], &r[3]) != 11) {
        continue;
      }
      command.actorId = actorId;
      std::copy(r, r + 4, command.rotation);
    } else if (row->kind == AKITProjectCommand::kAddAttachment) {
      int consumed = 0;
      // %n is not counted in the result. When the text after the second number differs, sscanf
      // still answers 2 but consumed stays 0, hence the separate test. Otherwise consumed is the
      // offset at which the quoted node name must begin.
      if (std::sscanf(line.c_str(), "AddAttachment -attachmentIndex %d -attachToIndex %d -attachToNode %n",
                      &command.attachmentIndex, &command.attachToIndex, &consumed) != 2 ||
          consumed == 0 || !ParseQuotedPath(line, static_cast<size_t>(consumed), command.nodeName)) {
        continue;
      }
    } else {
      std::string path;
      if (!ParseQuotedPath(line, after, path)) continue;
      command.filePath = NormaliseKitPath(path);
      command.pathHash = KIV::Hash64(command.filePath.c_str());
    }
    commands.push_back(std::move(command));
  }
  return commands;
}

// Nothing in the project changes until all checks have passed, so a false answer leaves it as it
// was. A further successful read replaces path and root but adds its commands to those already
// held.
bool AKITProject::ReadProjectFile(const char* path, const char* mediaRoot) {
  if (path == nullptr) return false;
  CZL_IniFile ini;
  if (!ini.Load(path)) return false;
  KIV::TString<char> value;
  if (!ini.GetTString("General", "startScript", value)) return false;
  std::string script = value.c_str();
  ReplaceAll(script, "\\\"", "\"");
  ReplaceAll(script, "\\n", "\n");
  ReplaceAll(script, "\\\\", "\\");
  script = Trim(script);
  // The script must still be wrapped in one outer pair of quotes after unescaping; a size of 2
  // would be the quotes alone.
  if (script.size() <= 2 || script.front() != '"' || script.back() != '"') return false;
  script = script.substr(1, script.size() - 2);

  std::string root;
  if (mediaRoot != nullptr) {
    root = mediaRoot;
  } else {
    // Without a given root, the drive and folder of the project file itself serve as the media
    // root.
    char drive[kNamePartSize];
    char folder[kNamePartSize];
    SplitPath(path, drive, sizeof drive, folder, sizeof folder, nullptr, 0, nullptr, 0);
    root = std::string(drive) + folder;
  }
  // The root goes in only after the escapes are resolved. Put in earlier, a root such as D:\new
  // would have its \n turned into a line break.
  ReplaceAll(script, "$(MEDIAROOT)", root);
  m_path = path;
  m_mediaRoot = root;
  std::vector<AKITProjectCommand> commands = ParseScript(script);
  for (AKITProjectCommand& command : commands) m_commands.push_back(std::move(command));
  return true;
}

const AKITMemoryFile* AKITProject::FindFile(uint64_t hash) const { return FindIn(m_files, hash); }

// With a master actor given, only the actor file of that name (folder ignored, any case) is
// buffered. Load then skips the other actors simply because they have no data.
void AKITProject::Preload(const char* masterActor) {
  for (const AKITProjectCommand& command : m_commands) {
    if (command.kind != AKITProjectCommand::kImportActor && command.kind != AKITProjectCommand::kImportMotion &&
        command.kind != AKITProjectCommand::kLoadBlendSetup && command.kind != AKITProjectCommand::kLoadMotionSet) {
      continue;
    }
    if (command.kind == AKITProjectCommand::kImportActor && masterActor != nullptr &&
        strcasecmp(FileNamePart(command.filePath.c_str()).c_str(), masterActor) != 0) {
      continue;
    }
    // A file named by several commands is read once.
    if (FindFile(command.pathHash) != nullptr) continue;
    CEnFile file;
    // A file that does not open gets no entry, and Load passes over its command.
    if (!file.Open(command.filePath.c_str(), "rb", 0)) continue;
    AKITMemoryFile entry;
    entry.pathHash = command.pathHash;
    const int size = file.GetSize();
    if (size > 0) {
      entry.data = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
      // A short read counts as failure. The entry is still added with null data, as for an empty
      // file, so the same path is not opened a second time.
      if (entry.data != nullptr && file.Read(entry.data, 1, size) == size) {
        entry.size = static_cast<uint32_t>(size);
      } else {
        delete[] entry.data;
        entry.data = nullptr;
      }
    }
    file.Close();
    if (m_files == nullptr) m_files = new (std::nothrow) AKITMemoryFiles;
    if (m_files == nullptr) {
      delete[] entry.data;
      return;
    }
    // From here the list holds the buffer, and FreeFiles releases it.
    m_files->push_back(entry);
  }
}

// Runs wholly under the animation lock, since it changes the kit's media root for its duration.
// True means the kit and the importer were there; a single actor, set or setup that fails is
// skipped and does not change the answer.
bool AKITProject::Load(const char* masterActor) {
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  AnimKit::AnimKitManager* kit = AnimKit::GetAnimKitManager();
  AnimKit::Importer* importer = AnimKit::GetImporter();
  if (kit == nullptr || importer == nullptr) return false;
  // A copy is kept so that the kit gets its former root back at the end.
  const std::string savedRoot = kit->GetMediaRootFolder();
  kit->SetMediaRootFolder(m_mediaRoot.c_str());
  Preload(masterActor);

  std::vector<LoadFromMemoryCallback*> callbacks;
  for (const AKITProjectCommand& command : m_commands) {
    const AKITMemoryFile* file = FindFile(command.pathHash);
    const bool hasData = file != nullptr && file->data != nullptr;
    if (command.kind == AKITProjectCommand::kImportActor) {
      // An actor already held under this path, in any case, is not loaded again, so a repeated
      // Load adds no second one. The test relies on SetFileName below having stored the command's
      // path.
      const bool loaded = std::any_of(m_actors.begin(), m_actors.end(), [&](AnimKit::Actor* actor) {
        return strcasecmp(actor->GetFileName(), command.filePath.c_str()) == 0;
      });
      if (loaded || !hasData) continue;
      AnimKit::Actor* actor = importer->LoadActorFromMemory(file->data, file->size);
      if (actor == nullptr) continue;
      actor->SetFileName(command.filePath.c_str());
      LogActor(*actor);
      m_actors.push_back(actor);
      if (AnimKit::ActorManager* actors = AnimKit::GetActorManager()) actors->RegisterActor(actor, 0);
    } else if (command.kind == AKITProjectCommand::kLoadBlendSetup) {
      if (!hasData) continue;
      if (AnimKit::BlendSetup* setup = importer->LoadBlendSetupFromMemory(file->data, file->size)) {
        m_blendSetups.push_back(setup);
      }
    } else if (command.kind == AKITProjectCommand::kLoadMotionSet) {
      const bool loaded = std::any_of(m_motionSets.begin(), m_motionSets.end(), [&](AnimKit::MotionSet* set) {
        return strcasecmp(set->GetFileName(), command.filePath.c_str()) == 0;
      });
      if (loaded || !hasData) continue;
      AnimKit::MotionSet* set = importer->LoadMotionSetFromMemory(file->data, file->size);
      if (set == nullptr) continue;
      set->SetFileName(command.filePath.c_str());
      // The child sets load from memory too: their own callbacks would read the files.
      std::vector<AnimKit::MotionSet*> pending{set};
      while (!pending.empty()) {
        AnimKit::MotionSet* current = pending.back();
        pending.pop_back();
        for (uint32_t i = 0; i < current->GetNumChildSets(); ++i) pending.push_back(current->GetChildSet(i));
        LoadFromMemoryCallback* callback = new LoadFromMemoryCallback(current);
        if (callback == nullptr) continue;
        callback->Bind(m_files);
        current->SetCallback(callback, true);
        callbacks.push_back(callback);
      }
      // Must come after the callbacks are bound and before they are unbound, because the motions
      // are taken from the buffers.
      set->PreloadMotions();
      LogMotions(*set);
      m_motionSets.push_back(set);
    }
  }
  // The callbacks stay with their sets, so they must lose the file list before FreeFiles deletes
  // it.
  for (LoadFromMemoryCallback* callback : callbacks) callback->Bind(nullptr);
  FreeFiles();
  kit->SetMediaRootFolder(savedRoot.c_str());
  return true;
}

void AKITProject::FreeFiles() {
  if (m_files == nullptr) return;
  for (AKITMemoryFile& file : *m_files) delete[] file.data;
  delete m_files;
  m_files = nullptr;
}

// Leaves the project empty and can be called again, as the destructor does. Load takes the same
// lock, so clearing cannot run in the middle of a load on another thread.
void AKITProject::Clear() {
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  FreeFiles();
  m_path.clear();
  m_commands.clear();
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  // Instances go before the actors they were made from, and each object is unregistered before it
  // is deleted, so the manager is not left with a dangling pointer.
  for (AnimKit::ActorInstance* instance : m_actorInstances) {
    if (actors != nullptr) actors->UnregisterActorInstance(instance);
    delete instance;
  }
  for (AnimKit::Actor* actor : m_actors) {
    if (actors != nullptr) actors->UnregisterActor(actor);
    delete actor;
  }
  AnimKit::MotionManager* motions = AnimKit::GetMotionManager();
  for (AnimKit::MotionSet* set : m_motionSets) {
    // The set is deleted here only when there is no manager or the manager did not remove it;
    // deleting after a successful removal would free it twice. The blend setups below follow the
    // same rule.
    if (motions == nullptr || !motions->RemoveMotionSet(set, true)) delete set;
  }
  AnimKit::BlendSetupManager* setups = AnimKit::GetBlendSetupManager();
  for (AnimKit::BlendSetup* setup : m_blendSetups) {
    if (setups == nullptr || !setups->RemoveBlendSetup(setup, true)) delete setup;
  }
  m_actorInstances.clear();
  m_actors.clear();
  m_motionSets.clear();
  m_blendSetups.clear();
}

}  // namespace GCLib

// ---- AKITEntry

AKITEntry::~AKITEntry() { Clear(); }

// Takes ownership of the project. The vector stays sorted by file id with one project per id,
// which both binary searches need: adding id 5 to 3 and 8 inserts between them, and adding 8 again
// deletes the former project and puts the new one in its place.
void AKITEntry::AddProject(uint64_t fileId, GCLib::AKITProject* project) {
  auto at = std::lower_bound(m_projects.begin(), m_projects.end(), fileId,
                             [](const std::pair<uint64_t, GCLib::AKITProject*>& p, uint64_t id) { return p.first < id; });
  if (at != m_projects.end() && at->first == fileId) {
    delete at->second;
    at->second = project;
    return;
  }
  m_projects.insert(at, {fileId, project});
}

// Null for an unknown id. The entry keeps ownership, so the pointer ends with Clear or when the id
// is added again.
GCLib::AKITProject* AKITEntry::FindProject(uint64_t fileId) const {
  auto at = std::lower_bound(m_projects.begin(), m_projects.end(), fileId,
                             [](const std::pair<uint64_t, GCLib::AKITProject*>& p, uint64_t id) { return p.first < id; });
  return at != m_projects.end() && at->first == fileId ? at->second : nullptr;
}

void AKITEntry::Clear() {
  for (auto& project : m_projects) delete project.second;
  m_projects.clear();
}

