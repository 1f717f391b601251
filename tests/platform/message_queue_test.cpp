/*
 * Tests cMessageQueue across threads. Posted messages come out of Peek in order on the owner
 * thread. A Send from another thread waits until the owner, while peeking, runs the handler and
 * passes back its result. A Send on the owner thread calls the handler at once, and Close releases
 * a waiting sender with 0.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace m4::platform {
namespace {

TEST(MessageQueue, PostedInOrderAndSentHandledByOwner) {
  cMessageQueue q;
  q.SetOwner(std::this_thread::get_id());
  std::vector<MsgId> handled;
  q.SetHandler([&](const Message& m) {
    handled.push_back(m.id);
    // Returns double the wParam, so sending 21 answers 42 and sending 5 answers 10.
    return static_cast<std::intptr_t>(m.wParam * 2);
  });
  q.Post(WM_CLOSE);
  q.Post(WM_APP, 7);

  std::intptr_t sendResult = -1;
  std::thread sender([&] { sendResult = q.Send(WM_GAME_BGM, 21); });
  // Sent messages are handled while the owner looks at its queue; posted ones come out in order.
  std::vector<MsgId> posted;
  Message m;
  // The loop keeps peeking until the sent message has been handled and both posted messages have
  // come out.
  while (handled.empty() || posted.size() < 2) {
    if (q.Peek(m)) posted.push_back(m.id);
    else std::this_thread::yield();
  }
  sender.join();
  EXPECT_EQ(sendResult, 42);
  EXPECT_EQ(handled, std::vector<MsgId>{WM_GAME_BGM});
  EXPECT_EQ(posted, (std::vector<MsgId>{WM_CLOSE, WM_APP}));

  // Same-thread send calls the handler directly.
  EXPECT_EQ(q.Send(WM_GAME_PLAYSE, 5), 10);
}

TEST(MessageQueue, CloseReleasesBlockedSenders) {
  cMessageQueue q;
  q.SetOwner(std::this_thread::get_id());
  q.SetHandler([](const Message&) { return std::intptr_t{1}; });
  std::intptr_t result = -1;
  std::thread sender([&] { result = q.Send(WM_GAME_BGM); });
  while (q.Empty()) std::this_thread::yield();
  q.Close();
  sender.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(q.Send(WM_GAME_BGM), 0) << "a closed queue answers at once";
}

}  // namespace
}  // namespace m4::platform
