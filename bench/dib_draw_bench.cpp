// Drawing a 640 x 480 24-bit frame into a window with StretchDIBits, at its own size and
// doubled: the work of every preview paint.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Frame {
  // The positive height makes the picture bottom-up. A row is 640 * 3 = 1920 bytes, already a
  // multiple of four, so the rows need no padding.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint8_t> bits;
  Frame() : bits(static_cast<size_t>(kWidth) * 3 * kHeight) {
    // Shifts the pattern from row to row: byte 0 is 0, while byte 1920 is 13441 modulo 256, that
    // is 129.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 7 + i / 1920);
  }
  // The header can stand in for a BITMAPINFO because uncompressed 24-bit pixels have no colour
  // table to follow it.
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
};

void DrawInto(benchmark::State& state, int scale) {
  const Frame frame;
  const int width = kWidth * scale;
  const int height = kHeight * scale;
  // A popup without a border has a client area of the full width and height, so the whole picture
  // is drawn unclipped by a frame.
  HWND window = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr, nullptr, nullptr);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  HDC dc = GetDC(window);
  for (auto _ : state) {
    const int lines = StretchDIBits(dc, 0, 0, width, height, 0, 0, kWidth, kHeight,
                                    frame.bits.data(), frame.info(), DIB_RGB_COLORS, SRCCOPY);
    benchmark::DoNotOptimize(lines);
  }
  ReleaseDC(window, dc);
  DestroyWindow(window);
  state.SetItemsProcessed(state.iterations());
  // Counts source bytes, 921600 a frame at either scale, not the pixels drawn.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.bits.size()));
}

void BM_StretchDIBitsVgaOwnSize(benchmark::State& state) { DrawInto(state, 1); }
void BM_StretchDIBitsVgaDoubled(benchmark::State& state) { DrawInto(state, 2); }

BENCHMARK(BM_StretchDIBitsVgaOwnSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchDIBitsVgaDoubled)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
