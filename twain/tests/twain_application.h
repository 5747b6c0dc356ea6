// A TWAIN application on the headless display: a window with its message loop, the source manager
// opened with it, and Lumo32 opened through it, with helpers to bring the source to a state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/twain/twain_client.h"
#include "platform/twain/twain_codes.h"
#include "tests/support/scoped_env.h"
#include "twain/tests/test_cameras.h"
#include "twain/tests/window_user.h"

namespace lumo::twain::test {

class TwainApplication {
 public:
  // `drivers` as TestCameras takes them; the main window connects to the first accepted one.
  explicit TwainApplication(const std::string& drivers = "F");
  ~TwainApplication();
  TwainApplication(const TwainApplication&) = delete;
  TwainApplication& operator=(const TwainApplication&) = delete;

  TwainClient& client() { return *client_; }
  HWND window() const { return window_; }

  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return client_->Source(dg, dat, msg, data);
  }
  TW_UINT16 Condition() { return client_->SourceCondition(); }

  // Opens Lumo32 and brings it to `state` (4, 5 or 6); 6 delivers a picture made by
  // MakePackedDib(width, height, bits).
  void Reach(int state, int width = 64, int height = 48, int bits = 24);
  void Enable(bool show_ui);
  // The family test camera delivers a picture of that size, and the user presses Take picture
  // and Transfer in the main window; true when MSG_XFERREADY reached the application.
  bool DeliverPicture(int width, int height, int bits, uint8_t seed = 0);
  // Makes `format` the live picture's format, as the Size dialog would.
  bool SetPictureFormat(int width, int height, int bits, uint8_t seed = 0);
  // Presses a button of the main window.
  void Press(int id);
  HWND SourceWindow() const { return source_window_; }
  TestCameras& cameras() { return cameras_; }
  std::vector<TW_UINT16> ProcessEvents() { return client_->ProcessEvents(); }
  void CloseSource();
  // The source was closed by a triplet of the test's own.
  void ForgetSource() { source_open_ = false; }

 private:
  TestCameras cameras_;
  // The settings and the picture file of one application never meet the next one's: a registry
  // home and a temporary folder of its own, unless the test chose them.
  std::unique_ptr<lumo::test::ScopedLumoHome> home_;
  lumo::test::TempDir temp_;
  std::unique_ptr<lumo::test::ScopedEnv> tmpdir_;
  HWND window_ = nullptr;
  HWND source_window_ = nullptr;
  std::unique_ptr<TwainClient> client_;
  bool source_open_ = false;
};

}  // namespace lumo::twain::test
