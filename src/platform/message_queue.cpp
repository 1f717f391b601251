/*
 * Keeps posted messages and blocking sent messages under one mutex; the owner thread drains sent
 * items whenever it peeks, writes each result back and wakes the waiting senders. Send runs the
 * handler inline on the owner thread; on other threads it queues a shared item and sleeps on
 * m_handled until the item is done or the queue closes. Close wakes both condition variables so
 * that senders and waiters return.
 */
#include "platform/message_queue.h"

namespace m4::platform {

void cMessageQueue::SetOwner(std::thread::id owner) {
  std::lock_guard lock(m_mutex);
  m_owner = owner;
}

void cMessageQueue::SetHandler(Handler handler) {
  std::lock_guard lock(m_mutex);
  m_handler = std::move(handler);
}

void cMessageQueue::Post(const Message& msg) {
  {
    std::lock_guard lock(m_mutex);
    m_posted.push_back(msg);
  }
  m_arrived.notify_all();
}

std::intptr_t cMessageQueue::Send(const Message& msg) {
  Handler direct;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return 0;
    // The handler is copied so it runs without the mutex held.
    if (std::this_thread::get_id() == m_owner) direct = m_handler;
  }
  if (direct) return direct(msg);

  // Shared, so that a sender released by Close cannot leave the owner holding a dead item.
  auto item = std::make_shared<SentItem>();
  item->msg = msg;
  std::unique_lock lock(m_mutex);
  // With no handler nothing would ever mark the item done, so the sender gets 0 instead of waiting
  // forever.
  if (!m_handler) return 0;
  m_sent.push_back(item);
  m_arrived.notify_all();
  m_handled.wait(lock, [&] { return item->done || m_closed; });
  // Released by Close before the owner reached it: the item is taken off the list so it is never
  // handled, and the result stays 0.
  if (!item->done) {
    for (auto it = m_sent.begin(); it != m_sent.end(); ++it) {
      if (*it == item) {
        m_sent.erase(it);
        break;
      }
    }
  }
  return item->result;
}

int cMessageQueue::DispatchSent() {
  int count = 0;
  for (;;) {
    std::shared_ptr<SentItem> item;
    Handler handler;
    {
      std::lock_guard lock(m_mutex);
      if (m_sent.empty()) break;
      item = m_sent.front();
      m_sent.pop_front();
      handler = m_handler;
    }
    // Runs unlocked, so the handler may post to this queue without deadlocking on the mutex.
    std::intptr_t result = handler ? handler(item->msg) : 0;
    {
      std::lock_guard lock(m_mutex);
      item->result = result;
      item->done = true;
    }
    m_handled.notify_all();
    ++count;
  }
  return count;
}

bool cMessageQueue::Peek(Message& out) {
  DispatchSent();
  std::lock_guard lock(m_mutex);
  if (m_posted.empty()) return false;
  out = m_posted.front();
  m_posted.pop_front();
  return true;
}

bool cMessageQueue::Wait(int timeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return !m_posted.empty() || !m_sent.empty(); });
}

void cMessageQueue::Close() {
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_handled.notify_all();
  m_arrived.notify_all();
}

void cMessageQueue::Reopen() {
  std::lock_guard lock(m_mutex);
  m_closed = false;
}

bool cMessageQueue::IsOwner() const {
  std::lock_guard lock(m_mutex);
  return m_owner == std::this_thread::get_id();
}

bool cMessageQueue::Empty() const {
  std::lock_guard lock(m_mutex);
  return m_posted.empty() && m_sent.empty();
}

}  // namespace m4::platform
