// LUMOCLR.DLL loaded the way an outside program loads it: dlopen from the staged tree and the
// exports bound by name.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/lumoclr.h"
#include "tests/support/scoped_env.h"

namespace lumo::colour::test {

// The exports as function pointers. decltype takes each type from lumoclr.h without using the
// function, so a changed signature carries over here and the test needs no link to the library.
struct Lumoclr {
  decltype(&::InitCS) InitCS;
  decltype(&::ReleaseCS) ReleaseCS;
  decltype(&::SetCSVideoFormat) SetCSVideoFormat;
  decltype(&::GetCSVideoFormat) GetCSVideoFormat;
  decltype(&::SetCSVideoSource) SetCSVideoSource;
  decltype(&::GetCSVideoSource) GetCSVideoSource;
  decltype(&::DoCS) DoCS;
  decltype(&::SetCSSpectrumCheck) SetCSSpectrumCheck;
};

inline const Lumoclr& Library() {
  // Loaded on the first call and shared from then on. If the lambda throws, the static stays
  // uninitialised and the next call tries again. The handle is not closed, so the pointers stay
  // valid.
  static const Lumoclr library = [] {
    const std::string path = (lumo::test::StageDir() / "lib/lumo/LUMOCLR.DLL").string();
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(dlerror());
    auto bind = [&](const char* name) {
      void* symbol = dlsym(handle, name);
      if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
      return symbol;
    };
    Lumoclr l;
    l.InitCS = reinterpret_cast<decltype(l.InitCS)>(bind("InitCS"));
    l.ReleaseCS = reinterpret_cast<decltype(l.ReleaseCS)>(bind("ReleaseCS"));
    l.SetCSVideoFormat = reinterpret_cast<decltype(l.SetCSVideoFormat)>(bind("SetCSVideoFormat"));
    l.GetCSVideoFormat = reinterpret_cast<decltype(l.GetCSVideoFormat)>(bind("GetCSVideoFormat"));
    l.SetCSVideoSource = reinterpret_cast<decltype(l.SetCSVideoSource)>(bind("SetCSVideoSource"));
    l.GetCSVideoSource = reinterpret_cast<decltype(l.GetCSVideoSource)>(bind("GetCSVideoSource"));
    l.DoCS = reinterpret_cast<decltype(l.DoCS)>(bind("DoCS"));
    l.SetCSSpectrumCheck =
        reinterpret_cast<decltype(l.SetCSSpectrumCheck)>(bind("SetCSSpectrumCheck"));
    return l;
  }();
  return library;
}

// A size-table row with every picture field left to its default.
inline CSVideoFormat RowFormat(int32_t width, int32_t height, int32_t rightMargin,
                               uint16_t colorFormat, uint16_t bitCount) {
  CSVideoFormat f{};
  f.FrameWidth = width;
  f.FrameHeight = height;
  f.RightMargin = rightMargin;
  f.ColorFormat = colorFormat;
  f.BitCount = bitCount;
  return f;
}

// Format 5 falls through to 8, which the library refuses for rows whose raw line is wider than the
// picture; callers pass 24 for it.
inline uint16_t BitsOf(uint16_t colorFormat) {
  if (colorFormat == 1 || colorFormat == 2) return 16;
  if (colorFormat == 3 || colorFormat == 4) return 24;
  return 8;
}

// Manual exposure and white balance, neutral settings.
inline CSVideoSource ManualSource() {
  CSVideoSource s{};
  // AutoWhiteBalance, Red, Blue and Sharpness stay zero from the initialiser. Shutter and gain lie
  // inside their bounds.
  s.SourceFilled = 1;
  s.IrisMode = 3;
  s.Shutter = 300;
  s.ShutterMin = 1;
  s.ShutterMax = 800;
  s.Gain = 1000;
  s.GainMin = 600;
  s.GainMax = 3000;
  s.Gamma = 18;
  return s;
}

// A frame of one value everywhere but the black column.
inline std::vector<uint8_t> UniformFrame(const CSVideoFormat& f, uint8_t value, uint8_t black) {
  // Needs a completed format: with BlackColumn still zero, the black value would go into column 0.
  std::vector<uint8_t> raw(static_cast<size_t>(f.FrameWidth) * f.FrameHeight + 1, value);
  for (int32_t k = 0; k < f.FrameHeight; ++k)
    raw[static_cast<size_t>(k) * f.FrameWidth + f.BlackColumn] = black;
  return raw;
}

inline size_t DestinationBytes(const CSVideoFormat& f) {
  // Also needs a completed format, since a bare row has a zero picture size and gives 0. A 320 x
  // 240 picture at 24 bits takes 230400 bytes.
  return static_cast<size_t>(f.ActiveWidth) * f.ActiveHeight * f.BitCount / 8;
}

}  // namespace lumo::colour::test
