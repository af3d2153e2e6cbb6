#pragma once
// KIV::Particle: particle systems described in XML and built into a world.
//
//   <ParticleFile>
//     <System Name="Dust" MaxParticles="200" EmitRate="40" Life="1.5" Texture="Default" Category="Dust">
//       <Behaviour Class="LocalParticlesBehaviour"><Param Key="szParentName" Value="RearWheel"/></Behaviour>
//     </System>
//     <Emitter Name="RearWheelDust" System="Dust" EmitRate="25" Spread="5" GameTags="RearWheel"
//              Velocity="0,1,0" Size="0.2,0.2" RatioProperty="1" SpeedProperty="1"/>
//   </ParticleFile>
//
// Every system needs a name; MaxParticles is 1 to 100000 (default 100); EmitRate and Life are
// non-negative reals (defaults 10 and 1). A built system draws with the particle material named
// after its "Texture" (the systems of one import share it) and carries its "Category" as its
// "KIV_Category" property, the object flag a world's passes take objects by (both at most an archive
// text long). A system's behaviours name their class by its registered
// name or a hex class identifier ("0x1C335CE0") and carry (key, value) parameters. Every emitter needs
// a name and the name of a system of the file; its "GameTags" become the emitter object's property of
// that name; "Spread" (default 0) is a non-negative real, "Velocity" three reals and "Size" two
// non-negative reals; "RatioProperty" and "SpeedProperty" ("1") give it the two driven properties. A
// file that breaks these rules is refused as a whole.
#include <cmath>
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

class CWorld;

namespace Particle {

// (key, value) texts: what a behaviour reads its parameters from and writes them to.
using ParamList = std::vector<std::pair<std::string, std::string>>;

struct BehaviourDescriptor {
  uint32 classId = 0;
  ParamList params;
};

struct SystemDescriptor {
  std::string name;
  std::vector<BehaviourDescriptor> behaviours;
  uint32 maxParticles = 100;
  float emitRate = 10.0f;
  float life = 1.0f;
  std::string texture;
  std::string category;  // the system's "KIV_Category": which passes of a world draw it
};

struct EmitterDescriptor {
  std::string name;
  std::string system;
  float emitRate = 10.0f;
  float spread = 0.0f;
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float size[2] = {0.1f, 0.1f};
  bool ratioProperty = false;
  bool speedProperty = false;
  std::string gameTags;
};

struct XMLDescriptor {
  std::vector<SystemDescriptor> systems;
  std::vector<EmitterDescriptor> emitters;
};

struct CreationParam {
  float scale = 1.0f;  // multiplies every system's particle budget
  uint32 flags = 0;
};

// What a group of particle systems is drawn with: the material's model meshes, fed the particles.
class KIV_API IParticleMaterial : public NamedObject {
 public:
  explicit IParticleMaterial(const char* name = "", bool cloud = false) : NamedObject(name), m_cloud(cloud) {}
  ~IParticleMaterial() override;
  bool IsCloud() const { return m_cloud; }
  // (centre x, y, z, radius) of the particles a cloud material draws.
  void SetCloudParams(const float params[4]);
  bool HasCloudParams() const { return m_hasCloud; }
  const float* GetCloudParams() const { return m_cloudParams; }
  // The rows of the camera's movement since the last frame, scaled by the factor.
  void SetCameraInvMovementX(const float row[4], float factor) { SetRow(0, row, factor); }
  void SetCameraInvMovementY(const float row[4], float factor) { SetRow(1, row, factor); }
  void SetCameraInvMovementZ(const float row[4], float factor) { SetRow(2, row, factor); }
  const float* GetCameraInvMovement(int row) const { return m_movement[row < 0 || row > 2 ? 0 : row]; }
  int GetMovementUpdates() const { return m_movementUpdates; }
  // A texture of a parameter semantic (not counted: the pass's targets).
  void SetResource(uint32 semantic, ITexture* texture) {
    m_resourceSemantic = semantic;
    m_resource = texture;
  }
  ITexture* GetResource() const { return m_resource; }
  // The particles the next draw shows (x, y, z each).
  void SetParticles(const float* positions, uint32 count) {
    m_positions = positions;
    m_count = count;
  }
  uint32 GetParticleCount() const { return m_count; }
  // The model's meshes (a reference held on each).
  void AddMesh(CMesh* mesh);
  int GetMeshCount() const { return static_cast<int>(m_meshes.size()); }
  CMesh* GetMeshAt(int index) const { return index >= 0 && index < GetMeshCount() ? m_meshes[static_cast<size_t>(index)] : nullptr; }

 private:
  void SetRow(int row, const float values[4], float factor);
  bool m_cloud;
  bool m_hasCloud = false;
  float m_cloudParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_movement[3][4] = {};
  int m_movementUpdates = 0;
  uint32 m_resourceSemantic = 0;
  ITexture* m_resource = nullptr;
  const float* m_positions = nullptr;
  uint32 m_count = 0;
  std::vector<CMesh*> m_meshes;
};

class Emitter;
class IBehaviour;

// The particles of one emitter as a behaviour's step sees them: positions with ages (x, y, z, age),
// sizes (width, height), velocities (x, y, z) and lifetimes, count entries each. Particles emitted in
// this step have age 0 and stand at the end. The emitter tells whose particles they are (a behaviour
// shared by the emitters of a system may keep state per emitter).
struct ParticleBatch {
  float* positions = nullptr;
  float* sizes = nullptr;
  float* velocities = nullptr;
  float* lifetimes = nullptr;
  uint32 count = 0;
  const Emitter* emitter = nullptr;
};

// A built particle system: a 3D object of the particle-system class. A system with emitters steps
// them: each emits its rate x step (the fraction carried to the next step) at its world position,
// particles age, move by their velocity and go when older than the system's life, and every
// behaviour of the system steps each emitter's batch. A system without emitters emits at the
// descriptor's rate from its own position (spread along x and z in a fixed pattern). Neither ever
// holds more than the budget.
class KIV_API CParticleSystem : public CObject3d {
 public:
  static constexpr uint32 kClassId = kClassParticleSystem;
  CParticleSystem(const SystemDescriptor& descriptor, uint32 budget);
  ~CParticleSystem() override;
  const SystemDescriptor& GetDescriptor() const { return m_descriptor; }
  uint32 GetBudget() const { return m_budget; }
  uint32 GetParticleCapacity() const { return m_budget; }
  // The material the system is drawn with (a reference held).
  void SetParticleMaterial(IParticleMaterial* material);
  IParticleMaterial* GetParticleMaterial() const { return m_material; }
  // A system whose emitters are all idle and that shows nothing, most of them, has nothing to step
  // whatever the step: told inline.
  void Step(const float cameraPosition[3], float time, float timeStep, float distanceCorrection) {
    if (m_awakeEmitters == 0 && !m_emitters.empty() && m_ages.empty() && m_positions.empty()) return;
    StepSystem(cameraPosition, time, timeStep, distanceCorrection);
  }
  // Whether every behaviour of the system says its step may run with the render
  // (IBehaviour::StepsWithRender); true without behaviours, as the system's own step reads only its
  // emitters and render objects' matrices.
  bool StepsWithRender() const { return m_stepsWithRender; }
  void Synchronize() { ++m_synchronized; }
  int GetSynchronizeCount() const { return m_synchronized; }
  uint32 GetParticleCount() const { return static_cast<uint32>(m_ages.size()); }
  const std::vector<float>& GetPositions() const { return m_positions; }
  // Places particles directly (x, y, z each), ages 0.
  void SetParticles(const std::vector<float>& positions);
  // (centre, radius) of the positions.
  static void ComputeCloudParams(const float* positions, uint32 count, float out[4]);

  // Emitters (a reference held on each; false for null or one held already, by this system or
  // another: an emitter stepped by two systems would age and show its particles twice).
  bool AddEmitter(Emitter* emitter);
  bool RemoveEmitter(Emitter* emitter);
  int GetNumEmitters() const { return static_cast<int>(m_emitters.size()); }
  Emitter* GetEmitter(int index) const;
  // Whether this system holds the emitter; a non-null emitter must be live, as its system is read.
  bool HasEmitter(const Emitter* emitter) const;
  // Behaviours (a reference held on each); the first of the class, or null.
  bool AddBehaviour(IBehaviour* behaviour);
  int GetNumBehaviours() const { return static_cast<int>(m_behaviours.size()); }
  IBehaviour* GetBehaviourAt(int index) const;
  IBehaviour* GetBehaviour(uint32 classId) const;

 private:
  friend class Emitter;
  void StepSystem(const float cameraPosition[3], float time, float timeStep, float distanceCorrection);
  void StepEmitters(float timeStep);
  // The emitter is no longer this system's: free for another, forgotten by the behaviours, released.
  void LetGo(Emitter* emitter);
  // An emitter's mark as one a step may have work for (see m_awakeEmitters), set or cleared.
  void Wake(Emitter* emitter);
  void LetSleep(Emitter* emitter);
  SystemDescriptor m_descriptor;
  uint32 m_budget;
  IParticleMaterial* m_material = nullptr;
  std::vector<float> m_positions;
  std::vector<float> m_ages;
  float m_emitDebt = 0.0f;
  uint32 m_emitted = 0;
  int m_synchronized = 0;
  std::vector<Emitter*> m_emitters;
  // StepEmitters' emitters that are not idle, kept for its storage: valid only inside StepEmitters.
  std::vector<Emitter*> m_stepping;
  // The emitters marked awake: an emitter is marked by a rate that can emit or on being taken in while
  // not idle (idle: no rate, less than a particle carried, none alive), and unmarked by a step that
  // finds it idle. A step of a system none of whose emitters is marked has nothing to do but show
  // nothing.
  uint32 m_awakeEmitters = 0;
  std::vector<IBehaviour*> m_behaviours;
  // The behaviours a step runs, in their order: all but those that write only sizes while none of the
  // behaviours reads sizes (no reference: m_behaviours holds them).
  std::vector<IBehaviour*> m_stepped;
  bool m_stepsWithRender = true;
};

// The particles of a group of systems, as one draw hands them to the material.
class KIV_API RenderData {
 public:
  void SetNumberOfParticle(uint32 capacity) { m_capacity = capacity; }
  uint32 GetCapacity() const { return m_capacity; }
  void Clear() { m_positions.clear(); }
  // A system's shown particles after those gathered; most systems, idle, show none, told inline.
  void Append(const CParticleSystem& system) {
    if (!system.GetPositions().empty()) AppendShown(system.GetPositions());
  }
  // Orders the particles by direction x signed distance to the plane (a, b, c, d), smallest first.
  void Sort(const float plane[4], float direction);
  // Drops, from the last particle back, those behind the plane, keeping at least one.
  void DropBehind(const float plane[4]);
  // Sort then DropBehind: the same particles in the same order.
  void SortAndDropBehind(const float plane[4], float direction);
  // The particles SortAndDropBehind keeps, in the order they were appended instead of sorted, for a
  // reader of which particles stay or how many alone. Only for the direction -1 are those it drops
  // exactly the ones behind the plane whatever their order (all of them: the one the sort puts first
  // stays); for another direction or a depth that is not a number it sorts as SortAndDropBehind does.
  void DropBehindUnordered(const float plane[4], float direction);
  void KillExceedingParticles();
  uint32 GetCount() const { return static_cast<uint32>(m_positions.size() / 3); }
  const std::vector<float>& GetPositions() const { return m_positions; }

 private:
  // Sort, then (dropBehind) DropBehind: which particles it leaves out of the sort instead is its own
  // choice, made from the direction.
  void Order(const float plane[4], float direction, bool dropBehind);
  void AppendShown(const std::vector<float>& positions);
  uint32 m_capacity = 0;
  std::vector<float> m_positions;
  // Sort's working blocks, kept from one sort to the next so that a frame's sort allocates nothing.
  std::vector<uint64> m_sortEntries;
  std::vector<uint64> m_sortScratch;
  std::vector<float> m_sortedPositions;
};

// An emitter's own emission parameters.
struct EmitterParam {
  float rate = 0.0f;
  float spread = 0.0f;
};

// A particle emitter: a 3D object of the emitter class whose emission rate the graphics drive
// (particles per second) and whose particles its particle system steps. It may have two driven
// properties, the ratio and the speed, addressed by handles (kNoHandle: the emitter has none).
class KIV_API Emitter : public CObject3d {
 public:
  static constexpr uint32 kClassId = 0xA3BB9B10u;
  static constexpr uint16 kNoHandle = 0xFFFF;
  static constexpr uint16 kRatioHandle = 0;
  static constexpr uint16 kSpeedHandle = 1;
  explicit Emitter(const char* name = "") : CObject3d(name, kClassId) {}
  // Takes another emitter's parameters, tags, matrix and handles (not its particles or parent).
  bool Init(const Emitter& from);
  void SetEmissionRate(float rate) {
    m_rate = rate;
    NoteRate();
  }
  void SetEmissionRate(float rate, float spread) {
    m_rate = rate;
    m_spread = spread;
    NoteRate();
  }
  float GetEmissionRate() const { return m_rate; }
  // Whether a step can emit: only with a finite positive rate, since a step leaves its emitter less
  // than one particle carried (m_carry < 1) for the next.
  bool CanEmit() const { return std::isfinite(m_rate) && m_rate > 0.0f; }
  void SetEmissionRateSpread(float spread) { m_spread = spread; }
  float GetEmissionRateSpread() const { return m_spread; }
  // The parameters it was built with.
  void SetParameter(const EmitterParam& param) { m_param = param; }
  void GetParameter(EmitterParam& out) const { out = m_param; }
  const EmitterParam& GetParameter() const { return m_param; }
  void SetHandles(bool ratio, bool speed) {
    m_hasRatio = ratio;
    m_hasSpeed = speed;
  }
  uint16 GetRatioHandle() const { return m_hasRatio ? kRatioHandle : kNoHandle; }
  uint16 GetSpeedHandle() const { return m_hasSpeed ? kSpeedHandle : kNoHandle; }
  // False for a handle the emitter does not have (or a value that is not finite).
  bool SetValue(uint16 handle, float value);
  float GetValue(uint16 handle) const;
  void SetParticleVelocity(const float velocity[3]) {
    for (int i = 0; i < 3; ++i) m_velocity[i] = velocity[i];
  }
  void SetParticleSize(const float size[2]) {
    m_size[0] = size[0];
    m_size[1] = size[1];
  }
  // The particles (see ParticleBatch); the count of those alive.
  uint32 GetParticleCount() const { return static_cast<uint32>(m_lifetimes.size()); }
  const std::vector<float>& GetParticlePositions() const { return m_positions; }
  // Particles emitted since creation (the total, not those alive).
  uint32 GetEmittedCount() const { return m_emittedTotal; }
  // The system holding it (none: null).
  CParticleSystem* GetSystem() const { return m_system; }
  void ClearParticles();

 private:
  friend class CParticleSystem;
  // No rate, less than a particle carried and none alive: a step has nothing to emit, age or show.
  bool IsIdle() const { return !CanEmit() && m_carry < 1.0f && m_lifetimes.empty(); }
  // A rate that can emit marks the emitter awake in its system. Set every frame on most emitters,
  // mostly to zero: these tests stay inline.
  void NoteRate() {
    if (m_rate > 0.0f && !m_awake) WakeInSystem();
  }
  // NoteRate's wake of an emitter it found with a positive rate and not awake.
  void WakeInSystem();
  float m_rate = 0.0f;
  float m_spread = 0.0f;
  EmitterParam m_param;
  bool m_hasRatio = false;
  bool m_hasSpeed = false;
  float m_values[2] = {0.0f, 0.0f};
  float m_velocity[3] = {0.0f, 0.0f, 0.0f};
  float m_size[2] = {0.1f, 0.1f};
  float m_carry = 0.0f;
  uint32 m_emittedTotal = 0;
  CParticleSystem* m_system = nullptr;  // the system holding it (none: null)
  bool m_awake = false;                 // counted in its system's awake emitters
  std::vector<float> m_positions;   // x, y, z, age
  std::vector<float> m_sizes;       // w, h
  std::vector<float> m_velocities;  // x, y, z
  std::vector<float> m_lifetimes;
};

class KIV_API Factory {
 public:
  static constexpr uint32 kMaxParticles = 100000;

  // Reads the file through the engine's file system into the descriptor (emptied first).
  static bool ParseXml(const char* path, XMLDescriptor& descriptor);
  static bool ParseXmlText(const char* text, size_t length, XMLDescriptor& descriptor);
  // Builds one system per description, then one emitter per emitter description, into the world's
  // first object manager.
  static bool ImportFromDescriptor(const XMLDescriptor& descriptor, CWorld* world, const CreationParam& param);
  static bool CreateFromXml(const char* path, CWorld* world, const CreationParam& param);
  // A particle list: the names of its <Particle Name="..."/> children of the root "ParticleList", in
  // order (names empty or longer than an archive text are refused, and the whole list with them).
  static bool ParseXmlList(const char* path, std::vector<std::string>& names);
  static bool ParseXmlListText(const char* text, size_t length, std::vector<std::string>& names);
};

}  // namespace Particle
}  // namespace KIV
