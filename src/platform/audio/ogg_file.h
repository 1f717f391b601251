#pragma once
// An Ogg Vorbis file decoded through libvorbisfile, read as float stereo at the
// file's own rate.
#include <filesystem>
#include <memory>
#include <string>

namespace m4::platform {

class cOggFile {
 public:
  // Null with the reason in `error` when the file does not open as Ogg Vorbis.
  static std::unique_ptr<cOggFile> Open(const std::filesystem::path& path, std::string& error);
  ~cOggFile();
  cOggFile(const cOggFile&) = delete;
  cOggFile& operator=(const cOggFile&) = delete;

  int Rate() const { return m_rate; }
  // Up to `frames` frames into interleaved stereo `out` (mono is doubled, channels
  // beyond two are left out); 0 at the end of the stream or on a decoding error.
  int Read(float* out, int frames);
  // Back to the first sample; false when the stream cannot seek.
  bool Rewind();

 private:
  cOggFile() = default;
  struct cImpl;
  std::unique_ptr<cImpl> m_impl;
  int m_rate = 0;
  int m_channels = 0;
};

}  // namespace m4::platform
