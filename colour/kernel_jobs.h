// What a render kernel needs for one frame: the raw frame and its picture rectangle, the
// destination, the gamma table and the engine's current factors. Both the plain reference and the
// fast kernels take these, so the two can be compared on any input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/gamma_packing.h"

namespace lumo::colour {

struct FrameView {
  const uint8_t* samples;  // FrameHeight lines of FrameWidth samples, no gap
  int32_t width;
  int32_t height;
  int32_t left;  // picture rectangle: columns left..right-1, lines top..bottom-1
  int32_t right;
  int32_t top;
  int32_t bottom;
  int32_t cfaPhase;
  int32_t blk8;  // eight times the mean black sample

  int32_t at(int32_t line, int32_t column) const { return samples[line * width + column]; }
};

struct DestView {
  uint8_t* pixels;  // bottom-up rows
  int32_t stride;
};

// Scratch memory the fast kernels work in, owned by the engine and sized when it is attached.
struct Workspace {
  int32_t* data;
  size_t size;  // in int32 entries
};

// One line store of the fast kernels: the frame width plus room for the neighbourhoods and one
// vector of slack.
inline size_t LineStoreWidth(int32_t frameWidth) { return static_cast<size_t>(frameWidth) + 32; }
// Entries the fast kernels need for a frame of this width.
inline size_t FastWorkspaceEntries(int32_t frameWidth) { return 16 * LineStoreWidth(frameWidth); }

struct LumaChromaJob {
  FrameView frame;
  DestView dest;
  const uint8_t* gamma;         // centre of the gamma table (index 0)
  const GammaPacking* packing;  // the same table in the form the fast kernels pack from
  const int32_t* t3;            // centre of the T3 table (index 0, valid -4096..4095)
  const int32_t* t4;
  int32_t t3Factor;  // the factors the tables were built from
  int32_t t4Factor;
  int32_t kr;
  int32_t kg;
  int32_t kb;
  int32_t sharpness;
  int32_t colorFormat;
  Workspace workspace;
};

struct BayerJob {
  FrameView frame;
  DestView dest;
  const uint8_t* gamma;
  const GammaPacking* packing;
  int32_t matrix[9];  // rows blue, green, red; columns weight blue, green, red
  int32_t redGain;
  int32_t blueGain;
  int32_t colorFormat;
  Workspace workspace;
};

struct GrayJob {
  FrameView frame;
  DestView dest;
  const uint8_t* gamma;
  const GammaPacking* packing;
  int32_t sharpness;
  int32_t colorFormat;
  Workspace workspace;
};

// One implementation of every per-pixel path.
struct KernelSet {
  const char* name;
  void (*lumaChroma)(const LumaChromaJob& job);
  void (*bayer)(const BayerJob& job);
  void (*lumaChromaGray)(const GrayJob& job);
  void (*bayerGray)(const GrayJob& job);
};

// The plain implementation that follows the formulas one pixel at a time.
const KernelSet& ReferenceKernels();
// The fastest implementation this processor runs; identical bytes to the reference.
const KernelSet& FastKernels();
// Every implementation this processor runs, the reference first (for comparison and timing).
const KernelSet* const* AvailableKernelSets(size_t* count);

}  // namespace lumo::colour
