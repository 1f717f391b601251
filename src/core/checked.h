#pragma once
// Guarded access to the game's containers. An index out of range writes one
// line to the logs, asks the main window to close, and hands back a harmless
// element so that the current frame can finish.
#include <array>
#include <cstddef>
#include <iterator>
#include <list>
#include <vector>

namespace m4::core {

// Writes the guard line ("err V[...]" or "err L[...]") and posts the close request.
void ReportGuardHit(const char* format, long long index, long long size, long long elementSize);

template <class T>
T& At(std::vector<T>& v, long long index) {
  if (index >= 0 && static_cast<std::size_t>(index) < v.size()) return v[static_cast<std::size_t>(index)];
  ReportGuardHit("err V[%lld] ( %lld , %lld )", index, static_cast<long long>(v.size()),
                 static_cast<long long>(sizeof(T)));
  if (!v.empty()) return v[0];
  // The program is already closing; never read outside the vector.
  thread_local T placeholder{};
  placeholder = T{};
  return placeholder;
}

template <class T>
const T& At(const std::vector<T>& v, long long index) {
  return At(const_cast<std::vector<T>&>(v), index);
}

// Fixed arrays (a character's variables) are checked like vectors.
template <class T, std::size_t N>
T& At(std::array<T, N>& a, long long index) {
  static_assert(N > 0);
  if (index >= 0 && static_cast<std::size_t>(index) < N) return a[static_cast<std::size_t>(index)];
  ReportGuardHit("err V[%lld] ( %lld , %lld )", index, static_cast<long long>(N), static_cast<long long>(sizeof(T)));
  return a[0];
}

// Linked lists report the element size of the message-surface record (564) the
// original lists carried, so that the log lines keep their known form.
inline constexpr long long kListGuardElementSize = 564;

template <class T>
T& AtList(std::list<T>& l, long long index) {
  if (index >= 0 && static_cast<std::size_t>(index) < l.size()) return *std::next(l.begin(), index);
  ReportGuardHit("err L[%lld] ( %lld , %lld )", index, static_cast<long long>(l.size()), kListGuardElementSize);
  thread_local T placeholder{};
  placeholder = T{};
  return placeholder;
}

}  // namespace m4::core
