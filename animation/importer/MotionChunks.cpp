/*
 * Decodes the chunks that fill motions, motion sets and node maps, along with the export date and
 * an actor's general information. A processor reads a fixed-size record, takes its fields through
 * RecordView in the file's byte order, then follows with strings and arrays and stores the result
 * in the object that ImportParameters carries. Counts of following records are compared with the
 * bytes left before storage is made for them. Returning false ends the file; objects attached
 * earlier generally stay, while wavelet chunks are dropped. The Create functions at the end pair
 * the classes with chunk ids and versions.
 */
#include "animation/importer/MotionChunks.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/NodeMap.h"
#include "animation/importer/ChunkReader.h"
#include "animation/importer/Importer.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/DateTime.h"
#include "animation/mcore/Log.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"

namespace AnimKit {

// Named: the unity build joins this file with the actor chunks, whose helpers share these names.
namespace motionchunks {

// The value 1 stands for big-endian files; other values are read as little-endian.
bool Big(const ImportParameters& p) { return p.endianType == 1; }

// The cast does not look at the kind of motion and keeps null as null. Code that needs a certain
// kind compares GetType() first.
Motion* TheMotion(const ImportParameters& p) { return static_cast<Motion*>(p.motion); }

// The skeletal motion (keyframed or wavelet) the chunk fills, or null with an error.
SkeletalMotion* TheSkeletalMotion(const ImportParameters& p, uint32_t chunkId) {
  // Type 3 is the wavelet motion, which is a SkeletalMotion too, so the one cast at the end serves
  // both accepted types.
  Motion* m = TheMotion(p);
  if (!m || (m->GetType() != 1 && m->GetType() != 3)) {
    MCore::LogError("Importer - chunk %u belongs to a skeletal motion file; the file is read no further", chunkId);
    return nullptr;
  }
  return static_cast<SkeletalMotion*>(m);
}

// True when 'count' items of at least 'itemBytes' bytes each can still follow in the file; a damaged
// count stops the chunk before anything is allocated for it.
bool CountFits(MCore::Stream* stream, uint64_t count, uint64_t itemBytes, const char* what) {
  // The product is formed in 64 bits, where a 32-bit count times a record size cannot wrap.
  // Callers with mixed content add up the bytes themselves and pass an item size of 1.
  if (count * itemBytes <= stream->GetBytesLeft()) {
    return true;
  }
  MCore::LogError("Importer - the %s count (%llu) passes the end of the file; the file is read no further", what,
                  static_cast<unsigned long long>(count));
  return false;
}

// Whether the file information of the object being read is kept as attributes, and where.
MCore::AttributeSet* FileInfoTarget(const ImportParameters& p) {
  // The actor is looked at first, then the motion. Null means the texts are not wanted; callers
  // still read them to move past them, but store no attributes.
  if (p.actor && p.actorSettings && p.actorSettings->storeFileInformation) {
    return &p.actor->GetAttributeSet();
  }
  Motion* m = TheMotion(p);
  if (m && ((p.skeletalMotionSettings && p.skeletalMotionSettings->storeFileInformation) ||
            (p.morphMotionSettings && p.morphMotionSettings->storeFileInformation))) {
    return &m->GetAttributeSet();
  }
  return nullptr;
}

// The four information texts; the name comes back in 'name'. False when a field passes the end.
bool ReadInfoTexts(MCore::Stream* stream, ImportParameters& params, std::string texts[4]) {
  // Three names for four texts: the last text is the object's own name, which the callers take
  // from texts[3], so it does not become an attribute.
  static const char* const kNames[3] = {"sourceApplication", "originalFilename", "exporterCompilationDate"};
  MCore::AttributeSet* target = FileInfoTarget(params);
  for (int i = 0; i < 4; ++i) {
    const char* text = ReadStringField(stream, params);
    if (!text) {
      return false;
    }
    // Copied at once, so the result does not depend on the pointer staying valid when the next
    // field is read.
    texts[i] = text;
    if (i < 3 && target) {
      target->SetStringAttribute(kNames[i], text, true);
    }
  }
  return true;
}

// A 16-bit rotation as the files store it: converted, with w made non-negative.
CompressedQuaternion Convert16(const RecordView& r, uint32_t off) {
  // The four components are signed 16-bit numbers in the order x, y, z, w. They are read unsigned
  // and cast, which keeps the bit pattern: 0xFFFF becomes -1.
  int16_t q[4];
  for (uint32_t i = 0; i < 4; ++i) {
    q[i] = static_cast<int16_t>(r.U16(off + 2 * i));
  }
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  // The conversion comes before the sign is settled, so w ends up non-negative whatever the
  // conversion did to it.
  if (cs && !cs->IsIdentity()) {
    cs->Convert16BitQuaternions(q, 1);
  }
  // A quaternion and its negative describe the same rotation, so all four components can be
  // negated: (100, 0, 0, -32767) becomes (-100, 0, 0, 32767).
  if (q[3] < 0) {
    for (int16_t& c : q) {
      // The negative of -32768 does not fit 16 bits, so 32767 takes its place, one step off.
      c = c == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-c);
    }
  }
  return {q[0], q[1], q[2], q[3]};
}

// Both overloads reject infinity as well as NaN; the vector form needs all three components to
// pass.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const MCore::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Converts while the rotation is still in floats and compresses afterwards. The result has the
// same type as that of Convert16, so both file forms can fill the same key tracks.
CompressedQuaternion ConvertFloat(const RecordView& r, uint32_t off) {
  return CompressedQuaternion::FromQuaternion(ConvertRotation(r.Quat(off)));
}

// --- Chunk 51: export date ---------------------------------------------------------------------

class ChunkProcessorExportDate : public ChunkProcessor {
 public:
  ChunkProcessorExportDate() : ChunkProcessor(51, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    // Year as 16 bits, then month, day, hours, minutes and seconds as one byte each. The eighth
    // byte belongs to the record but is not read.
    uint8_t raw[8];
    if (!ReadRecord(stream, raw, 8)) {
      return false;
    }
    const RecordView r(raw, Big(params));
    MCore::DateTime date;
    date.year = r.U16(0);
    date.month = r.U8(2);
    date.day = r.U8(3);
    date.hours = r.U8(4);
    date.minutes = r.U8(5);
    date.seconds = r.U8(6);
    // The record is consumed in either case; the settings behind FileInfoTarget only decide
    // whether the date is kept.
    if (MCore::AttributeSet* target = FileInfoTarget(params)) {
      target->SetTimeAttribute("exportDate", date, true);
    }
    if (GetLogging()) {
      MCore::LogDetailedInfo("- File Export Date: %i.%i.%i (DD/MM/YYY), %i:%i:%i (HH/MM/SS)", date.day, date.month,
                             date.year, date.hours, date.minutes, date.seconds);
    }
    return true;
  }
};

// --- Chunk 7: actor information ----------------------------------------------------------------

class ChunkProcessorXACInfo : public ChunkProcessor {
 public:
  explicit ChunkProcessorXACInfo(uint32_t version) : ChunkProcessor(7, version) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    const uint32_t v = GetVersion();
    // The record grew with the versions, and reading the wrong size would shift all the strings
    // after it. The buffer has room for the largest form, and the switch below reads no field
    // beyond the size of its version.
    const uint32_t size = v == 1 ? 12 : (v == 2 ? 16 : 20);
    uint8_t raw[20];
    if (!ReadRecord(stream, raw, size)) {
      return false;
    }
    const RecordView r(raw, Big(params));
    if (GetLogging()) {
      MCore::LogDetailedInfo("- File Information");
    }
    std::string texts[4];
    if (!ReadInfoTexts(stream, params, texts)) {
      return false;
    }
    Actor* actor = params.actor;
    if (!actor) {
      MCore::LogError("Importer - chunk 7 belongs to an actor file; the file is read no further");
      return false;
    }
    // The fourth text is the actor's name; the three before it were handled by ReadInfoTexts.
    actor->SetName(texts[3].c_str());
    uint32_t lods = 0, trajectory = 0, extraction = 0, high = 0, low = 0;
    float offset = 0.0f;
    switch (v) {
      // In versions 1 and 2 the extraction node is at offset 4 and the exporter version at 8 and
      // 9. Version 2 appends the float at 12, and version 1 gets 0 for it.
      case 1:
      case 2:
        extraction = r.U32(4);
        high = r.U8(8);
        low = r.U8(9);
        offset = v == 2 ? r.F32(12) : 0.0f;
        break;
      case 3:
        // Version 3 puts the trajectory node first. The extraction node stays at offset 4, but the
        // exporter version moves to 12 and 13.
        trajectory = r.U32(0);
        extraction = r.U32(4);
        high = r.U8(12);
        low = r.U8(13);
        offset = r.F32(16);
        break;
      default:
        // Here the level count comes first, which moves both node indices on by 4 bytes.
        lods = r.U32(0);
        trajectory = r.U32(4);
        extraction = r.U32(8);
        high = r.U8(12);
        low = r.U8(13);
        offset = r.F32(16);
        break;
    }
    // The indices are checked against the nodes once they are all read (the actor loader).
    actor->SetMotionExtractionNodeIndex(static_cast<int32_t>(extraction), false, false);
    // Versions 1 and 2 have no trajectory field, so the actor's own value is left alone there. The
    // signed cast turns a stored 0xFFFFFFFF into -1.
    if (v >= 3) {
      actor->SetTrajectoryNodeIndex(static_cast<int32_t>(trajectory), false);
    }
    // The count is tested before the actor is resized by it: 0 and values above MAX_LOD_LEVELS end
    // the file. By this time the name and node indices have already been set.
    if (v == 4) {
      if (lods == 0 || lods > Importer::MAX_LOD_LEVELS) {
        MCore::LogError("Importer - chunk 7: the LOD level count (%u) is not 1 to %u; the file is read no further", lods,
                        Importer::MAX_LOD_LEVELS);
        return false;
      }
      actor->SetNumLODLevels(lods);
    }
    if (GetLogging()) {
      if (v == 4) {
        MCore::LogDetailedInfo("   + Source application     = '%s'", texts[0].c_str());
        MCore::LogDetailedInfo("   + Original filename      = '%s'", texts[1].c_str());
        MCore::LogDetailedInfo("   + Exporter comp date     = '%s'", texts[2].c_str());
        MCore::LogDetailedInfo("   + Actor name             = '%s'", texts[3].c_str());
        MCore::LogDetailedInfo("   + Exporter version       = v%d.%d", high, low);
        MCore::LogDetailedInfo("   + Num LODs               = d");
        MCore::LogDetailedInfo("   + Motion Extraction node = %d", static_cast<int32_t>(extraction));
        MCore::LogDetailedInfo("   + Trajectory node        = %d", static_cast<int32_t>(trajectory));
        MCore::LogDetailedInfo("   + Retarget root offset   = %f", offset);
      } else {
        MCore::LogDetailedInfo("   + Source application = '%s'", texts[0].c_str());
        MCore::LogDetailedInfo("   + Original filename  = '%s'", texts[1].c_str());
        MCore::LogDetailedInfo("   + Exporter comp date = '%s'", texts[2].c_str());
        MCore::LogDetailedInfo("   + Actor name         = '%s'", texts[3].c_str());
        MCore::LogDetailedInfo("   + Exporter version   = v%d.%d", high, low);
        MCore::LogDetailedInfo("   + Motion Extr. node  = %d", static_cast<int32_t>(extraction));
        if (v == 3) {
          MCore::LogDetailedInfo("   + Trajectory node    = %d", static_cast<int32_t>(trajectory));
        }
        if (v >= 2) {
          MCore::LogDetailedInfo("   + Retarget root offset = %f", offset);
        }
      }
    }
    return true;
  }
};

// --- Chunks 201 and 101: motion information ----------------------------------------------------

class ChunkProcessorMotionInfo : public ChunkProcessor {
 public:
  ChunkProcessorMotionInfo(uint32_t id, uint32_t version) : ChunkProcessor(id, version) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    // The class serves two chunk ids. Chunk 101 is always read in the short layout of version 1,
    // without an error limit or extraction flags.
    const uint32_t v = GetChunkID() == 101 ? 1 : GetVersion();
    // Sizes 8, 16 and 20: version 2 adds the error limit, version 3 the extraction flags.
    const uint32_t size = v == 1 ? 8 : (v == 2 ? 16 : 20);
    uint8_t raw[20];
    if (!ReadRecord(stream, raw, size)) {
      return false;
    }
    const RecordView r(raw, Big(params));
    if (GetLogging()) {
      MCore::LogDetailedInfo("- File Information");
    }
    std::string texts[4];
    // The texts are read before the motion is checked. The fourth one, the motion name, goes to
    // the log and is not set on the motion.
    if (!ReadInfoTexts(stream, params, texts)) {
      return false;
    }
    Motion* motion = TheMotion(params);
    if (!motion) {
      MCore::LogError("Importer - chunk %u belongs to a motion file; the file is read no further", GetChunkID());
      return false;
    }
    uint32_t fps = 0, high = 0, low = 0, switches = 0;
    float error = 0.0f;
    if (v == 1) {
      fps = r.U32(0);
      high = r.U8(4);
      low = r.U8(5);
    } else {
      // The exporter version sits behind the flags that version 3 inserts at offset 12, so its two
      // bytes move from 12 and 13 to 16 and 17.
      error = r.F32(4);
      fps = r.U32(8);
      high = r.U8(v == 2 ? 12 : 16);
      low = r.U8(v == 2 ? 13 : 17);
      // An infinite or NaN limit is passed over, and the motion keeps the value it had.
      if (Finite(error)) {
        motion->SetMaxAcceptableError(error);
      }
      if (v == 3) {
        // Bits 0 to 2 stand for position x, y, z and bits 3 to 5 for rotation x, y, z, as the log
        // below splits them. A value of 41 (1 + 8 + 32) means position x, rotation x and rotation
        // z.
        switches = r.U32(12);
        motion->SetMotionExtractionFlags(switches);
      }
    }
    motion->SetFPS(static_cast<float>(fps));
    if (GetLogging()) {
      MCore::LogDetailedInfo("   + Source application = '%s'", texts[0].c_str());
      MCore::LogDetailedInfo("   + Original filename  = '%s'", texts[1].c_str());
      MCore::LogDetailedInfo("   + Exporter comp date = '%s'", texts[2].c_str());
      MCore::LogDetailedInfo("   + Motion name        = '%s'", texts[3].c_str());
      MCore::LogDetailedInfo("   + Exporter version   = v%d.%d", high, low);
      MCore::LogDetailedInfo("   + Motion FPS         = %d", fps);
      if (v == 2) {
        MCore::LogDetailedInfo("   + MaxAcceptableError: %f", error);
      } else if (v == 3) {
        MCore::LogDetailedInfo("   + Motion Extraction  = %d [posX=%d posY=%d posZ=%d] [rotX=%d rotY=%d rotZ=%d]", switches,
                               switches & 1, (switches >> 1) & 1, (switches >> 2) & 1, (switches >> 3) & 1,
                               (switches >> 4) & 1, (switches >> 5) & 1);
        MCore::LogDetailedInfo("   + MaxAcceptableError = %f", error);
      }
    }
    return true;
  }
};

// --- Chunk 50: motion event tables -------------------------------------------------------------

class ChunkProcessorMotionEventTable : public ChunkProcessor {
 public:
  explicit ChunkProcessorMotionEventTable(uint32_t version) : ChunkProcessor(50, version) {}

  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    Motion* motion = TheMotion(params);
    if (!motion) {
      MCore::LogError("Importer - chunk 50 belongs to a motion file; the file is read no further");
      return false;
    }
    // Either kind of settings can turn registration on. With neither present the result is false,
    // replacing the member's initial true.
    m_autoRegister = (params.skeletalMotionSettings && params.skeletalMotionSettings->autoRegisterEvents) ||
                     (params.morphMotionSettings && params.morphMotionSettings->autoRegisterEvents);
    // Before version 3 the chunk is itself a single track without a name or an enabled flag. From
    // version 3 on, a track count comes first and the tracks carry both.
    if (GetVersion() < 3) {
      return ReadTrack(stream, params, motion, false);
    }
    uint8_t raw[4];
    if (!ReadRecord(stream, raw, 4)) {
      return false;
    }
    const uint32_t numTracks = RecordView(raw, Big(params)).U32(0);
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Motion Event Table:");
      MCore::LogDetailedInfo("  + Num Tracks = %d", numTracks);
    }
    // 20 is the 16-byte track head plus at least 4 bytes for the track's name.
    if (!CountFits(stream, numTracks, 20, "event track")) {
      return false;
    }
    // Tracks may already be in the table, so their number is added to the new ones.
    motion->GetEventTable().ReserveTracks(motion->GetEventTable().GetNumTracks() + numTracks);
    for (uint32_t t = 0; t < numTracks; ++t) {
      if (!ReadTrack(stream, params, motion, true)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool ReadTable(MCore::Stream* stream, ImportParameters& params, uint32_t count, std::vector<std::string>& out,
                 const char* title) {
    // The same vectors serve one track after another. Without clearing, the next track's indices
    // would pick texts from the previous one.
    out.clear();
    out.reserve(count);
    if (GetLogging()) {
      MCore::LogDetailedInfo("%s", title);
    }
    for (uint32_t i = 0; i < count; ++i) {
      const char* text = ReadStringField(stream, params);
      if (!text) {
        return false;
      }
      out.emplace_back(text);
      if (GetLogging()) {
        MCore::LogDetailedInfo("     [%d] = '%s'", i, text);
      }
    }
    return true;
  }

  // Reads the head, the name if there is one, the type texts, the parameter texts and then the
  // events. The order matters, as events store only indices into the two tables.
  bool ReadTrack(MCore::Stream* stream, ImportParameters& params, Motion* motion, bool named) {
    const bool big = Big(params);
    uint8_t head[16];
    // The unnamed form has 12 bytes: the three counts. The named form adds 4 more, of which the
    // first is the enabled flag, so byte 12 may be looked at only when 'named' is set.
    if (!ReadRecord(stream, head, named ? 16 : 12)) {
      return false;
    }
    const RecordView h(head, big);
    const uint32_t numEvents = h.U32(0);
    const uint32_t numTypes = h.U32(4);
    const uint32_t numParams = h.U32(8);
    const bool enabled = named ? h.U8(12) != 0 : true;
    std::string name = "Default";
    if (named) {
      const char* text = ReadStringField(stream, params);
      if (!text) {
        return false;
      }
      name = text;
    }
    // A version 1 event has one time and two indices, 12 bytes; the later versions store a start
    // and an end time, 16 bytes.
    const uint32_t eventBytes = GetVersion() == 1 ? 12 : 16;
    if (GetLogging()) {
      if (named) {
        MCore::LogDetailedInfo("- Motion Event Track:");
        MCore::LogDetailedInfo("   + Name       = %s", name.c_str());
      } else {
        MCore::LogDetailedInfo("- Motion Event Table:");
      }
      MCore::LogDetailedInfo("   + Num events = %d", numEvents);
      MCore::LogDetailedInfo("   + Num types  = %d", numTypes);
      MCore::LogDetailedInfo("   + Num params = %d", numParams);
      if (named) {
        MCore::LogDetailedInfo("   + Enabled    = %d", enabled ? 1 : 0);
      }
    }
    // A text takes at least 4 bytes, so this sum is the least that must follow. In version 2, two
    // types, one parameter and three events need 8 + 4 + 48 = 60 bytes.
    if (!CountFits(stream, uint64_t(numTypes) * 4 + uint64_t(numParams) * 4 + uint64_t(numEvents) * eventBytes, 1,
                   "event, type and parameter")) {
      return false;
    }
    if (!ReadTable(stream, params, numTypes, m_types, "   + Event types:") ||
        !ReadTable(stream, params, numParams, m_params, "   + Parameters:")) {
      return false;
    }
    auto* track = new MotionEventTrack(name.c_str(), motion);
    track->SetIsEnabled(enabled);
    track->ReserveEvents(numEvents);
    track->ReserveParameters(numParams);
    // The motion has the track before its events are read, so if the file ends inside them, the
    // track stays with those added so far.
    motion->GetEventTable().AddTrack(track);
    if (GetLogging()) {
      MCore::LogDetailedInfo("   + Motion Events:");
    }
    EventManager* events = GetEventManager();
    for (uint32_t i = 0; i < numEvents; ++i) {
      uint8_t raw[16];
      if (!ReadRecord(stream, raw, eventBytes)) {
        return false;
      }
      const RecordView r(raw, big);
      const float start = r.F32(0);
      // Version 1 has a single time; using it as the end too lets the validity check below treat
      // all versions alike.
      const float end = GetVersion() == 1 ? start : r.F32(4);
      const uint32_t typeIndex = r.U32(GetVersion() == 1 ? 4 : 8);
      // Version 3 has a 16-bit parameter index at offset 12 and leaves the two bytes after it
      // unread; version 2 uses all four bytes there, and version 1 has its index at 8.
      const uint32_t paramIndex = GetVersion() == 3 ? r.U16(12) : r.U32(GetVersion() == 1 ? 8 : 12);
      // An index that names no entry gets the empty text.
      const bool noType = GetVersion() == 3 && typeIndex == 0xFFFFFFFFu;
      // The size test covers empty tables as well, since no index is below 0. The pointers refer
      // to texts in the member tables, which do not change while the events are read.
      const char* type = !noType && typeIndex < m_types.size() ? m_types[typeIndex].c_str() : "";
      const char* param = paramIndex < m_params.size() ? m_params[paramIndex].c_str() : "";
      if (GetLogging()) {
        if (GetVersion() == 1) {
          MCore::LogDetailedInfo("     [%d] Time = %f  -  Type = '%s'  -  Param = '%s'", i, start, type, param);
        } else {
          MCore::LogDetailedInfo("     [%d] StartTime = %f  -  EndTime = %f  -  Type = '%s'  -  Param = '%s'", i, start,
                                 end, type, param);
        }
      }
      // The event's bytes are already consumed, so leaving it out does not disturb the ones that
      // follow.
      if (!Finite(start) || !Finite(end)) {
        MCore::LogWarning("Importer - event %u of track '%s' has no valid time and is left out", i, name.c_str());
        continue;
      }
      // Registered before the event is added, and skipped for a type that is known or when there
      // is no manager. An event without a type passes through here with the empty text; only its
      // log line is left out.
      if (m_autoRegister && events && !events->IsEventTypeRegistered(type)) {
        const int32_t id = events->RegisterEventType(type, -1);
        if (GetLogging() && !noType) {
          MCore::LogInfo("     Event '%s' has been automatically registered with ID %d", type, id);
        }
      }
      if (GetVersion() == 1) {
        track->AddEvent(start, type, param);
      } else {
        track->AddEvent(start, end, type, param);
      }
    }
    return true;
  }

  // The type and parameter texts of the track being read. ReadTable replaces them for each track,
  // and the event indices refer to them.
  std::vector<std::string> m_types;
  std::vector<std::string> m_params;
  // Set from the import settings at the start of Process, before ReadTrack looks at it.
  bool m_autoRegister = true;
};

// --- Chunks 200 and 202: skeletal submotions ---------------------------------------------------

enum class SubMotionForm { Single, Floats, Shorts };

// One submotion record with its name and keys; null when the file ends or a count passes its end.
SkeletalSubMotion* ReadSubMotion(MCore::Stream* stream, ImportParameters& params, SubMotionForm form, bool logging) {
  const bool big = Big(params);
  const bool shorts = form == SubMotionForm::Shorts;
  // The Single and Floats forms share their layout, and Floats adds the maximum error at offset
  // 128. Shorts stores its rotations in 8 bytes instead of 16, which moves all later fields
  // forward.
  const uint32_t size = form == SubMotionForm::Single ? 128 : (form == SubMotionForm::Floats ? 132 : 100);
  uint8_t raw[132];
  if (!ReadRecord(stream, raw, size)) {
    return nullptr;
  }
  const RecordView r(raw, big);
  // Four counts in a row: position, rotation, scale and scale rotation keys. They start at 80 in
  // the short form and at 112 otherwise, directly behind the four vectors.
  const uint32_t counts = shorts ? 80 : 112;
  const uint32_t numPos = r.U32(counts), numRot = r.U32(counts + 4);
  const uint32_t numScale = r.U32(counts + 8), numScaleRot = r.U32(counts + 12);
  const char* nameField = ReadStringField(stream, params);
  if (!nameField) {
    return nullptr;
  }
  const std::string name = nameField;
  // A rotation key is the rotation plus a 4-byte time: 8 + 4 bytes for 16-bit components, 16 + 4
  // for floats.
  const uint32_t rotKey = shorts ? 12 : 20;
  // The sum is taken in 64 bits before any track is sized. In the Floats form, 2 position keys and
  // 3 rotation keys need 32 + 60 = 92 bytes.
  if (!CountFits(stream,
                 uint64_t(numPos) * 16 + uint64_t(numRot) * rotKey + uint64_t(numScale) * 16 +
                     uint64_t(numScaleRot) * rotKey,
                 1, "key")) {
    return nullptr;
  }
  // Four vectors of 12 bytes follow each other: pose position, pose scale, bind position and bind
  // scale.
  const uint32_t posOff = shorts ? 32 : 64;
  const MCore::Vector3 pose = ConvertPosition(r.Vec3(posOff));
  const MCore::Vector3 poseScale = ConvertScale(r.Vec3(posOff + 12));
  const MCore::Vector3 bindPose = ConvertPosition(r.Vec3(posOff + 24));
  const MCore::Vector3 bindScale = ConvertScale(r.Vec3(posOff + 36));
  const CompressedQuaternion poseRot = shorts ? Convert16(r, 0) : ConvertFloat(r, 0);
  const CompressedQuaternion bindRot = shorts ? Convert16(r, 8) : ConvertFloat(r, 16);
  // The Single form has no error field. FLT_MAX stands in for the log, and the submotion's own
  // value is left unset further down.
  const float maxError = form == SubMotionForm::Single ? FLT_MAX : r.F32(shorts ? 96 : 128);
  // Tested before the submotion is created, so there is nothing to clean up here. The scales are
  // used for the log alone and are not tested.
  if (!Finite(pose) || !Finite(bindPose)) {
    MCore::LogError("Importer - submotion '%s' has a position that is not a number; the file is read no further",
                    name.c_str());
    return nullptr;
  }
  if (logging) {
    MCore::LogDetailedInfo("- Skeletal SubMotion = '%s'", name.c_str());
    MCore::LogDetailedInfo("    + Pose Position:      x=%f, y=%f, z=%f", pose.x, pose.y, pose.z);
    MCore::LogDetailedInfo("    + Pose Scale:         x=%f, y=%f, z=%f", poseScale.x, poseScale.y, poseScale.z);
    MCore::LogDetailedInfo("    + Bind Pose Position: x=%f, y=%f, z=%f", bindPose.x, bindPose.y, bindPose.z);
    MCore::LogDetailedInfo("    + Bind Pose Scale:    x=%f, y=%f, z=%f", bindScale.x, bindScale.y, bindScale.z);
    MCore::LogDetailedInfo("    + Num Pos Keys:       %d", numPos);
    MCore::LogDetailedInfo("    + Num Rot Keys:       %d", numRot);
    MCore::LogDetailedInfo("    + Num Scale Keys:     %d", numScale);
    MCore::LogDetailedInfo("    + Num ScaleRot Keys:  %d", numScaleRot);
    MCore::LogDetailedInfo("    + Max Error:          %f", maxError);
  }
  // From here on this function owns the submotion until it returns it, so failures must reach the
  // delete below instead of returning directly.
  auto* sub = new SkeletalSubMotion(name.c_str());
  sub->posePosition = pose;
  sub->poseRotation = poseRot;
  sub->bindPosePosition = bindPose;
  sub->bindPoseRotation = bindRot;
  const bool keepErrors = params.skeletalMotionSettings ? params.skeletalMotionSettings->keepMaxErrors : true;
  // When the settings do not want the errors, or the form has none, the submotion keeps its
  // initial value. Without settings the errors are kept.
  if (form != SubMotionForm::Single && keepErrors) {
    sub->maxError = maxError;
  }
  // Collects the outcome of the key loops. A false value stops the loops and leads to the one
  // place that reports and deletes.
  bool ok = true;
  // A track is made only when it has keys, so a submotion without position keys has no position
  // track at all.
  if (numPos > 0) {
    VectorKeyTrack* track = sub->CreatePositionTrack();
    track->SetNumKeys(numPos);
    for (uint32_t i = 0; i < numPos && ok; ++i) {
      uint8_t k[16];
      ok = ReadRecord(stream, k, 16);
      const RecordView kv(k, big);
      track->GetKey(i).value = ConvertPosition(kv.Vec3(0));
      track->GetKey(i).time = kv.F32(12);
      // A read that succeeds can still fail here: a single infinite or NaN component or time
      // rejects the whole submotion.
      ok = ok && Finite(track->GetKey(i).value) && Finite(track->GetKey(i).time);
    }
  }
  if (numRot > 0 && ok) {
    QuaternionKeyTrack* track = sub->CreateRotationTrack();
    track->SetNumKeys(numRot);
    for (uint32_t i = 0; i < numRot && ok; ++i) {
      uint8_t k[20];
      ok = ReadRecord(stream, k, rotKey);
      const RecordView kv(k, big);
      // Both forms give the same compressed value, so the track does not show which one the file
      // used. The time follows the rotation, at 8 or 16.
      track->GetKey(i).value = shorts ? Convert16(kv, 0) : ConvertFloat(kv, 0);
      track->GetKey(i).time = kv.F32(shorts ? 8 : 16);
      ok = ok && Finite(track->GetKey(i).time);
    }
  }
  // The runtime has no scales: their keys are passed over.
  ok = ok && stream->Forward(numScale * 16 + numScaleRot * rotKey);
  if (!ok) {
    MCore::LogError("Importer - the keys of submotion '%s' end early or are not numbers; the file is read no further",
                    name.c_str());
    delete sub;
    return nullptr;
  }
  // Done when the keys are complete. Either track may be missing, hence the tests.
  if (sub->GetPositionTrack()) {
    sub->GetPositionTrack()->StartAtZero();
  }
  if (sub->GetRotationTrack()) {
    sub->GetRotationTrack()->StartAtZero();
  }
  return sub;
}

class ChunkProcessorXSMSubMotion : public ChunkProcessor {
 public:
  ChunkProcessorXSMSubMotion() : ChunkProcessor(200, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    SkeletalMotion* motion = TheSkeletalMotion(params, 200);
    if (!motion) {
      return false;
    }
    // Chunk 200 holds a single submotion, with no count before it and no error field.
    SkeletalSubMotion* sub = ReadSubMotion(stream, params, SubMotionForm::Single, GetLogging());
    if (!sub) {
      return false;
    }
    motion->AddSubMotion(sub);
    return true;
  }
};

class ChunkProcessorXSMSubMotions : public ChunkProcessor {
 public:
  explicit ChunkProcessorXSMSubMotions(uint32_t version) : ChunkProcessor(202, version) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    SkeletalMotion* motion = TheSkeletalMotion(params, 202);
    if (!motion) {
      return false;
    }
    uint8_t raw[4];
    if (!ReadRecord(stream, raw, 4)) {
      return false;
    }
    const uint32_t count = RecordView(raw, Big(params)).U32(0);
    const SubMotionForm form = GetVersion() == 1 ? SubMotionForm::Floats : SubMotionForm::Shorts;
    // The fixed record plus at least 4 bytes for the name field. The keys have no part in this
    // minimum; ReadSubMotion checks them per submotion.
    if (!CountFits(stream, count, (GetVersion() == 1 ? 132 : 100) + 4, "submotion")) {
      return false;
    }
    // The places are made first and filled by index. If submotion i fails, the list is cut to the
    // i entries that were filled.
    motion->SetNumSubMotions(count);
    for (uint32_t i = 0; i < count; ++i) {
      SkeletalSubMotion* sub = ReadSubMotion(stream, params, form, GetLogging());
      if (!sub) {
        motion->SetNumSubMotions(i);  // no empty places are left behind
        return false;
      }
      motion->SetSubMotion(i, sub);
    }
    // Runs once the whole list is in place. The early return above does not reach it.
    motion->UpdateMaxError();
    return true;
  }
};

// --- Chunk 203: wavelet motion data ------------------------------------------------------------

class ChunkProcessorXSMWaveletInfo : public ChunkProcessor {
 public:
  ChunkProcessorXSMWaveletInfo() : ChunkProcessor(203, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    Motion* base = TheMotion(params);
    // The cast below needs type 3. TheSkeletalMotion would also let type 1 through, so the type is
    // tested here.
    if (!base || base->GetType() != 3) {
      MCore::LogError("Importer - chunk 203 belongs to a wavelet motion file; the file is read no further");
      return false;
    }
    auto* motion = static_cast<WaveletSkeletalMotion*>(base);
    const bool big = Big(params);
    uint8_t raw[88];
    if (!ReadRecord(stream, raw, 88)) {
      return false;
    }
    const RecordView h(raw, big);
    const uint32_t numChunks = h.U32(0), samples = h.U32(4);
    // These sizes must agree with the track counts: a rotation has 4 components, a position 3, at
    // 2 bytes per sample. With 16 samples, 3 rotation tracks need 384 bytes and 3 position tracks
    // 288. A mismatch clears 'valid' below.
    const uint32_t rotBytes = h.U32(8), posBytes = h.U32(12);
    const uint32_t numRot = h.U32(20), numPos = h.U32(32);
    const float posFactor = h.F32(60), rotFactor = h.F32(64);
    const float spacing = h.F32(72), secondsPerChunk = h.F32(76), maxTime = h.F32(80);
    const uint32_t waveletId = h.U8(84);
    const uint32_t headerSubMotions = h.U32(56);
    // The count "as many as the motion has" sizes the map and the submotion records alike.
    const uint32_t numSub = headerSubMotions == 0xFFFFFFFFu ? motion->GetNumSubMotions() : headerSubMotions;
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Wavelet Motion Info:");
      MCore::LogDetailedInfo("    + Num chunks          = %d", numChunks);
      MCore::LogDetailedInfo("    + Samples per chunk   = %d", samples);
      MCore::LogDetailedInfo("    + Rotation tracks     = %d", numRot);
      MCore::LogDetailedInfo("    + Position tracks     = %d", numPos);
      MCore::LogDetailedInfo("    + Num submotions      = %d", numSub);
      MCore::LogDetailedInfo("    + Seconds per chunk   = %f", secondsPerChunk);
      MCore::LogDetailedInfo("    + Max time            = %f", maxTime);
      MCore::LogDetailedInfo("    + Wavelet id          = %d", waveletId);
      MCore::LogDetailedInfo("    + Compressor id       = %d", h.U8(85));
    }
    // Per submotion, 8 bytes of map, an 84-byte record and at least 4 bytes of name; per time
    // chunk, a 40-byte header. The compressed bytes are checked later, when their sizes are known.
    if (!CountFits(stream, uint64_t(numSub) * (8 + 84 + 4) + uint64_t(numChunks) * 40, 1, "submotion and time chunk")) {
      return false;
    }
    // Chunks from earlier data go first, so the new layout is not mixed with blocks made for
    // another one.
    motion->RemoveAllChunks();
    // Chunks read before the data ends early or turns out not to fit are dropped with the rest.
    struct DropChunks {
      WaveletSkeletalMotion* motion;
      bool keep = false;
      // Runs on all the returns below. Only the last branch of this method sets 'keep', so an
      // added early return drops the chunks without further code.
      ~DropChunks() {
        if (!keep) motion->RemoveAllChunks();
      }
    } drop{motion};
    // A wavelet id above 2 is not taken over; the motion keeps the type it has.
    motion->SetLayout(waveletId <= 2 ? waveletId : motion->GetWaveletType(), samples, secondsPerChunk, numRot, numPos,
                      rotFactor, posFactor);
    motion->SetStoredFigures(rotBytes, posBytes, h.U32(36), h.U32(40), h.U32(44), h.U32(48), h.U32(52), spacing);
    // A negative, infinite or NaN time becomes 0 here. It also clears 'valid', so the chunks are
    // dropped in the end.
    motion->SetMaxTime(Finite(maxTime) && maxTime >= 0.0f ? maxTime : 0.0f);

    // The map: a track index must name one of the header's tracks.
    // Decoding multiplies by these, so none may be infinite or not a number.
    bool valid = uint64_t(rotBytes) == uint64_t(numRot) * 4 * samples * 2 &&
                 uint64_t(posBytes) == uint64_t(numPos) * 3 * samples * 2 && Finite(posFactor) && Finite(rotFactor) &&
                 Finite(spacing) && Finite(secondsPerChunk) && secondsPerChunk > 0.0f && Finite(maxTime) &&
                 maxTime >= 0.0f;
    // A reference to the motion's own map, so the entries below are written straight into the
    // motion.
    MCore::Array<WaveletSkeletalMotion::TrackIndices>& map = motion->GetSubMotionMap();
    map.Resize(numSub);
    for (uint32_t i = 0; i < numSub; ++i) {
      uint8_t e[8];
      if (!ReadRecord(stream, e, 8)) {
        return false;
      }
      const RecordView ev(e, big);
      map[i].position = ev.U16(0);
      map[i].rotation = ev.U16(2);
      // kNoTrack marks a submotion without such a track and is accepted. Another index at or above
      // the header's count clears 'valid', but the reading goes on, so the poses that follow still
      // reach the motion.
      if ((map[i].position != WaveletSkeletalMotion::kNoTrack && map[i].position >= numPos) ||
          (map[i].rotation != WaveletSkeletalMotion::kNoTrack && map[i].rotation >= numRot)) {
        valid = false;
      }
    }
    const bool keepErrors = params.skeletalMotionSettings ? params.skeletalMotionSettings->keepMaxErrors : true;
    motion->SetNumSubMotions(numSub);
    for (uint32_t i = 0; i < numSub; ++i) {
      uint8_t s[84];
      // The name is read only if the record before it was complete; either failure gives null.
      const char* name = ReadRecord(stream, s, 84) ? ReadStringField(stream, params) : nullptr;
      if (!name) {
        // The map and the submotion list are cut to the same length, since both are addressed with
        // the same index.
        motion->SetNumSubMotions(i);
        map.Resize(i);
        return false;
      }
      const RecordView r(s, big);
      auto* sub = new SkeletalSubMotion(name);
      // Rotations at 0 and 8 and positions at 32 and 56, as in the short form of ReadSubMotion.
      // There are no key counts, so the maximum error already follows at 80.
      sub->poseRotation = Convert16(r, 0);
      sub->bindPoseRotation = Convert16(r, 8);
      sub->posePosition = ConvertPosition(r.Vec3(32));
      sub->bindPosePosition = ConvertPosition(r.Vec3(56));
      // ReadSubMotion refuses such a submotion; here both positions are set to zero and the
      // reading goes on, at the cost of the wavelet data.
      if (!Finite(sub->posePosition) || !Finite(sub->bindPosePosition)) {
        sub->posePosition = sub->bindPosePosition = MCore::Vector3(0.0f, 0.0f, 0.0f);
        valid = false;
      }
      if (keepErrors) {
        sub->maxError = r.F32(80);
      }
      if (GetLogging()) {
        MCore::LogDetailedInfo("- Wavelet SubMotion = '%s' (position track %d, rotation track %d)", name,
                               map[i].position, map[i].rotation);
      }
      motion->SetSubMotion(i, sub);
    }
    for (uint32_t c = 0; c < numChunks; ++c) {
      uint8_t t[40];
      if (!ReadRecord(stream, t, 40)) {
        return false;
      }
      const RecordView tv(t, big);
      const uint32_t rotSize = tv.U32(16), posSize = tv.U32(20), scaleSize = tv.U32(24);
      // These three sizes are not covered by the check at the top, so they are tested before
      // memory is allocated for them.
      if (!CountFits(stream, uint64_t(rotSize) + posSize + scaleSize, 1, "compressed byte")) {
        return false;
      }
      auto* chunk = new WaveletChunk;
      // Added before its data are read, so an early return leaves it to DropChunks along with the
      // others.
      motion->AddChunk(chunk);
      chunk->rotationScale = tv.F32(0);
      chunk->positionScale = tv.F32(4);
      chunk->startTime = tv.F32(12);
      valid = valid && Finite(chunk->rotationScale) && Finite(chunk->positionScale) && Finite(chunk->startTime);
      chunk->rotationDataSize = rotSize;
      chunk->positionDataSize = posSize;
      chunk->positionDataBits = tv.U32(28);
      chunk->rotationDataBits = tv.U32(32);
      if (GetLogging()) {
        MCore::LogDetailedInfo("- Wavelet chunk %d: start %f, rotation %d bytes, position %d bytes", c, chunk->startTime,
                               rotSize, posSize);
      }
      // The rotation bytes come first in the file, then the position bytes. A size of 0 takes no
      // bytes and no allocation.
      for (int kind = 0; kind < 2; ++kind) {
        const uint32_t n = kind == 0 ? rotSize : posSize;
        if (n == 0) {
          continue;
        }
        auto* block = static_cast<uint8_t*>(MCore::Allocate(n, 310));
        if (!block || !stream->ReadExact(block, n)) {
          // The block is not part of the chunk yet, so DropChunks would not reach it; it has to be
          // freed here. Blocks join the chunk only once they are filled.
          MCore::Free(block);
          return false;
        }
        (kind == 0 ? chunk->rotationData : chunk->positionData) = block;
      }
      // The scale data are passed over so that the next chunk header is read from the right place.
      if (!stream->Forward(scaleSize)) {
        return false;
      }
    }
    // Misfitting data are no reason to end the file: the result is still true. 'keep' stays false,
    // so the chunks are dropped while the submotions and their poses remain.
    if (!valid) {
      MCore::LogWarning("Importer - the wavelet data of motion '%s' hold tracks, sizes or numbers that do not fit its header; the motion plays its pose",
                        motion->GetName());
    } else if (big && !motion->SwapChunkDataEndian()) {
      MCore::LogWarning("Importer - the wavelet data of motion '%s' does not decode; the motion plays its pose",
                        motion->GetName());
    } else {
      // Reached when the data fit the header and, for a big-endian file, the swap of the
      // compressed bytes succeeded.
      drop.keep = true;
    }
    return true;
  }
};

// --- Chunk 500: motion sets --------------------------------------------------------------------

class ChunkProcessorMotionSet : public ChunkProcessor {
 public:
  ChunkProcessorMotionSet() : ChunkProcessor(500, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    const bool big = Big(params);
    // Used twice: for the 4-byte set count, then for the 8-byte record of each set.
    uint8_t raw[8];
    if (!ReadRecord(stream, raw, 4)) {
      return false;
    }
    const uint32_t numSets = RecordView(raw, big).U32(0);
    // A set takes at least its 8-byte record and three text fields of 4 bytes.
    if (!CountFits(stream, numSets, 8 + 12, "motion set")) {
      return false;
    }
    for (uint32_t s = 0; s < numSets; ++s) {
      if (!ReadRecord(stream, raw, 8)) {
        return false;
      }
      const uint32_t numEntries = RecordView(raw, big).U32(4);
      // The first text is the parent's name, the second the set's own. The third is read so that
      // the stream arrives at the entries.
      std::string texts[3];
      for (std::string& t : texts) {
        const char* text = ReadStringField(stream, params);
        if (!text) {
          return false;
        }
        t = text;
      }
      // An entry is two text fields, so at least 8 bytes.
      if (!CountFits(stream, numEntries, 8, "motion set entry")) {
        return false;
      }
      MotionSet* parent = nullptr;
      // An empty parent name means a set without a parent, and no search is made. A name that
      // finds nothing also leaves 'parent' null, so both cases continue alike.
      if (MotionManager* manager = GetMotionManager(); manager && !texts[0].empty()) {
        manager->Lock();
        parent = manager->FindMotionSetByName(texts[0].c_str());
        manager->Unlock();
      }
      auto* set = new MotionSet(texts[1].c_str(), parent);
      // A set with a parent is reached through that parent. One without goes back to the caller
      // through the parameters. Both happen before the entries are read, so a set cut short keeps
      // the entries it has.
      if (parent) {
        parent->AddChildSet(set);
      } else {
        params.motionSet = set;
      }
      if (GetLogging()) {
        MCore::LogDetailedInfo("- Motion Set '%s' (parent '%s'), %d entries", texts[1].c_str(), texts[0].c_str(),
                               numEntries);
      }
      for (uint32_t e = 0; e < numEntries; ++e) {
        const char* file = ReadStringField(stream, params);
        if (!file) {
          return false;
        }
        // Copied before the id is read, as in ReadInfoTexts; the entry needs both texts together.
        const std::string fileName = file;
        const char* id = ReadStringField(stream, params);
        if (!id) {
          return false;
        }
        set->AddMotionEntry(new MotionSetEntry(fileName.c_str(), id));
        if (GetLogging()) {
          MCore::LogDetailedInfo("    + '%s' = '%s'", id, fileName.c_str());
        }
      }
    }
    return true;
  }
};

// --- Chunk 600: node map -----------------------------------------------------------------------

class ChunkProcessorNodeMap : public ChunkProcessor {
 public:
  ChunkProcessorNodeMap() : ChunkProcessor(600, 1) {}
  bool Process(MCore::Stream* stream, ImportParameters& params) override {
    auto* map = static_cast<NodeMap*>(params.nodeMap);
    if (!map) {
      MCore::LogError("Importer - chunk 600 belongs to a node map file; the file is read no further");
      return false;
    }
    uint8_t raw[4];
    if (!ReadRecord(stream, raw, 4)) {
      return false;
    }
    const uint32_t count = RecordView(raw, Big(params)).U32(0);
    const char* source = ReadStringField(stream, params);
    if (!source) {
      return false;
    }
    map->SetSourceActorFileName(source);
    if (GetLogging()) {
      MCore::LogDetailedInfo("- Node Map:");
      MCore::LogDetailedInfo("  + Num entries = %d", count);
      MCore::LogDetailedInfo("  + Source actor filename = '%s'", source);
    }
    if (!CountFits(stream, count, 8, "node map entry")) {
      return false;
    }
    // Without settings the entries are loaded.
    const bool load = params.nodeMapSettings ? params.nodeMapSettings->loadEntries : true;
    if (load) {
      // Entries may already be in the map, so their number is added to the count from the file.
      map->Reserve(map->GetNumEntries() + count);
    }
    // The pairs are read even when they are not loaded, so the stream still reaches the end of the
    // chunk and the log can show them.
    for (uint32_t i = 0; i < count; ++i) {
      const char* first = ReadStringField(stream, params);
      if (!first) {
        return false;
      }
      // The first name has to outlast the reading of the second, so it is copied.
      const std::string firstName = first;
      const char* second = ReadStringField(stream, params);
      if (!second) {
        return false;
      }
      if (GetLogging()) {
        MCore::LogDetailedInfo("  + [%d] '%s' -> '%s'", i, firstName.c_str(), second);
      }
      if (load) {
        map->AddEntry(firstName.c_str(), second);
      }
    }
    return true;
  }
};

}  // namespace motionchunks

using namespace motionchunks;

// The version goes on to the processor, where it picks the event layout and decides whether tracks
// have names.
ChunkProcessor* CreateMotionEventTableChunkProcessor(uint32_t version) {
  return new ChunkProcessorMotionEventTable(version);
}
ChunkProcessor* CreateExportDateChunkProcessor() { return new ChunkProcessorExportDate(); }
ChunkProcessor* CreateActorInfoChunkProcessor(uint32_t version) { return new ChunkProcessorXACInfo(version); }
ChunkProcessor* CreateSubMotionChunkProcessor() { return new ChunkProcessorXSMSubMotion(); }
// Shares its class with the morph motion information below: the id passed here makes the processor
// follow the version, where id 101 fixes the layout.
ChunkProcessor* CreateSkeletalMotionInfoChunkProcessor(uint32_t version) {
  return new ChunkProcessorMotionInfo(201, version);
}
// The version decides the record form: 1 reads float rotations, others read 16-bit ones.
ChunkProcessor* CreateSubMotionsChunkProcessor(uint32_t version) { return new ChunkProcessorXSMSubMotions(version); }
ChunkProcessor* CreateWaveletInfoChunkProcessor() { return new ChunkProcessorXSMWaveletInfo(); }
ChunkProcessor* CreateMorphMotionInfoChunkProcessor() { return new ChunkProcessorMotionInfo(101, 1); }
ChunkProcessor* CreateMotionSetChunkProcessor() { return new ChunkProcessorMotionSet(); }
ChunkProcessor* CreateNodeMapChunkProcessor() { return new ChunkProcessorNodeMap(); }

}  // namespace AnimKit
