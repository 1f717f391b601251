#pragma once
// The challenge list: numbered stages that open one after the other as they
// are cleared, each with its clear mark and best score; the list keeps its
// cursor and scroll between visits.
#include "core/scene.h"
#include "screens/menu.h"
#include "screens/ranking.h"
#include "screens/screen_context.h"

namespace m4::screens {

class cChallengeScene final : public core::cPhasedScene {
 public:
  cChallengeScene(core::cSceneManager& manager, const cScreenContext& ctx);

  int Rows() const { return m_nRows; }
  const cListScroll& Scroll() const { return m_scroll; }

 protected:
  void Begin() override;
  void Draw() override;

 private:
  void PhaseList();
  bool StartStage(int n);

  cScreenContext m_ctx;
  cListScroll m_scroll;
  int m_nRows = 0;
  int m_nFrame = 0;
  cRankingPreview m_ranking;  // the table of the stage under the cursor
};

// Rows the list shows: every challenge stage when all are open, else the opened ones.
int ChallengeRows(const data::cSystemData& system, const cGameProgress& progress);
// The stage file of challenge stage `n` (1-based): "data\stg4\c" + two digits + "-1.stg4".
std::string ChallengeStagePath(int n);

}  // namespace m4::screens
