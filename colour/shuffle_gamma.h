// Gamma lookups by byte shuffles, for the 256-bit kernel sets: grey rows are looked up in vector
// registers, colour rows packed from the tables. Included like table_gamma.h, before
// fast_kernels_impl.h.
//
// A byte shuffle looks up 16 entries, so the 128 unit segments of GammaPacking are eight tables
// of 16. Each table is kept as its difference (XOR) from the one before: the segment index less
// 16 j has its top bit set, which makes the shuffle give 0, for every table j past the segment's
// own, and the differences up to the segment's own table XOR back to its entry.

class RegisterGamma {
 public:
  static constexpr bool kAvailable = false;
  static constexpr bool kGrayAvailable = true;
  // Pixels a grey row is looked up by at a time.
  static constexpr int32_t kPixels = 2 * kLanes;

  explicit RegisterGamma(const GammaPacking& p) : holds_(p.unitStepped) {
    for (int32_t j = 0; j < kTables; ++j) {
      base_[j] = LoadTable(p.unitBase + kTableEntries * j);
      steps_[j] = LoadTable(p.unitSteps + kTableEntries * j);
      if (j > 0) {
        base_[j] = Xor(base_[j], LoadTable(p.unitBase + kTableEntries * (j - 1)));
        steps_[j] = Xor(steps_[j], LoadTable(p.unitSteps + kTableEntries * (j - 1)));
      }
    }
  }

  bool HoldsTable() const { return holds_; }

  // The gamma values of kLanes indices 0..1023 from `a` and kLanes from `b`, as bytes in the
  // order PackBytes leaves them.
  Vec Bytes(const int16_t* a, const int16_t* b) const { return Bytes(Load(a), Load(b)); }
  void StoreGray(uint8_t* at, Vec gray) const { StoreBytePixels(at, gray); }

 private:
  static constexpr int32_t kTableEntries = 16;
  static constexpr int32_t kTables = kUnitSegments / kTableEntries;
  static_assert(kUnitSegmentWidth == 8);

  Vec Bytes(Vec a, Vec b) const {
    Vec segment = PackBytes(ShiftRightLogical<3>(a), ShiftRightLogical<3>(b));
    const Vec offsetMask = Splat(kUnitSegmentWidth - 1);
    const Vec offset = PackBytes(And(a, offsetMask), And(b, offsetMask));
    Vec base = Shuffle(base_[0], segment);
    Vec steps = Shuffle(steps_[0], segment);
    const Vec tableStep = SplatByte(kTableEntries);
    for (int32_t j = 1; j < kTables; ++j) {
      segment = SubBytes(segment, tableStep);
      base = Xor(base, Shuffle(base_[j], segment));
      steps = Xor(steps, Shuffle(steps_[j], segment));
    }
    // The steps up to the offset, counted a nibble at a time.
    const Vec upTo = Shuffle(LoadTable(kStepsUpTo), offset);
    const Vec counted = And(steps, upTo);
    const Vec nibble = SplatByte(0x0F);
    const Vec bits = LoadTable(kBitsOfNibble);
    return AddBytes(base, AddBytes(Shuffle(bits, And(counted, nibble)),
                                   Shuffle(bits, And(ShiftRightLogical<4>(counted), nibble))));
  }

  // The mask bits up to each offset 0..7 (bit 0 is never a step).
  static constexpr uint8_t kStepsUpTo[16] = {1, 3, 7, 15, 31, 63, 127, 255};
  static constexpr uint8_t kBitsOfNibble[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

  bool holds_;
  Vec base_[kTables];
  Vec steps_[kTables];
};
