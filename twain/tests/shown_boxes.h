// Message boxes recorded instead of shown, answered with a chosen button, for one scope.
#pragma once

#include <string>
#include <vector>

#include "platform/base/message_box.h"

namespace lumo::twain::test {

struct ShownMessageBox {
  std::string text;
  std::string caption;
  UINT type;
};

class ShownBoxes {
 public:
  // The handler keeps this object's address as its context, so the object must stay where it is;
  // that is why it cannot be copied.
  explicit ShownBoxes(int answer = IDOK) : answer_(answer) {
    lumo::base::SetMessageBoxHandler(Record, this);
  }
  // Clears the handler instead of putting back an earlier one, so two of these must not overlap.
  ~ShownBoxes() { lumo::base::SetMessageBoxHandler(nullptr, nullptr); }
  ShownBoxes(const ShownBoxes&) = delete;
  ShownBoxes& operator=(const ShownBoxes&) = delete;

  void set_answer(int answer) { answer_ = answer; }
  const std::vector<ShownMessageBox>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }

 private:
  static int Record(HWND, const char* text, const char* caption, UINT type, void* context) {
    auto* self = static_cast<ShownBoxes*>(context);
    // Text and caption are copied into strings, so they outlast the caller's buffers.
    self->boxes_.push_back({text, caption, type});
    return self->answer_;
  }

  int answer_;
  std::vector<ShownMessageBox> boxes_;
};

}  // namespace lumo::twain::test
