/*
 * Wraps libvorbisfile: Open fills a cImpl holding the decoder, Read turns each decoded section
 * into interleaved stereo floats, and Rewind seeks back to sample 0. cImpl calls ov_clear in its
 * destructor only once ov_fopen has succeeded.
 */
#include "platform/audio/ogg_file.h"

#include <vorbis/vorbisfile.h>

namespace m4::platform {

struct cOggFile::cImpl {
  OggVorbis_File vf{};
  bool open = false;
  ~cImpl() {
    if (open) ov_clear(&vf);
  }
};

std::unique_ptr<cOggFile> cOggFile::Open(const std::filesystem::path& path, std::string& error) {
  std::unique_ptr<cOggFile> f(new cOggFile);
  f->m_impl = std::make_unique<cImpl>();
  const int rc = ov_fopen(path.c_str(), &f->m_impl->vf);
  if (rc != 0) {
    error = rc == OV_ENOTVORBIS ? "not Ogg Vorbis" : "not a readable Ogg file";
    return nullptr;
  }
  // This is set before the info check so that returning null below still clears the opened
  // decoder.
  f->m_impl->open = true;
  const vorbis_info* info = ov_info(&f->m_impl->vf, -1);
  if (!info || info->channels < 1 || info->rate < 1) {
    error = "an Ogg stream without channels or rate";
    return nullptr;
  }
  f->m_rate = static_cast<int>(info->rate);
  f->m_channels = info->channels;
  return f;
}

cOggFile::~cOggFile() = default;

int cOggFile::Read(float* out, int frames) {
  int done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int section = 0;
    // This asks for at most the frames still missing, and got counts frames per channel.
    const long got = ov_read_float(&m_impl->vf, &pcm, frames - done, &section);
    if (got == OV_HOLE) continue;  // a gap in the data: the decoder goes on after it
    // End of stream (0) or a decoding error stops the loop, and Read returns the frames gathered
    // so far.
    if (got <= 0) break;
    // A chained stream may change its channel count between sections.
    const vorbis_info* info = ov_info(&m_impl->vf, section);
    const int channels = info ? info->channels : m_channels;
    for (long i = 0; i < got; ++i) {
      out[2 * (done + i)] = pcm[0][i];
      // A mono section copies its one channel to both sides.
      out[2 * (done + i) + 1] = channels > 1 ? pcm[1][i] : pcm[0][i];
    }
    done += static_cast<int>(got);
  }
  return done;
}

bool cOggFile::Rewind() { return ov_pcm_seek(&m_impl->vf, 0) == 0; }

}  // namespace m4::platform
