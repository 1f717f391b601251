/*
 * Implements both sides of the mixer. Request methods wrap each call as a command and queue it
 * under the mutex. Render, on the device thread, swaps the queue out, applies the commands in
 * order, then adds music and effect voices on top of whatever `out` already holds. Music sources
 * replaced on the device thread go back through the same lock, so the request side drops the last
 * reference.
 */
#include "audio/mixer.h"

#include <algorithm>

namespace m4::audio {

void cMixer::Push(cCommand c) {
  // Takes whatever the device thread retired; it is destroyed when this scope ends, after the lock
  // is released, so source destructors run on the request thread.
  std::vector<std::shared_ptr<cMusicSource>> retired;
  {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(c));
    retired.swap(m_retired);
  }
  // Freed here, outside the lock, on the request side.
}

void cMixer::Play(int voice, std::shared_ptr<const cPcm> pcm, float gain) {
  Push({cCommand::kPlay, voice, gain, std::move(pcm), nullptr});
}
void cMixer::SetGain(int voice, float gain) { Push({cCommand::kGain, voice, gain, nullptr, nullptr}); }
void cMixer::StopVoice(int voice) { Push({cCommand::kStop, voice, 1.0f, nullptr, nullptr}); }
void cMixer::SetMusic(eMusicChannel channel, std::shared_ptr<cMusicSource> music) {
  Push({cCommand::kMusic, channel, 1.0f, nullptr, std::move(music)});
}

int cMixer::ActiveVoices() const { return m_nActive.load(); }

void cMixer::Apply(cCommand& c) {
  auto it = std::find_if(m_voices.begin(), m_voices.end(), [&](const cVoice& v) { return v.id == c.voice; });
  switch (c.kind) {
    case cCommand::kPlay:
      // A null or empty sound is ignored outright, leaving any voice with this id as it was.
      if (!c.pcm || c.pcm->Frames() == 0) break;
      // Ids stay unique: a new id is appended, and an existing one restarts at frame 0 with the
      // new sound and gain.
      if (it == m_voices.end()) it = m_voices.insert(m_voices.end(), cVoice{c.voice, nullptr, 0, 1.0f});
      it->pcm = std::move(c.pcm);
      it->pos = 0;
      it->gain = c.gain;
      break;
    case cCommand::kGain:
      if (it != m_voices.end()) it->gain = c.gain;
      break;
    case cCommand::kStop:
      if (it != m_voices.end()) m_voices.erase(it);
      break;
    case cCommand::kMusic: {
      // An out-of-range channel is clamped, e.g. 5 lands on the MIDI channel and -1 on the Ogg
      // one.
      auto& slot = m_music[std::clamp(c.voice, 0, kMusicChannels - 1)];
      // Not freed here: the next Render moves it to m_retired under the lock.
      if (slot) m_letGo.push_back(std::move(slot));
      slot = std::move(c.music);
      break;
    }
  }
}

void cMixer::Render(float* out, int frames) {
  {
    std::lock_guard lock(m_mutex);
    m_work.swap(m_pending);
    for (auto& m : m_letGo) m_retired.push_back(std::move(m));
  }
  m_letGo.clear();
  for (cCommand& c : m_work) Apply(c);
  m_work.clear();

  float* musicOut = out;
  if (m_bMusicMuted.load()) {
    // Muted music renders into a zeroed scratch buffer, so it still advances but adds nothing to
    // `out`.
    m_mutedMusic.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    musicOut = m_mutedMusic.data();
  }
  for (auto& music : m_music)
    if (music) music->MixInto(musicOut, frames);

  for (cVoice& v : m_voices) {
    const float* src = v.pcm->stereo.data();
    // With 100 frames left and a 256-frame block, 100 are mixed, pos reaches the end, and the
    // voice is erased below.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(frames), v.pcm->Frames() - v.pos);
    const float g = v.gain;
    const float* s = src + v.pos * 2;
    for (std::size_t i = 0; i < n * 2; ++i) out[i] += s[i] * g;
    v.pos += n;
  }
  // A finished voice's sound is still held by its effect slot, so dropping it
  // here frees nothing while the slot lives.
  std::erase_if(m_voices, [](const cVoice& v) { return v.pos >= v.pcm->Frames(); });
  m_nActive = static_cast<int>(m_voices.size());
}

}  // namespace m4::audio
