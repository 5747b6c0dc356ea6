// DoCS for every engine and format on the 660 x 482 and 338 x 242 rows, with the reference and
// the fast kernels, against peers that turn the same 640 x 480 Bayer picture into 24-bit colour on
// one thread: OpenCV's bilinear conversion, the same followed by a gamma cv::LUT, libv4lconvert's
// Bayer to RGB24, and a memcpy of the 24-bit output. Prints the ratios at the end, of each
// benchmark's fastest single call: on a shared machine more repetitions
// (--benchmark_repetitions=N) give it more chances to meet a quiet moment. Each fast benchmark of
// the 660 x 482 row also times every peer between its own calls, and its ratios are taken against
// those: the clock of a shared machine can change by half within seconds, so only calls made in
// the same seconds compare. LUMO_COLOUR_KERNELS, when set, names the set the fast runs use, or
// several sets separated by commas, each run in turn. LUMO_BENCH_BEFORE names another
// LUMOCLR.DLL (an earlier build, say) whose fast runs are timed beside ours in the same way.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "colour/kernel_jobs.h"
#include "colour/lumoclr.h"

#if defined(LUMO_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if defined(LUMO_BENCH_V4LCONVERT)
#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>
#endif

namespace {

struct Exports {
  decltype(&::InitCS) InitCS;
  decltype(&::ReleaseCS) ReleaseCS;
  decltype(&::SetCSVideoFormat) SetCSVideoFormat;
  decltype(&::SetCSVideoSource) SetCSVideoSource;
  decltype(&::DoCS) DoCS;
};

const Exports& Library(const std::string& path) {
  static std::map<std::string, Exports> libraries;
  const auto known = libraries.find(path);
  if (known != libraries.end()) return known->second;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
  return libraries.emplace(path, e).first->second;
}

std::string OwnLibrary() { return std::string(LUMO_STAGE_DIR) + "/lib/lumo/LUMOCLR.DLL"; }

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

constexpr const char* kOpenCvName = "OpenCV";
constexpr const char* kOpenCvWithGammaName = "OpenCV+LUT";
constexpr int32_t kPeerWidth = 640;
constexpr int32_t kPeerHeight = 480;

// A peer's conversion of the same picture, timed beside ours.
struct Peer {
  const char* name;
  void (*call)();
};
std::vector<Peer>& Peers() {
  static std::vector<Peer> peers;
  return peers;
}

// Fastest single calls in microseconds, the figures the summary compares. On a shared machine a
// repetition's mean carries whatever else ran meanwhile; the fastest call is the code's own speed,
// and the peers' are taken the same way.
struct Timings {
  double fastest = 1e300;
  std::vector<double> fastestPeers;  // each peer's, timed between this benchmark's calls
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

// Long enough for a block's later calls to find their data in the caches, short enough (a few
// milliseconds) for the clock to stay put.
constexpr int kBlockCalls = 8;

// Times each call for the benchmark's figures; with `withPeers`, also a block of each peer's calls
// after every kBlockCalls calls, which the benchmark's figures leave out.
template <typename Call>
void TimeCalls(benchmark::State& state, const std::string& name, Call call,
               bool withPeers = false) {
  Timings& timings = AllTimings()[name];
  const std::vector<Peer>& peers = Peers();
  if (withPeers) timings.fastestPeers.resize(peers.size(), 1e300);
  int calls = 0;
  for (auto _ : state) {
    const double took = MicrosecondsOf(call);
    state.SetIterationTime(took * 1e-6);
    timings.fastest = std::min(timings.fastest, took);
    if (withPeers && ++calls % kBlockCalls == 0) {
      for (size_t p = 0; p < peers.size(); ++p) {
        for (int i = 0; i < kBlockCalls; ++i) {
          timings.fastestPeers[p] =
              std::min(timings.fastestPeers[p], MicrosecondsOf(peers[p].call));
        }
      }
    }
  }
}

const std::vector<uint8_t>& PeerFrame() {
  static const std::vector<uint8_t> raw = TestFrame(kPeerWidth, kPeerHeight);
  return raw;
}
std::vector<uint8_t>& PeerOutput() {
  static std::vector<uint8_t> out(static_cast<size_t>(kPeerWidth) * kPeerHeight * 3);
  return out;
}

void MemcpyOutput() {
  static const std::vector<uint8_t> source(PeerOutput().size(), 1);
  std::memcpy(PeerOutput().data(), source.data(), source.size());
}

#if defined(LUMO_BENCH_OPENCV)
const cv::Mat& OpenCvBayer() {
  static const cv::Mat bayer(kPeerHeight, kPeerWidth, CV_8UC1,
                             const_cast<uint8_t*>(PeerFrame().data()));
  return bayer;
}

// OpenCV's bilinear conversion of a 640 x 480 frame.
void OpenCvBayerToBgr() {
  static cv::Mat bgr;
  cv::cvtColor(OpenCvBayer(), bgr, cv::COLOR_BayerGR2BGR);
}

// The same, then gamma 1.8 through a byte table: the whole job of our 24-bit formats.
void OpenCvBayerToBgrWithGamma() {
  static const cv::Mat table = [] {
    cv::Mat t(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) {
      t.at<uint8_t>(i) = static_cast<uint8_t>(255.0 * std::pow(i / 255.0, 1 / 1.8));
    }
    return t;
  }();
  static cv::Mat bgr;
  static cv::Mat corrected;
  cv::cvtColor(OpenCvBayer(), bgr, cv::COLOR_BayerGR2BGR);
  cv::LUT(bgr, table, corrected);
}
#endif

#if defined(LUMO_BENCH_V4LCONVERT)
// A capture device that answers only what it is (the converter refuses to start without that),
// so the converter does the plain conversion it is asked for.
int StubIoctl(void*, int, unsigned long request, void* arg) {
  if (request == VIDIOC_QUERYCAP) {
    v4l2_capability* capability = static_cast<v4l2_capability*>(arg);
    *capability = {};
    std::strcpy(reinterpret_cast<char*>(capability->driver), "stub");
    capability->capabilities = V4L2_CAP_VIDEO_CAPTURE;
    capability->device_caps = V4L2_CAP_VIDEO_CAPTURE;
    return 0;
  }
  errno = EINVAL;
  return -1;
}
ssize_t RefusingRead(void*, int, void*, size_t) {
  errno = EINVAL;
  return -1;
}
ssize_t RefusingWrite(void*, int, const void*, size_t) {
  errno = EINVAL;
  return -1;
}

v4l2_format V4lFormat(uint32_t pixelFormat, uint32_t bytesPerLine) {
  v4l2_format f{};
  f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  f.fmt.pix.width = kPeerWidth;
  f.fmt.pix.height = kPeerHeight;
  f.fmt.pix.pixelformat = pixelFormat;
  f.fmt.pix.field = V4L2_FIELD_NONE;
  f.fmt.pix.bytesperline = bytesPerLine;
  f.fmt.pix.sizeimage = bytesPerLine * kPeerHeight;
  return f;
}

// libv4lconvert's Bayer to RGB24 of a 640 x 480 frame.
void V4lConvertBayerToRgb() {
  static libv4l_dev_ops ops = [] {
    libv4l_dev_ops o{};
    o.ioctl = StubIoctl;
    o.read = RefusingRead;
    o.write = RefusingWrite;
    return o;
  }();
  static v4lconvert_data* const converter = v4lconvert_create_with_dev_ops(-1, nullptr, &ops);
  static const v4l2_format source = V4lFormat(V4L2_PIX_FMT_SGRBG8, kPeerWidth);
  static const v4l2_format dest = V4lFormat(V4L2_PIX_FMT_RGB24, kPeerWidth * 3);
  std::vector<uint8_t>& out = PeerOutput();
  v4lconvert_convert(converter, &source, &dest, const_cast<uint8_t*>(PeerFrame().data()),
                     static_cast<int>(PeerFrame().size()), out.data(),
                     static_cast<int>(out.size()));
}
#endif

void BM_Peer(benchmark::State& state, const Peer& peer) {
  TimeCalls(state, peer.name, peer.call);
  state.SetItemsProcessed(state.iterations() * kPeerWidth * kPeerHeight);
}

// The sets LUMO_COLOUR_KERNELS names when the program starts; one empty name (the set the
// dispatch chooses) when it names none.
std::vector<std::string>& ForcedKernels() {
  static std::vector<std::string> forced;
  return forced;
}

// The library a fast run renders with: ours, or the one LUMO_BENCH_BEFORE names.
struct Build {
  const char* name;
  std::string path;
};
std::vector<Build>& Builds() {
  static std::vector<Build> builds;
  return builds;
}

void BM_DoCS(benchmark::State& state, const std::string& name, const std::string& library,
             int32_t cfaType, uint16_t format, int32_t width, int32_t height, int32_t margin,
             const std::string& kernels, bool withPeers) {
  const Exports& cs = Library(library);
  setenv("LUMO_COLOUR_KERNELS", kernels.c_str(), 1);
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
      state, name, [&] { benchmark::DoNotOptimize(cs.DoCS(dest.data(), raw.data())); }, withPeers);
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
constexpr const char* kReference = "reference";
constexpr const char* kOwnBuild = "";

// `kernels` empty for the set the dispatch chooses; `build` empty for ours.
std::string Name(int32_t cfaType, uint16_t format, const Row& row, const std::string& kernels,
                 const std::string& build = kOwnBuild) {
  return "DoCS/cfa" + std::to_string(cfaType) + "/format" + std::to_string(format) + "/" +
         std::to_string(row.width) + "x" + std::to_string(row.height) + "/" +
         (kernels.empty() ? "fast" : kernels) + (build.empty() ? "" : "/" + build);
}

// The most our fastest call may take on the 660 x 482 row, as a ratio to OpenCV's bilinear
// conversion, and for 24-bit output to the same with the gamma table; 0 where there is none.
double TargetAgainstOpenCv(int32_t cfaType, uint16_t format) {
  const bool bayer = cfaType != 512;
  if (format == 3) return bayer ? 1.3 : 1.4;
  if (format == 4) return bayer ? 1.6 : 1.8;
  return format == 5 ? 0 : 1.2;
}
double TargetAgainstOpenCvWithGamma(uint16_t format) {
  return format == 3 || format == 4 ? 0.5 : 0;
}

std::string ProcessorModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

// One block of the summary: the fast runs of one set in one build.
void PrintRuns(const std::string& kernels, const Build& build) {
  const auto& t = AllTimings();
  const std::vector<Peer>& peers = Peers();
  std::printf("\nKernel set: %s%s%s\n",
              kernels.empty()
                  ? (std::string(lumo::colour::FastKernels().name) + " (dispatch)").c_str()
                  : (kernels + " (LUMO_COLOUR_KERNELS)").c_str(),
              *build.name ? ", library " : "", *build.name ? build.path.c_str() : "");
  std::printf("%-22s %10s %10s", "engine/format", "reference", "fast");
  for (const Peer& peer : peers) std::printf(" %14s", peer.name);
  std::printf("  targets\n");
  for (int32_t cfaType : {768, 512}) {
    for (uint16_t format = 0; format <= 8; ++format) {
      const Row& row = kRows[0];
      const auto ref = t.find(Name(cfaType, format, row, kReference));
      const auto fast = t.find(Name(cfaType, format, row, kernels, build.name));
      if (fast == t.end()) continue;
      const Timings& f = fast->second;
      std::printf("%-12s format %d ", cfaType == 512 ? "luma/chroma" : "Bayer", format);
      if (ref != t.end()) {
        std::printf("%7.1f us", ref->second.fastest);
      } else {
        std::printf("%10s", "-");
      }
      std::printf(" %7.1f us", f.fastest);
      for (size_t p = 0; p < peers.size(); ++p) {
        if (p < f.fastestPeers.size()) {
          std::printf(" %14.2f", f.fastest / f.fastestPeers[p]);
        } else {
          std::printf(" %14s", "-");
        }
      }
      for (size_t p = 0; p < peers.size() && p < f.fastestPeers.size(); ++p) {
        const bool withGamma = std::strcmp(peers[p].name, kOpenCvWithGammaName) == 0;
        const bool plain = std::strcmp(peers[p].name, kOpenCvName) == 0;
        const double target = withGamma ? TargetAgainstOpenCvWithGamma(format)
                              : plain   ? TargetAgainstOpenCv(cfaType, format)
                                        : 0;
        if (target > 0) {
          const double ratio = f.fastest / f.fastestPeers[p];
          std::printf("  %s <= %.1f %s", withGamma ? "+LUT" : "OpenCV", target,
                      ratio <= target ? "met" : "MISSED");
        }
      }
      std::printf("\n");
    }
  }
}

void PrintSummary() {
  std::printf("\nProcessor: %s\n", ProcessorModel().c_str());
  std::printf(
      "Fastest single calls of the 660x482 row (640x480 picture) and ours / each peer's,\n"
      "the peers timed between our calls.\n");
  for (const std::string& kernels : ForcedKernels()) {
    for (const Build& build : Builds()) PrintRuns(kernels, build);
  }
  std::printf("\nPeers on their own:");
  const auto& t = AllTimings();
  for (const Peer& peer : Peers()) {
    const auto own = t.find(peer.name);
    if (own != t.end()) std::printf("  %s %.1f us", peer.name, own->second.fastest);
  }
  std::printf("\n");
}

// The names in a comma-separated list; one empty name for an empty list.
std::vector<std::string> ListOf(const char* text) {
  std::vector<std::string> names;
  std::string name;
  for (const char* c = text; c != nullptr; ++c) {
    if (*c == ',' || *c == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*c == '\0') break;
    } else {
      name += *c;
    }
  }
  if (names.empty()) names.emplace_back();
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  ForcedKernels() = ListOf(std::getenv("LUMO_COLOUR_KERNELS"));
  Builds().push_back({kOwnBuild, OwnLibrary()});
  if (const char* before = std::getenv("LUMO_BENCH_BEFORE"); before != nullptr && *before) {
    Builds().push_back({"before", before});
  }
#if defined(LUMO_BENCH_OPENCV)
  cv::setNumThreads(1);
  Peers().push_back({kOpenCvName, OpenCvBayerToBgr});
  Peers().push_back({kOpenCvWithGammaName, OpenCvBayerToBgrWithGamma});
#endif
#if defined(LUMO_BENCH_V4LCONVERT)
  Peers().push_back({"v4lconvert", V4lConvertBayerToRgb});
#endif
  Peers().push_back({"memcpy", MemcpyOutput});
  auto add = [](const std::string& name, const std::string& library, int32_t cfaType,
                uint16_t format, const Row& row, const std::string& kernels, bool withPeers) {
    benchmark::RegisterBenchmark(name.c_str(), BM_DoCS, name, library, cfaType, format, row.width,
                                 row.height, row.margin, kernels, withPeers)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  };
  for (int32_t cfaType : {512, 768}) {
    for (uint16_t format = 0; format <= 8; ++format) {
      for (const Row& row : kRows) {
        add(Name(cfaType, format, row, kReference), OwnLibrary(), cfaType, format, row, kReference,
            false);
        // The summary compares the fast path of the large row with the peers.
        const bool withPeers = row.width == kRows[0].width;
        for (const std::string& kernels : ForcedKernels()) {
          for (const Build& build : Builds()) {
            add(Name(cfaType, format, row, kernels, build.name), build.path, cfaType, format, row,
                kernels, withPeers);
          }
        }
      }
    }
  }
  for (const Peer& peer : Peers()) {
    benchmark::RegisterBenchmark((std::string("Peer/") + peer.name).c_str(), BM_Peer, peer)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
