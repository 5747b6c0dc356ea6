// DoCS for every engine and format on the 660 x 482 and 338 x 242 rows, with the reference and
// the fast kernels, and (when OpenCV is there) OpenCV's bilinear Bayer conversion of the same
// 640 x 480 picture on one thread. Prints the ratios at the end, of each benchmark's fastest
// single call: on a shared machine more repetitions (--benchmark_repetitions=N) give it more
// chances to meet a quiet moment. Each fast benchmark of the 660 x 482 row also times OpenCV's
// conversion between its own calls, and its ratio is taken against that: the clock of a shared
// machine can change by half within seconds, so only calls made in the same seconds compare.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "colour/lumoclr.h"

#if defined(LUMO_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

struct Exports {
  decltype(&::InitCS) InitCS;
  decltype(&::ReleaseCS) ReleaseCS;
  decltype(&::SetCSVideoFormat) SetCSVideoFormat;
  decltype(&::SetCSVideoSource) SetCSVideoSource;
  decltype(&::DoCS) DoCS;
};

const Exports& Library() {
  static const Exports exports = [] {
    const std::string path = std::string(LUMO_STAGE_DIR) + "/lib/lumo/LUMOCLR.DLL";
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr) {
      std::fprintf(stderr, "%s\n", dlerror());
      std::exit(1);
    }
    Exports e;
    e.InitCS = reinterpret_cast<decltype(e.InitCS)>(dlsym(handle, "InitCS"));
    e.ReleaseCS = reinterpret_cast<decltype(e.ReleaseCS)>(dlsym(handle, "ReleaseCS"));
    e.SetCSVideoFormat =
        reinterpret_cast<decltype(e.SetCSVideoFormat)>(dlsym(handle, "SetCSVideoFormat"));
    e.SetCSVideoSource =
        reinterpret_cast<decltype(e.SetCSVideoSource)>(dlsym(handle, "SetCSVideoSource"));
    e.DoCS = reinterpret_cast<decltype(e.DoCS)>(dlsym(handle, "DoCS"));
    return e;
  }();
  return exports;
}

// A natural-looking frame: smooth gradients with a little noise.
std::vector<uint8_t> TestFrame(int32_t width, int32_t height) {
  std::mt19937 rng(1);
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height + 1);
  for (int32_t k = 0; k < height; ++k) {
    for (int32_t x = 0; x < width; ++x) {
      const int v = 40 + (x * 150) / width + (k * 50) / height + static_cast<int>(rng() % 9);
      raw[static_cast<size_t>(k) * width + x] = static_cast<uint8_t>(v);
    }
  }
  return raw;
}

uint16_t BitsOf(uint16_t colorFormat) {
  if (colorFormat == 1 || colorFormat == 2) return 16;
  if (colorFormat == 3 || colorFormat == 4) return 24;
  return colorFormat == 5 ? 24 : 8;
}

constexpr const char* kOpenCvName = "OpenCV/BayerGR2BGR/640x480";

// Fastest single calls in microseconds, the figures the summary compares. On a shared machine a
// repetition's mean carries whatever else ran meanwhile; the fastest call is the code's own speed,
// and OpenCV's is taken the same way.
struct Timings {
  double fastest = 1e300;
  double fastestPartner = 1e300;  // OpenCV's, timed between this benchmark's calls
};
std::map<std::string, Timings>& AllTimings() {
  static std::map<std::string, Timings> timings;
  return timings;
}

template <typename Call>
double MicrosecondsOf(Call call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

using Partner = void (*)();
// Long enough for a block's later calls to find their data in the caches, short enough (a few
// milliseconds) for the clock to stay put.
constexpr int kBlockCalls = 8;

// Times each call for the benchmark's figures; with a partner, also a block of partner calls
// after every kBlockCalls calls, which the benchmark's figures leave out.
template <typename Call>
void TimeCalls(benchmark::State& state, const std::string& name, Call call,
               Partner partner = nullptr) {
  Timings& timings = AllTimings()[name];
  int calls = 0;
  for (auto _ : state) {
    const double took = MicrosecondsOf(call);
    state.SetIterationTime(took * 1e-6);
    timings.fastest = std::min(timings.fastest, took);
    if (partner != nullptr && ++calls % kBlockCalls == 0) {
      for (int i = 0; i < kBlockCalls; ++i) {
        timings.fastestPartner = std::min(timings.fastestPartner, MicrosecondsOf(partner));
      }
    }
  }
}

#if defined(LUMO_BENCH_OPENCV)
// OpenCV's bilinear conversion of a 640 x 480 frame on one thread.
void OpenCvBayerToBgr() {
  static const std::vector<uint8_t> raw = TestFrame(640, 480);
  static const cv::Mat bayer(480, 640, CV_8UC1, const_cast<uint8_t*>(raw.data()));
  static cv::Mat bgr;
  cv::cvtColor(bayer, bgr, cv::COLOR_BayerGR2BGR);
}

void BM_OpenCvBayerToBgr(benchmark::State& state) {
  TimeCalls(state, kOpenCvName, OpenCvBayerToBgr);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
constexpr Partner kOpenCv = OpenCvBayerToBgr;
#else
constexpr Partner kOpenCv = nullptr;
#endif

void BM_DoCS(benchmark::State& state, const std::string& name, int32_t cfaType, uint16_t format,
             int32_t width, int32_t height, int32_t margin, const char* kernels, Partner partner) {
  const Exports& cs = Library();
  setenv("LUMO_COLOUR_KERNELS", kernels, 1);
  cs.InitCS(cfaType);
  CSVideoFormat f{};
  f.FrameWidth = width;
  f.FrameHeight = height;
  f.RightMargin = margin;
  f.ColorFormat = format;
  f.BitCount = BitsOf(format);
  if (cs.SetCSVideoFormat(&f) != 1) {
    state.SkipWithError("format refused");
    return;
  }
  CSVideoSource s{};
  s.IrisMode = 1;
  s.Shutter = 300;
  s.ShutterMin = 1;
  s.ShutterMax = 800;
  s.Gain = 1000;
  s.GainMin = 600;
  s.GainMax = 3000;
  s.AutoWhiteBalance = 1;
  s.Gamma = 18;
  s.Sharpness = 1;
  cs.SetCSVideoSource(&s);
  const std::vector<uint8_t> raw = TestFrame(width, height);
  std::vector<uint8_t> dest(static_cast<size_t>(f.ActiveWidth) * 3 * height);
  TimeCalls(
      state, name, [&] { benchmark::DoNotOptimize(cs.DoCS(dest.data(), raw.data())); }, partner);
  cs.ReleaseCS();
  unsetenv("LUMO_COLOUR_KERNELS");
  state.SetItemsProcessed(state.iterations() * f.ActiveWidth * f.ActiveHeight);
}

struct Row {
  int32_t width;
  int32_t height;
  int32_t margin;
};
constexpr Row kRows[] = {{660, 482, 16}, {338, 242, 14}};
const char* const kKernels[] = {"reference", ""};

std::string Name(int32_t cfaType, uint16_t format, const Row& row, const char* kernels) {
  return "DoCS/cfa" + std::to_string(cfaType) + "/format" + std::to_string(format) + "/" +
         std::to_string(row.width) + "x" + std::to_string(row.height) + "/" +
         (*kernels ? kernels : "fast");
}

// The most fast / OpenCV may be on the 660 x 482 row: every luma/chroma format 1.5, the Bayer
// 24-bit formats 1.5 (FAST) and 2.0 (STILL); 0 where there is none.
double TargetRatio(int32_t cfaType, uint16_t format) {
  if (cfaType == 512) return 1.5;
  if (format == 3) return 1.5;
  if (format == 4) return 2.0;
  return 0;
}

void PrintSummary() {
  const auto& t = AllTimings();
  const auto opencv = t.find(kOpenCvName);
  std::printf(
      "\nFastest single calls (OpenCV's: timed between the fast calls)\n"
      "%-30s %12s %12s %8s %12s %11s %8s\n",
      "engine/format/row", "reference", "fast", "ref/fast", "OpenCV", "fast/OpenCV", "target");
  for (int32_t cfaType : {512, 768}) {
    for (uint16_t format = 0; format <= 8; ++format) {
      for (const Row& row : kRows) {
        const auto ref = t.find(Name(cfaType, format, row, "reference"));
        const auto fast = t.find(Name(cfaType, format, row, ""));
        if (fast == t.end()) continue;
        const Timings& f = fast->second;
        std::printf("cfa%-4d format %d %4dx%-4d    ", cfaType, format, row.width, row.height);
        if (ref != t.end()) {
          std::printf("%10.1f us %10.1f us %8.2f", ref->second.fastest, f.fastest,
                      ref->second.fastest / f.fastest);
        } else {
          std::printf("%13s %10.1f us %8s", "-", f.fastest, "-");
        }
        if (f.fastestPartner < 1e300) {
          const double ratio = f.fastest / f.fastestPartner;
          std::printf(" %9.1f us %11.2f", f.fastestPartner, ratio);
          const double target = TargetRatio(cfaType, format);
          if (target > 0) std::printf(" %5.1f %s", target, ratio <= target ? "met" : "MISSED");
        }
        std::printf("\n");
      }
    }
  }
  if (opencv != t.end()) {
    std::printf("OpenCV bilinear Bayer to BGR 640x480 on its own: %.1f us\n",
                opencv->second.fastest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int32_t cfaType : {512, 768}) {
    for (uint16_t format = 0; format <= 8; ++format) {
      for (const Row& row : kRows) {
        for (const char* kernels : kKernels) {
          const std::string name = Name(cfaType, format, row, kernels);
          // The summary compares the fast path of the large row with OpenCV.
          const Partner partner = (*kernels == 0 && row.width == 660) ? kOpenCv : nullptr;
          benchmark::RegisterBenchmark(name.c_str(), BM_DoCS, name, cfaType, format, row.width,
                                       row.height, row.margin, kernels, partner)
              ->UseManualTime()
              ->Unit(benchmark::kMicrosecond);
        }
      }
    }
  }
#if defined(LUMO_BENCH_OPENCV)
  cv::setNumThreads(1);
  benchmark::RegisterBenchmark(kOpenCvName, BM_OpenCvBayerToBgr)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
