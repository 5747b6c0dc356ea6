// Nothing is allocated per frame: every allocation of the process is counted while DoCS runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "colour/tests/lumoclr_library.h"

namespace {
// Both atomics have constant initial values, so the hooks below can run during static
// initialisation, before main.
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};

// A request for 0 bytes becomes 1, because malloc(0) may return null, which would be taken here as
// out of memory. Where malloc is replaced too, one new counts twice; the test only tells zero from
// non-zero.
void* Allocate(size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (gCounting) ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  // The call forwarded to does the counting, so this form adds nothing itself.
  return operator new(size, tag);
}
// Every block from the operators above comes from malloc, so each delete form must hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__)
// The C allocator too, where no sanitizer owns it.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  if (gCounting) ++gAllocations;
  // Goes to glibc's own entry point, since calling malloc here would recurse without end.
  return __libc_malloc(size);
}
#endif

namespace lumo::colour::test {
namespace {

TEST(Allocations, NoneInsideDoCSForAnyEngine) {
  const Lumoclr& cs = Library();
  // The counter sees allocations made inside the library: making an engine allocates.
  ASSERT_EQ(cs.InitCS(768), 1);
  CSVideoFormat probe = RowFormat(338, 242, 14, 4, 24);
  gAllocations = 0;
  gCounting = true;
  ASSERT_EQ(cs.SetCSVideoFormat(&probe), 1);
  gCounting = false;
  // Without this check, the zeros expected below would also pass if the hooks never saw the
  // library's calls.
  ASSERT_GT(gAllocations, 0);

  for (int32_t cfaType : {512, 768}) {
    for (uint16_t format = 0; format <= 8; ++format) {
      ASSERT_EQ(cs.InitCS(cfaType), 1);
      CSVideoFormat f = RowFormat(660, 482, 16, format, format == 5 ? 24 : BitsOf(format));
      ASSERT_EQ(cs.SetCSVideoFormat(&f), 1);
      CSVideoSource s = ManualSource();
      s.IrisMode = 1;
      s.AutoWhiteBalance = 1;
      ASSERT_EQ(cs.SetCSVideoSource(&s), 1);
      const std::vector<uint8_t> raw = UniformFrame(f, 60, 10);
      // Both vectors allocate through the same hooks, so they are built before counting starts.
      std::vector<uint8_t> dest(static_cast<size_t>(f.ActiveWidth) * 3 * f.FrameHeight);
      gAllocations = 0;
      gCounting = true;
      for (int frame = 0; frame < 3; ++frame) cs.DoCS(dest.data(), raw.data());
      // Counting stops before the gtest macro, keeping gtest's own allocations out of the total.
      gCounting = false;
      EXPECT_EQ(gAllocations, 0) << "CfaType " << cfaType << " format " << format;
      cs.ReleaseCS();
    }
  }
}

}  // namespace
}  // namespace lumo::colour::test
