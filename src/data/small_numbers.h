#pragma once
// A list of numbers kept inside its owner while it is short (the inheritance
// switches of a definition: a few dozen bytes that every placed object
// carries). A stage holds a hundred thousand of them; held in place they cost
// no heap block each to load, copy or free. Longer lists, which only damaged
// or hand-made files give, go to the heap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace m4::data {

template <class T, size_t N>
class tSmallNumbers {
  static_assert(std::is_arithmetic_v<T>, "small lists hold numbers");

 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = T*;
  using const_iterator = const T*;

  tSmallNumbers() = default;
  tSmallNumbers(size_t n, T value) { assign(n, value); }
  tSmallNumbers(std::initializer_list<T> values) { Set(values.begin(), values.size()); }
  tSmallNumbers(const tSmallNumbers& other) { Set(other.data(), other.m_nSize); }
  tSmallNumbers(tSmallNumbers&& other) noexcept { Take(other); }
  tSmallNumbers& operator=(const tSmallNumbers& other) {
    if (this != &other) Set(other.data(), other.m_nSize);
    return *this;
  }
  tSmallNumbers& operator=(tSmallNumbers&& other) noexcept {
    if (this != &other) Take(other);
    return *this;
  }

  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }
  T* data() { return m_pHeap ? m_pHeap.get() : m_aInline; }
  const T* data() const { return m_pHeap ? m_pHeap.get() : m_aInline; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + m_nSize; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + m_nSize; }

  void clear() { m_nSize = 0; }
  // New elements take `value`; shrinking keeps the storage.
  void resize(size_t n, T value = T{}) {
    Reserve(n);
    T* p = data();
    if (n > m_nSize) std::fill(p + m_nSize, p + n, value);
    m_nSize = n;
  }
  void assign(size_t n, T value) {
    m_nSize = 0;
    resize(n, value);
  }

  bool operator==(const tSmallNumbers& other) const { return Equal(other.data(), other.m_nSize); }
  bool operator==(const std::vector<T>& other) const { return Equal(other.data(), other.size()); }

 private:
  void Reserve(size_t n) {
    if (n <= Capacity()) return;
    auto bigger = std::make_unique<T[]>(n);
    if (m_nSize) std::memcpy(bigger.get(), data(), m_nSize * sizeof(T));
    m_pHeap = std::move(bigger);
    m_nHeapCapacity = n;
  }
  size_t Capacity() const { return m_pHeap ? m_nHeapCapacity : N; }
  void Set(const T* src, size_t n) {
    m_nSize = 0;
    Reserve(n);
    if (n) std::memcpy(data(), src, n * sizeof(T));
    m_nSize = n;
  }
  void Take(tSmallNumbers& other) {
    if (other.m_pHeap) {
      m_pHeap = std::move(other.m_pHeap);
      m_nHeapCapacity = other.m_nHeapCapacity;
      m_nSize = other.m_nSize;
    } else {
      Set(other.m_aInline, other.m_nSize);
    }
    other.m_nSize = 0;
    other.m_nHeapCapacity = 0;
  }
  bool Equal(const T* p, size_t n) const { return n == m_nSize && std::equal(p, p + n, data()); }

  std::unique_ptr<T[]> m_pHeap;
  size_t m_nHeapCapacity = 0;
  size_t m_nSize = 0;
  T m_aInline[N]{};
};

}  // namespace m4::data
