// A private copy of LUMOPLUG.DLL in a folder of its own, with the plug-in folder beside it that
// a test fills with fake transport plug-ins. Each harness loads a fresh controller state.
#pragma once

#include <cstdint>
#include <string>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/size_table_entry.h"
#include "controller/destination_header.h"
#include "platform/base/modules.h"
#include "platform/ui/ui_types.h"
#include "tests/support/scoped_env.h"

namespace lumo::controller_test {

using controller::DestinationHeader;
using test::ScopedEnv;
using test::StageDir;
using test::TempDir;

// The controller's exports, bound by their given names.
struct ControllerApi {
  int32_t (*OpenPlugIn)(RECT*, int32_t);
  int32_t (*CaptureFromDevice)(uint8_t*);
  int32_t (*GetOneFrameFromDevice)(uint8_t*);
  int32_t (*ClosePlugIn)();
  int32_t (*GetHardwareInfo)(char*, uint32_t);
  int32_t (*TransDLLSystemInfo)(int32_t, void*);
  int32_t (*ConvertFrameToMovie)(uint8_t*, uint8_t*);
  int32_t (*CheckDestFormat)(DestinationHeader*);
  int32_t (*InitDestBIHeader)(DestinationHeader*);
  int32_t (*GetDestFormat)(DestinationHeader*);
  int32_t (*GetNumberOfVideoSize)();
  int32_t (*GetCCDInformation)(int32_t, SizeTableEntry*);
  int32_t (*RegisterSaveVideoSource)(const CSVideoSource*);
  int32_t (*RegisterSaveVideoFormat)(const CSVideoFormat*);
  int32_t (*ConfigInit)();
  int32_t (*ConfigRemove)();
  int32_t* cfa;
};

class ControllerHarness {
 public:
  ControllerHarness();
  ~ControllerHarness();
  ControllerHarness(const ControllerHarness&) = delete;
  ControllerHarness& operator=(const ControllerHarness&) = delete;

  // Copies fake plug-in `variant` (FAKEFULL, FAKENOINFO, FAKEMINIMAL, FAKENOOPEN) into the
  // plug-in folder as `fileName`.
  void AddPlugIn(const char* variant, const std::string& fileName);
  void AddFile(const std::string& relativePath, const std::string& content);
  // Loads the controller copy and binds its exports; false when something is missing.
  bool Load();
  const ControllerApi& api() const { return api_; }
  std::string folder() const { return dir_.str(); }

 private:
  TempDir dir_;
  HMODULE module_ = nullptr;
  ControllerApi api_{};
};

}  // namespace lumo::controller_test
