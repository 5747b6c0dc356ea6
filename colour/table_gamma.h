// For the kernel sets without gamma lookups in registers (see vector_ops_vbmi.h): every row is
// packed from the tables. Included like the vector operations, before fast_kernels_impl.h.

struct RegisterGamma {
  static constexpr bool kAvailable = false;
  static constexpr bool kGrayAvailable = false;
  explicit RegisterGamma(const GammaPacking&) {}
};
