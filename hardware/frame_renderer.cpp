/*
 * Turns a planned window into raw samples in two stages. Each frame first gets one noiseless
 * template line per scene band and line parity; each output line is then a template plus noise,
 * with the moving disc drawn over it. Templates, disc and noise state are members rewritten by
 * Render, so one renderer must not serve two threads at once. The model is held by reference and
 * must outlive the renderer.
 */
#include "hardware/frame_renderer.h"

#include <algorithm>
#include <cmath>

namespace lumo::hardware {
namespace {

constexpr size_t kNoiseTableSize = 8192;
constexpr int kGrid = 128;  // scene sampling for the mean response

// xorshift64*: cheap, deterministic and good enough for sensor noise.
uint64_t NextRandom(uint64_t& state) {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1DULL;
}

// Templates and noise are kept in sixteenths of a sample: the noise then dithers the scene's
// fractions, so that means over an area are the scene's own values rather than rounded ones.
constexpr int kFractionBits = 4;

// Half a sample is added so that truncating after the noise rounds on average.
int16_t Sample(double value) {
  // The black level 12 becomes 12.5 * 16 = 200, which shifts back down to 12. The clamp leaves
  // room in int16_t for the noise to be added.
  const long sixteenths = std::lround((value + 0.5) * (1 << kFractionBits));
  return static_cast<int16_t>(std::clamp(sixteenths, -1024L, 8191L));
}

uint8_t Clamped(int sixteenths) {
  // Shifting before clamping lets dark samples that the noise pushes below zero end at 0 instead
  // of wrapping to bright ones.
  return static_cast<uint8_t>(std::clamp(sixteenths >> kFractionBits, 0, 255));
}

double SiteMean(const SiteResponse& r) {
  return (r.site[0][0] + r.site[0][1] + r.site[1][0] + r.site[1][1]) / 4;
}

// The per-sample work; the pointers never overlap, which lets the compiler vectorise it.
void AddNoise(const int16_t* __restrict source, const int16_t* __restrict noise,
              uint8_t* __restrict out, int count) {
  for (int x = 0; x < count; ++x) out[x] = Clamped(source[x] + noise[x]);
}

}  // namespace

// A xorshift state of zero would stay zero for ever, so the lowest bit is forced on; seeds 2 and 3
// therefore give the same noise.
FrameRenderer::FrameRenderer(const CameraModel& model, uint64_t noiseSeed)
    : model_(model), discValues_{}, disc_{}, noiseState_(noiseSeed | 1) {
  for (int i = 0; i < scene::kPaletteSize; ++i) {
    palette_[i] = MosaicResponse(model.mosaic, scene::kPalette[i]);
  }
  // Averages the scene at the centres of a 128 by 128 grid. The disc is not included, so the mean
  // does not change from frame to frame.
  double sum = 0;
  for (int j = 0; j < kGrid; ++j) {
    const scene::Band band = scene::BandAt((j + 0.5) / kGrid);
    for (int i = 0; i < kGrid; ++i) {
      const scene::Shade shade = scene::ShadeAt(band, (i + 0.5) / kGrid);
      sum += shade.level * SiteMean(palette_[shade.palette]);
    }
  }
  meanResponse_ = sum / (kGrid * kGrid);

  // Sized for the model's widest line once, so that Render need not allocate.
  for (auto& band : templates_) {
    for (auto& line : band) line.assign(model.MaxLineLength(), Sample(kBlackLevel));
  }
  // Triangular noise of -2..2 samples, with a tail so that any line can start anywhere in the
  // table.
  noise_.resize(kNoiseTableSize + model.MaxLineLength());
  constexpr int kSpan = 2 << kFractionBits;
  for (int16_t& n : noise_) {
    // Two draws of 0 to 32 from different bits of one random number are summed and 32 is taken
    // off. The result runs from -32 to 32 sixteenths and is most often near 0.
    const uint64_t r = NextRandom(noiseState_);
    n = static_cast<int16_t>(static_cast<int>(r % (kSpan + 1)) +
                             static_cast<int>((r >> 16) % (kSpan + 1)) - kSpan);
  }
}

// A shade depends just on the band and the horizontal position, so one line per band and parity
// serves all lines of the frame.
void FrameRenderer::BuildTemplates(const FrameWindow& window, double signal) {
  for (int b = 0; b < scene::kBandCount; ++b) {
    const auto band = static_cast<scene::Band>(b);
    for (int lineParity = 0; lineParity < 2; ++lineParity) {
      int16_t* line = templates_[b][lineParity].data();
      for (int x = 0; x < window.pictureColumns; ++x) {
        // Position of the pixel's centre as a fraction of the field width: with firstColumn 0, a
        // step of 2 and 644 field columns, pixel 0 lies at 1/644.
        const double u = (window.firstColumn + (x + 0.5) * window.columnStep) / model_.fieldColumns;
        const scene::Shade shade = scene::ShadeAt(band, u);
        const int columnParity = (window.columnParity + x) & 1;
        line[x] = Sample(kBlackLevel + signal * shade.level *
                                           palette_[shade.palette].site[lineParity][columnParity]);
      }
      std::fill(line + window.pictureColumns, line + window.lineLength, Sample(kBlackLevel));
    }
  }
  for (int lineParity = 0; lineParity < 2; ++lineParity) {
    for (int columnParity = 0; columnParity < 2; ++columnParity) {
      discValues_[lineParity][columnParity] = Sample(
          kBlackLevel + signal * palette_[scene::kDiscColour].site[lineParity][columnParity]);
    }
  }
}

const int16_t* FrameRenderer::NextNoise() {
  return noise_.data() + NextRandom(noiseState_) % kNoiseTableSize;
}

// Replaces the samples where this line crosses the disc, reusing the line's own noise so that the
// disc is as noisy as its surroundings.
void FrameRenderer::DrawDisc(const FrameWindow& window, double fieldLine, int lineParity,
                             const int16_t* noise, uint8_t* line) {
  const double radius = disc_.radius * model_.fieldLines;
  const double dy = fieldLine - disc_.v * model_.fieldLines;
  // Lines that miss or merely touch the disc end here, which also keeps the square root's argument
  // positive.
  if (std::fabs(dy) >= radius) return;
  const double half = std::sqrt(radius * radius - dy * dy);
  const double centre = disc_.u * model_.fieldColumns;
  // Frame columns whose centres fall inside the chord.
  const double first = std::ceil((centre - half - window.firstColumn) / window.columnStep - 0.5);
  // With step 1 and a chord from 10.2 to 20.4, first is 10 and last is 19, whose centres 10.5 and
  // 19.5 lie inside.
  const double last = std::floor((centre + half - window.firstColumn) / window.columnStep - 0.5);
  const int begin = static_cast<int>(std::max(first, 0.0));
  // Stopping at pictureColumns keeps the disc off the optical black; a disc outside the window
  // leaves the range empty.
  const int end = static_cast<int>(std::min(last + 1, double(window.pictureColumns)));
  for (int x = begin; x < end; ++x) {
    line[x] = Clamped(discValues_[lineParity][(window.columnParity + x) & 1] + noise[x]);
  }
}

size_t FrameRenderer::Render(const FrameWindow& window, double signal, uint32_t frame, uint8_t* out,
                             size_t capacity) {
  const size_t bytes = window.ImageBytes();
  // The width check protects the templates and the noise tail, both sized for MaxLineLength().
  // Nothing is written when 0 is returned here.
  if (out == nullptr || bytes > capacity || window.lineLength > model_.MaxLineLength()) return 0;
  disc_ = scene::DiscAt(frame);
  BuildTemplates(window, signal);
  for (int y = 0; y < window.lines; ++y) {
    const double fieldLine = window.firstLine + (y + 0.5) * window.lineStep;
    // Parity follows frame lines, not field lines, so a binned frame still alternates its mosaic
    // line by line.
    const int lineParity = (window.lineParity + y) & 1;
    const scene::Band band = scene::BandAt(fieldLine / model_.fieldLines);
    const int16_t* source = templates_[static_cast<int>(band)][lineParity].data();
    const int16_t* noise = NextNoise();
    uint8_t* line = out + static_cast<size_t>(y) * window.lineLength;
    AddNoise(source, noise, line, window.lineLength);
    DrawDisc(window, fieldLine, lineParity, noise, line);
  }
  return bytes;
}

}  // namespace lumo::hardware
