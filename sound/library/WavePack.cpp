/*
 * Loads a sound library's description file into a linked list of waves, then opens the wave bank
 * that holds their samples. Load parses the whole file before it drops the old contents, appends a
 * node for each Wave element with AppendWave, fills it with ReadWave and at the end asks the bank
 * for the entry of each resource name. ReadWave goes by the position of the children, so their
 * order in the file matters as much as their names. The pack owns the nodes and gives the bank
 * back with Release; Unload does both.
 */
#include "sound/library/WavePack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "genericlib/PathHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/audio/WaveBank.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/SoundXml.h"
#include "sound/library/ZL_Mixer.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

bool IsNamed(CZL_XmlElement* element, const char* name) { return SoundXmlIsNamed(element, name); }

// The element's text in Latin-1; false (reported) when it is longer than the field.
bool ElementText(CZL_XmlElement* element, std::string& out, bool report) {
  return SoundXmlText(element, out, static_cast<size_t>(CWavePack::kTextLength), "CWavePack::Load", report);
}

void ReportTag(CZL_XmlElement* element, bool report) {
  if (!report) return;
  // The prefix has 16 characters and SoundXmlName gives at most 127, so the message fits.
  char message[192];
  std::snprintf(message, sizeof message, "unsupported Tag %s", SoundXmlName(element).c_str());
  SoundCheck(true, "CWavePack::Load", message);
}

bool EqualsNoCase(const std::string& text, const char* word) { return SoundXmlEqualsNoCase(text, word); }

// A wave's children, read by position.
void ReadWave(CZL_XmlElement* waveElement, CWave& wave, const std::string& folder, bool report) {
  // Only elements are counted, so other nodes between them do not move a position. A child whose
  // name does not fit its position leaves the field at its CWave default and still uses up the
  // position; a left-out element therefore shifts those after it.
  int position = 0;
  bool haveCount = false;
  std::string text;
  for (CZL_XmlElement* child = waveElement->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    ++position;
    switch (position) {
      case 1:
        if (!IsNamed(child, "szResourceName")) ReportTag(child, report);
        else if (ElementText(child, text, report)) wave.m_resourceName = text;
        break;
      case 2:
        // The folder is put in front here, so m_fileName is a path, while m_resourceName stays the
        // bare name that Load looks up in the bank.
        if (!IsNamed(child, "szFileName")) ReportTag(child, report);
        else if (ElementText(child, text, report)) wave.m_fileName = folder + text;
        break;
      case 3:
        if (!IsNamed(child, "fAttenuator")) ReportTag(child, report);
        else wave.m_fAttenuator = child->GetFloat(1.0f);
        break;
      case 4:
        // The channel comes as an index into the mixer's list or as the name itself. The index can
        // only be resolved when the mixer exists before the pack is loaded; the name does not need
        // it.
        if (IsNamed(child, "iCategory")) {
          const int index = child->GetInt(0);
          CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
          const bool known = mixer != nullptr && index >= 0 && index < mixer->GetChannelListSize();
          // An index outside the list gives the empty-name channel.
          SoundCheck(!known, "CWavePack::Load", "iCategory outside the channel list");
          wave.m_channelId = known ? mixer->GetChannelId(index) : CObjectId();
        } else if (IsNamed(child, "ChannelId")) {
          if (ElementText(child, text, report)) wave.m_channelId = CObjectId(text.c_str());
        } else {
          ReportTag(child, report);
        }
        break;
      case 5:
        // Unlike positions 1 to 4 and 6, another element here is passed over without a report.
        if (!IsNamed(child, "bIs3D")) break;
        if (!ElementText(child, text, report)) break;
        if (EqualsNoCase(text, "true")) wave.m_b3D = true;
        else if (EqualsNoCase(text, "false")) wave.m_b3D = false;
        else if (report) SoundCheck(true, "CWavePack::Load", "true or false");
        break;
      case 6:
        if (!IsNamed(child, "uiChannelsCount")) {
          ReportTag(child, report);
          break;
        }
        {
          // The range is tested before the cast to 8 bits, which would turn 256 into 0. A count of
          // 6 stays 6; 0, -2 and 300 become 1.
          const int count = child->GetInt(1);
          // At least one handle holds the bank entry.
          wave.m_channelCount = static_cast<KIV::uint8>(count >= 1 && count <= 255 ? count : 1);
          haveCount = true;
        }
        break;
      default:
        break;
    }
  }
  if (!haveCount) wave.m_channelCount = 1;
  // The parentheses zero the handles. There must be at least one, because Load writes m_handles[0]
  // of each wave without a test.
  wave.m_handles = new KIV::uint32[wave.m_channelCount]();
}

}  // namespace

// Adds at the tail, so an index given to GetWave follows the order of the Wave elements in the
// file.
CWave* CWavePack::AppendWave() {
  CWave* wave = new CWave();
  if (m_pLast != nullptr) m_pLast->m_pNext = wave;
  else m_pFirst = wave;
  m_pLast = wave;
  ++m_waveCount;
  return wave;
}

void CWavePack::Unload() {
  if (m_pBank != nullptr) m_pBank->Release();
  m_pBank = nullptr;
  for (CWave* wave = m_pFirst; wave != nullptr;) {
    // Read before the delete, which takes m_pNext with it.
    CWave* next = wave->m_pNext;
    delete wave;
    wave = next;
  }
  m_pFirst = m_pLast = nullptr;
  m_waveCount = 0;
  m_bLoaded = false;
}

// Walks from the head, so the cost grows with the index. An index at or past the count runs off
// the list and gives null after the report.
CWave* CWavePack::GetWave(int index) const {
  SoundCheck(index < 0 || index >= m_waveCount, "CWavePack::GetWave", "invalid index");
  SoundCheck(m_pFirst == nullptr, "CWavePack::GetWave", "invalid list");
  if (index < 0) return nullptr;
  CWave* wave = m_pFirst;
  for (int i = 0; wave != nullptr && i < index; ++i) wave = wave->m_pNext;
  return wave;
}

// A failure up to the parse leaves the former contents in place. A bank failure comes after the
// waves were replaced: they stay in the list with zero handles and IsLoaded is false.
bool CWavePack::Load(const char* name, bool report) {
  if (name == nullptr || std::strlen(name) >= static_cast<size_t>(kNameSize)) {
    SoundCheck(true, "CWavePack::Load", "too long name");
    return false;
  }
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr ? xml->OpenDocument(name, true) : nullptr;
  if (doc == nullptr) {
    if (report) SoundCheck(true, "CWavePack::Load", "could not open");
    return false;
  }
  if (!xml->ReadOrWrite(doc, false)) {
    xml->Close(doc);
    if (report) SoundCheck(true, "CWavePack::Load", "could not Serialize");
    return false;
  }
  Unload();
  char drive[kNameSize] = {}, folder[kNameSize] = {}, file[kNameSize] = {}, extension[kNameSize] = {};
  SplitPath(name, drive, kNameSize, folder, kNameSize, file, kNameSize, extension, kNameSize);
  const std::string waveFolder = std::string(drive) + folder;
  CZL_XmlElement* root = doc->GetRoot();
  SoundCheck(root == nullptr || !IsNamed(root, "WavePack"), "CWavePack::Load", "Not wavepack!");
  std::snprintf(m_szName, sizeof m_szName, "%s", name);
  for (CZL_XmlElement* child = root != nullptr ? root->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (IsNamed(child, "WaveStream")) {
      std::string text;
      if (ElementText(child, text, report) && EqualsNoCase(text, "true")) m_bStreamed = true;
    } else if (IsNamed(child, "Wave")) {
      ReadWave(child, *AppendWave(), waveFolder, report);
    }
  }
  xml->Close(doc);

  // A bank of the description file's name with ".xwb" (the engine maps the description file's own
  // path to it when the bank is in memory).
  char bankPath[260] = {};
  char bankName[3 * kNameSize + 8] = {};  // each part was split from one name; room for all three
  std::snprintf(bankName, sizeof bankName, "%s%s%s.xwb", drive, folder, file);
  // A streamed "Sfx\Cars.xml" tries "Sfx\Cars.xwb"; a pack held in memory, or a bank name that
  // does not resolve, passes "Sfx\Cars.xml" on.
  if (!m_bStreamed || !ResolvePlatformFile(bankPath, sizeof bankPath, bankName))
    std::snprintf(bankPath, sizeof bankPath, "%s", name);
  m_pBank = new KIV::CXWaveBank();
  if (!m_pBank->Load(bankPath, m_bStreamed)) {
    m_pBank->Release();
    m_pBank = nullptr;
    return false;
  }
  // Needs the open bank. Only the first handle is filled; further ones stay zero here.
  for (CWave* wave = m_pFirst; wave != nullptr; wave = wave->m_pNext)
    wave->m_handles[0] = m_pBank->FindEntry(wave->m_resourceName.c_str());
  m_bLoaded = true;
  return true;
}
