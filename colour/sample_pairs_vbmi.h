// The line pass of the luma/chroma STILL kernel on processors with AVX-512 VBMI: the samples
// around kLanes columns as byte pairs of 16-bit lanes, by one load and two byte permutes where
// the other sets widen four overlapping loads, multiplied and added a pair at a time. Included
// after vector_ops_vbmi.h, inside the same anonymous namespace.

struct SamplePairs {
  Wide before;  // s(x - 1), s(x)
  Wide after;   // s(x + 1), s(x + 2)
};
class SamplePairLoader {
 public:
  SamplePairLoader()
      : before_(BytePattern([](int32_t j) { return j / 2 + j % 2; })),
        after_(BytePattern([](int32_t j) { return j / 2 + j % 2 + 2; })) {}
  // Columns x from `column` + 1 on: only the kLanes + 3 bytes they need are read.
  SamplePairs Load(const uint8_t* column) const {
    const Wide bytes = _mm512_maskz_loadu_epi8((__mmask64{1} << (kLanes + 3)) - 1, column);
    return {_mm512_permutexvar_epi8(before_, bytes), _mm512_permutexvar_epi8(after_, bytes)};
  }
  // Per lane, the first sample of a pair times the low byte of `weights` plus the second times
  // the high byte (signed).
  static Wide MultiplyAdd(Wide pairs, Wide weights) { return _mm512_maddubs_epi16(pairs, weights); }

 private:
  Wide before_;
  Wide after_;
};
