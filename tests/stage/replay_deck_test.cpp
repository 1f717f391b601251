// Replays in the stage: every attempt is recorded from its seed with the words
// the stage read (after the held-button mask), the attempt before is kept, and
// playback feeds the same words on the same seed, starting again at its end.
#include <gtest/gtest.h>

#include "stage/game_scene_fixture.h"

namespace m4::test {
namespace {

using stage::cGameScene;

class ReplayDeckTest : public GameSceneTest {
 protected:
  cGameScene& Recording() {
    cGameScene& s = Scene();
    stage::cGameSceneSource src = s.Source();
    src.replays = &deck;
    src.recordReplays = true;
    s.SetSource(src);
    return s;
  }
  void UntilPlay(cGameScene& s) {
    for (int i = 0; i < 200 && s.Phase() != stage::GS_PLAY; ++i) s.Frame();
    ASSERT_EQ(s.Phase(), stage::GS_PLAY);
  }
  // The pad as the stage read it in each frame of play.
  uint32_t PadSeen(cGameScene& s) {
    return input::PadWord(s.World().m_input.m_nDirections, s.World().m_input.m_nButtons);
  }

  stage::cReplayDeck deck;
};

TEST_F(ReplayDeckTest, AttemptsAreRecordedAndRotated) {
  cGameScene& s = Recording();
  UntilPlay(s);
  EXPECT_EQ(deck.current.replay.m_nSeed, 7);
  EXPECT_EQ(deck.previous.Frames(), 0) << "the first attempt has none before it";
  // A button held from a menu reads as released: the recording keeps what the stage saw.
  s.ConsumeInput();
  const uint32_t words[] = {input::PadWord(input::DIR_RIGHT, 1), input::PadWord(input::DIR_RIGHT, 1),
                            input::PadWord(input::DIR_RIGHT, 0), input::PadWord(input::DIR_RIGHT, 1),
                            input::PadWord(input::DIR_LEFT, 2)};
  std::vector<uint32_t> seen;
  for (uint32_t w : words) {
    s.m_nInputWord = w;
    s.Frame();
    seen.push_back(PadSeen(s));
  }
  EXPECT_EQ(seen[0], input::PadWord(input::DIR_RIGHT, 0));
  ASSERT_EQ(deck.current.Frames(), 5);
  const stage::cReplayTake first = deck.current;
  s.Retry();
  EXPECT_EQ(deck.previous.Frames(), 5);
  EXPECT_EQ(deck.previous.replay.m_ValuesB, first.replay.m_ValuesB);
  EXPECT_EQ(deck.current.Frames(), 0);

  // Played back on another seed and without the mask, the stage reads the same words.
  deck.playback = first;
  deck.playback.replay.Rewind();
  cGameScene& p = Scene();
  stage::cGameSceneSource src = p.Source();
  src.replays = &deck;
  src.replayPlayback = true;
  src.seed = 99;
  p.SetSource(src);
  std::vector<int> ends;
  p.m_replayEnded = [&](cGameScene&, int end) { ends.push_back(end); };
  UntilPlay(p);
  EXPECT_EQ(p.Seed(), 7u);
  std::vector<uint32_t> played;
  for (int i = 0; i < 5; ++i) {
    p.m_nInputWord = input::PadWord(input::DIR_UP, 0x80);  // the live pad does not count
    p.Frame();
    played.push_back(PadSeen(p));
  }
  EXPECT_EQ(played, seen);
  EXPECT_TRUE(ends.empty());
  p.Frame();
  EXPECT_EQ(ends, std::vector<int>{stage::REPLAY_END_INPUT});
  EXPECT_EQ(p.Phase(), stage::GS_READY) << "the replay starts again";
  EXPECT_EQ(deck.current.Frames(), 0) << "playback records nothing";
}

// A death in playback starts the replay again at once: no life, no retry.
TEST_F(ReplayDeckTest, PlaybackDeathEndsTheRound) {
  stage.Field(14) = 1;  // one second to live
  stage.Field(15) = 1;
  deck.playback.replay.m_nSeed = 3;
  for (int i = 0; i < 200; ++i) deck.playback.replay.Record(0, 0);
  cGameScene& p = Scene();
  stage::cGameSceneSource src = p.Source();
  src.replays = &deck;
  src.replayPlayback = true;
  p.SetSource(src);
  std::vector<int> ends;
  p.m_replayEnded = [&](cGameScene&, int end) { ends.push_back(end); };
  for (int i = 0; i < 400 && ends.empty(); ++i) p.Frame();
  EXPECT_EQ(ends, std::vector<int>{stage::REPLAY_END_TIMEOUT});
  EXPECT_EQ(p.Phase(), stage::GS_READY);
  EXPECT_EQ(p.HeroDeaths(), 1);
}

}  // namespace
}  // namespace m4::test
