// 16-bit PCM RIFF writer; bytes are laid out by hand so the file is little-endian on any host.
#include "platform/wav_file.hpp"

#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

namespace {

void PutU16(std::vector<char>& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(std::vector<char>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutTag(std::vector<char>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WriteWav(const std::string& path, const PcmBuffer& pcm) {
  if (pcm.channels <= 0 || pcm.channels > 0xFFFF || pcm.sampleRate <= 0) return false;
  const uint64_t dataBytes64 = static_cast<uint64_t>(pcm.samples.size()) * 2u;
  // RIFF sizes are 32-bit; the header adds 36 bytes on top of the data.
  if (dataBytes64 > std::numeric_limits<uint32_t>::max() - 36u) return false;
  const auto dataBytes = static_cast<uint32_t>(dataBytes64);
  const auto channels = static_cast<uint32_t>(pcm.channels);
  const auto rate = static_cast<uint32_t>(pcm.sampleRate);

  std::vector<char> bytes;
  bytes.reserve(44 + dataBytes);
  PutTag(bytes, "RIFF");
  PutU32(bytes, 36u + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  PutU32(bytes, 16);  // size of the PCM format block
  PutU16(bytes, 1);   // integer PCM
  PutU16(bytes, channels);
  PutU32(bytes, rate);
  PutU32(bytes, rate * channels * 2u);  // bytes per second
  PutU16(bytes, channels * 2u);         // bytes per frame
  PutU16(bytes, 16);                    // bits per sample
  PutTag(bytes, "data");
  PutU32(bytes, dataBytes);
  for (int16_t sample : pcm.samples) PutU16(bytes, static_cast<uint16_t>(sample));

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}
