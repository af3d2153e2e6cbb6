// xwbmake: the wave bank tool.
//
//   xwbmake IN.xwb.txt OUT.xwb   writes a wave bank from its text description
//   xwbmake IN.wav.txt OUT.wav   writes one RIFF PCM wave from its text description
//   xwbmake --dump IN.xwb        reads a bank through the engine's reader and lists its entries
//
// A description holds one wave a line; '#' starts a comment. A bank's line starts with the entry's
// name, a ".wav" description has a single line without one. Then the wave's shape and its values:
//   Click tone freq=880 ms=120
//   Rise  sweep from=200 to=1200 ms=800 rate=22050 channels=2
//   Rain  noise ms=2000 seed=7 gain=0.3
// Values: ms (length, 1 to 60000), rate (sample rate, 8000 by default), channels (1 or 2, 1),
// bits (8 or 16, 8), gain (0 to 1, 0.5); tone: freq; sweep: from, to; noise: seed. The samples are
// synthesised, so the same description always gives the same file.
// Exit code 0 on success, 1 on a bad input, 2 on a bad command line.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kiv/audio/WaveBank.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: xwbmake IN.xwb.txt OUT.xwb\n"
               "       xwbmake IN.wav.txt OUT.wav\n"
               "       xwbmake --dump IN.xwb\n");
  return 2;
}

bool EndsWith(std::string text, const char* suffix) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::string end(suffix);
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Wave {
  std::string name;
  KIV::SWaveFormat format;
  std::vector<KIV::uint8> samples;
};

// Reads "key=value" as a number within [low, high].
bool Number(const std::map<std::string, std::string>& values, const char* key, double fallback, double low,
            double high, double& out, std::string& error) {
  auto it = values.find(key);
  if (it == values.end()) {
    out = fallback;
    return true;
  }
  char* end = nullptr;
  out = std::strtod(it->second.c_str(), &end);
  if (end == it->second.c_str() || *end != '\0' || !(out >= low && out <= high)) {
    error = std::string("bad value of ") + key + ": " + it->second;
    return false;
  }
  return true;
}

// The minimal standard generator, so noise is the same on every machine.
KIV::uint32 NextRandom(KIV::uint32& state) {
  state = static_cast<KIV::uint32>((static_cast<KIV::uint64>(state) * 16807u) % 2147483647u);
  return state;
}

bool Synthesise(const std::string& shape, const std::map<std::string, std::string>& values, Wave& wave,
                std::string& error) {
  static const char* const kKeys[] = {"ms", "rate", "channels", "bits", "gain", "freq", "from", "to", "seed"};
  for (const auto& [key, value] : values) {
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known) {
      error = "unknown value " + key;
      return false;
    }
  }
  double ms, rate, channels, bits, gain, freq, from, to, seed;
  if (!Number(values, "ms", -1, 1, 60000, ms, error) || !Number(values, "rate", 8000, 1000, 96000, rate, error) ||
      !Number(values, "channels", 1, 1, 2, channels, error) || !Number(values, "bits", 8, 8, 16, bits, error) ||
      !Number(values, "gain", 0.5, 0, 1, gain, error) || !Number(values, "freq", 440, 1, 20000, freq, error) ||
      !Number(values, "from", 220, 1, 20000, from, error) || !Number(values, "to", 880, 1, 20000, to, error) ||
      !Number(values, "seed", 1, 1, 2147483646, seed, error))
    return false;
  if (values.find("ms") == values.end()) {
    error = "the length (ms) is missing";
    return false;
  }
  if (bits != 8 && bits != 16) {
    error = "bits must be 8 or 16";
    return false;
  }
  if (shape != "tone" && shape != "sweep" && shape != "noise") {
    error = "unknown shape " + shape + " (tone, sweep or noise)";
    return false;
  }
  wave.format.m_channels = static_cast<KIV::uint16>(channels);
  wave.format.m_bits = static_cast<KIV::uint16>(bits);
  wave.format.m_rate = static_cast<KIV::uint32>(rate);
  wave.format.m_frames = static_cast<KIV::uint32>(rate * ms / 1000.0);
  KIV::uint32 state = static_cast<KIV::uint32>(seed);
  const double pi = 3.14159265358979323846;
  double phase = 0.0;
  for (KIV::uint32 i = 0; i < wave.format.m_frames; ++i) {
    const double t = static_cast<double>(i) / wave.format.m_frames;
    double value = 0.0;
    if (shape == "noise") {
      value = static_cast<double>(NextRandom(state)) / 1073741823.5 - 1.0;
    } else {
      const double f = shape == "tone" ? freq : from + (to - from) * t;
      phase += 2.0 * pi * f / rate;
      value = std::sin(phase);
    }
    value *= gain;
    for (int c = 0; c < wave.format.m_channels; ++c) {
      if (wave.format.m_bits == 8) {
        wave.samples.push_back(static_cast<KIV::uint8>(std::lround(128.0 + value * 127.0)));
      } else {
        const int sample = static_cast<int>(std::lround(value * 32767.0));
        wave.samples.push_back(static_cast<KIV::uint8>(sample & 0xFF));
        wave.samples.push_back(static_cast<KIV::uint8>((sample >> 8) & 0xFF));
      }
    }
  }
  return true;
}

// Parses a description; named says whether each line starts with the entry's name.
bool Parse(const std::string& text, bool named, std::vector<Wave>& waves, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    if (tokens.empty()) continue;
    Wave wave;
    size_t next = 0;
    if (named) wave.name = tokens[next++];
    if (next >= tokens.size()) {
      error = "line " + std::to_string(number) + ": the shape is missing";
      return false;
    }
    const std::string shape = tokens[next++];
    std::map<std::string, std::string> values;
    for (; next < tokens.size(); ++next) {
      const size_t equals = tokens[next].find('=');
      if (equals == std::string::npos || equals == 0) {
        error = "line " + std::to_string(number) + ": expected key=value, found " + tokens[next];
        return false;
      }
      values[tokens[next].substr(0, equals)] = tokens[next].substr(equals + 1);
    }
    if (!Synthesise(shape, values, wave, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
    waves.push_back(std::move(wave));
  }
  if (!named && waves.size() != 1) {
    error = "a wave description holds exactly one wave";
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const std::vector<KIV::uint8>& bytes) {
  std::error_code ec;
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int Make(const std::string& input, const std::string& output) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "xwbmake: %s: cannot be read\n", input.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool bank = EndsWith(input, ".xwb.txt");
  if (!bank && !EndsWith(input, ".wav.txt")) {
    std::fprintf(stderr, "xwbmake: %s: not a .xwb.txt or .wav.txt description\n", input.c_str());
    return 2;
  }
  std::vector<Wave> waves;
  std::string error;
  if (!Parse(text, bank, waves, error)) {
    std::fprintf(stderr, "xwbmake: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  std::vector<KIV::uint8> bytes;
  if (bank) {
    std::vector<KIV::SWaveEntry> entries;
    std::vector<std::vector<KIV::uint8>> samples;
    for (Wave& w : waves) {
      KIV::SWaveEntry& e = entries.emplace_back();
      e.m_name = w.name;
      e.m_format = w.format;
      samples.push_back(std::move(w.samples));
    }
    if (!KIV::CXWaveBank::Write(entries, samples, bytes, error)) {
      std::fprintf(stderr, "xwbmake: %s: %s\n", input.c_str(), error.c_str());
      return 1;
    }
  } else {
    KIV::WriteWav(waves[0].format, waves[0].samples, bytes);
  }
  if (!WriteFile(output, bytes)) {
    std::fprintf(stderr, "xwbmake: %s: cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}

int Dump(const std::string& input) {
  KIV::CXWaveBank* bank = new KIV::CXWaveBank();
  if (!bank->Load(input.c_str(), false)) {
    std::fprintf(stderr, "xwbmake: %s: %s\n", input.c_str(), bank->GetError().c_str());
    bank->Release();
    return 1;
  }
  for (KIV::uint32 i = 0; i < bank->GetEntryCount(); ++i) {
    const KIV::SWaveEntry* e = bank->GetEntry(bank->GetHandle(i));
    std::printf("%u %s channels=%u bits=%u rate=%u frames=%u ms=%u\n", i, e->m_name.c_str(), e->m_format.m_channels,
                e->m_format.m_bits, e->m_format.m_rate, e->m_format.m_frames, e->m_format.GetLengthMs());
  }
  bank->Release();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") return Dump(argv[2]);
  if (argc == 3 && argv[1][0] != '-') return Make(argv[1], argv[2]);
  return Usage();
}
