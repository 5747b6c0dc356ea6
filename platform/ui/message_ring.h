// The messages waiting in one queue of a thread, oldest first: a ring over storage that grows
// when full and otherwise keeps its room, so a queue that has once been this long posts and
// retrieves without allocating. Taking the first message is constant time; taking one further
// in (a filtered retrieval) moves the later ones down.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ui/ui_types.h"

namespace lumo::ui {

class MessageRing {
 public:
  class iterator {
   public:
    iterator(MessageRing* ring, size_t index) : ring_(ring), index_(index) {}
    MSG& operator*() const { return ring_->At(index_); }
    MSG* operator->() const { return &ring_->At(index_); }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const iterator& other) const { return index_ == other.index_; }
    bool operator!=(const iterator& other) const { return index_ != other.index_; }

   private:
    friend class MessageRing;
    MessageRing* ring_;
    size_t index_;
  };

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, count_}; }

  void push_back(const MSG& msg) {
    GrowIfFull();
    slots_[(head_ + count_) % slots_.size()] = msg;
    ++count_;
  }
  void push_front(const MSG& msg) {
    GrowIfFull();
    head_ = (head_ + slots_.size() - 1) % slots_.size();
    slots_[head_] = msg;
    ++count_;
  }
  // Removes the message at `at`; returns the position of the one after it.
  iterator erase(iterator at) {
    if (at.index_ == 0) {
      head_ = (head_ + 1) % slots_.size();
    } else {
      for (size_t i = at.index_; i + 1 < count_; ++i) At(i) = At(i + 1);
    }
    --count_;
    return at;
  }

 private:
  MSG& At(size_t index) { return slots_[(head_ + index) % slots_.size()]; }
  void GrowIfFull() {
    if (count_ < slots_.size()) return;
    std::vector<MSG> grown(slots_.empty() ? 16 : 2 * slots_.size());
    for (size_t i = 0; i < count_; ++i) grown[i] = At(i);
    slots_.swap(grown);
    head_ = 0;
  }

  std::vector<MSG> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace lumo::ui
