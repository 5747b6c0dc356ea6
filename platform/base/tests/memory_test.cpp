/*
 * Checks the Windows-style memory calls: global blocks, the process heap and page-wise virtual
 * memory, judged by return values, contents and the last error. The tests share no blocks; what
 * could leak between them is the count of injected allocation failures, which the fixture resets
 * after each one. Before several of the calls expected to fail, the last error is set to another
 * value, so that a code left by an earlier call cannot pass for the one being checked.
 */
#include "platform/base/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/base/faults.h"
#include "platform/base/last_error.h"

namespace {

class Memory : public testing::Test {
 protected:
  // The count set by FailNextAllocations belongs to no test object. A test that stopped at an
  // ASSERT with failures still pending would otherwise pass them on to the next test.
  void TearDown() override { lumo::base::FailNextAllocations(0); }
};

// A size of 0 gives true without reading a byte, so the empty block in the first test can go
// through the same check as the others.
bool AllZero(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST_F(Memory, GlobalBlockHasItsExactSizeAndIsItsOwnPointer) {
  // Sizes such as 6 and 4097 are neither multiples of 8 nor of a 4096-byte page, so a GlobalSize
  // that reported a rounded-up size would fail here.
  for (SIZE_T size : {SIZE_T{0}, SIZE_T{1}, SIZE_T{6}, SIZE_T{4097}, SIZE_T{1} << 20}) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(GlobalSize(block), size);
    void* data = GlobalLock(block);
    EXPECT_EQ(data, block);
    EXPECT_TRUE(AllZero(data, size)) << size;
    // GHND asks for zeroed memory, so the zero check has to come before this fill.
    std::memset(data, 0xA5, size);
    GlobalUnlock(block);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
}

TEST_F(Memory, ZeroByteBlocksAreDistinctValidBlocks) {
  HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 0);
  HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both blocks are still allocated here, so equal addresses could not be explained by reuse.
  EXPECT_NE(first, second);
  EXPECT_NE(GlobalLock(first), nullptr);
  EXPECT_EQ(GlobalFree(first), nullptr);
  EXPECT_EQ(GlobalFree(second), nullptr);
}

TEST_F(Memory, LocksAreCountedUntilTheLastUnlock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_EQ(GlobalLock(block), block);
  ASSERT_EQ(GlobalLock(block), block);
  EXPECT_TRUE(GlobalUnlock(block));
  // GlobalUnlock returns FALSE both when it releases the last lock and when there was none; only
  // the last error tells them apart. Two locks were taken, so the second unlock must write
  // ERROR_SUCCESS over this preset value, and the third must give ERROR_NOT_LOCKED.
  SetLastError(ERROR_INVALID_FUNCTION);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(Memory, AHostMayFreeABlockWithTheCAllocator) {
  HGLOBAL block = GlobalAlloc(GHND, 40);
  ASSERT_NE(block, nullptr);
  std::memset(GlobalLock(block), 1, 40);
  // free accepts only the exact address the C allocator returned, so GlobalAlloc cannot place a
  // header of its own in front of the data.
  std::free(block);  // what a Linux TWAIN host does with a block it was handed
}

TEST_F(Memory, BlocksNotAllocatedHereAreRefusedAndLeftAlone) {
  char local[16] = {};
  HGLOBAL freed = GlobalAlloc(GMEM_FIXED, 8);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  // One address was never a block and the other no longer is. Allocate nothing between the
  // GlobalFree above and this loop: a new block could receive the freed address and make it valid
  // again.
  for (HGLOBAL unknown : {static_cast<HGLOBAL>(local), freed}) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(unknown), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(unknown), 0u);
    EXPECT_FALSE(GlobalUnlock(unknown));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalReAlloc(unknown, 32, GMEM_MOVEABLE), nullptr);
    // The calls above left ERROR_INVALID_HANDLE behind, which would satisfy the check after
    // GlobalFree without it having set anything.
    SetLastError(0);
    EXPECT_EQ(GlobalFree(unknown), unknown);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST_F(Memory, ReAllocKeepsTheContentsAndClearsWhatGrows) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(block), "abcd", 4);
  GlobalUnlock(block);
  // GMEM_ZEROINIT clears only the bytes past the old size: 4 are kept and 4096 - 4 = 4092 are
  // zero. The block may move, so only the returned handle is used from here on.
  HGLOBAL grown = GlobalReAlloc(block, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(GlobalSize(grown), 4096u);
  const char* data = static_cast<const char*>(GlobalLock(grown));
  EXPECT_EQ(std::memcmp(data, "abcd", 4), 0);
  EXPECT_TRUE(AllZero(data + 4, 4092));
  GlobalUnlock(grown);

  // Without GMEM_MOVEABLE the block has to stay where it is, hence the equal handle below.
  HGLOBAL shrunk = GlobalReAlloc(grown, 2, 0);
  EXPECT_EQ(shrunk, grown);
  EXPECT_EQ(GlobalSize(shrunk), 2u);
  EXPECT_EQ(GlobalFree(shrunk), nullptr);
}

TEST_F(Memory, ALockedBlockMovesOnlyWhenTheCallerAllowsIt) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_EQ(GlobalLock(block), block);
  // The lock is still held and the flags do not permit a move, so growing from 8 to 65536 bytes is
  // refused and the block keeps its old size.
  EXPECT_EQ(GlobalReAlloc(block, 1 << 16, 0), nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);
  HGLOBAL moved = GlobalReAlloc(block, 1 << 16, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), SIZE_T{1} << 16);
  SetLastError(ERROR_INVALID_FUNCTION);
  EXPECT_FALSE(GlobalUnlock(moved));  // the lock moved with the block
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST_F(Memory, InjectedFailuresHitTheNextAllocationsAndLeaveBlocksIntact) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(block), "keep", 4);
  GlobalUnlock(block);

  // The four kinds of call below draw on one count, each using up one failure, so the fifth
  // allocation succeeds.
  lumo::base::FailNextAllocations(4);
  SetLastError(0);
  EXPECT_EQ(GlobalAlloc(GHND, 10), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalReAlloc(block, 100, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 10), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);

  HGLOBAL after = GlobalAlloc(GHND, 10);
  EXPECT_NE(after, nullptr);
  // A failed GlobalReAlloc leaves the old block with its owner, in size and contents.
  EXPECT_EQ(GlobalSize(block), 4u);
  EXPECT_EQ(std::memcmp(GlobalLock(block), "keep", 4), 0);
  GlobalUnlock(block);

  // A new count replaces the old one instead of adding to it: 3 and then 0 leaves no failure
  // pending.
  lumo::base::FailNextAllocations(3);
  lumo::base::FailNextAllocations(0);
  HGLOBAL cleared = GlobalAlloc(GHND, 10);
  EXPECT_NE(cleared, nullptr);
  GlobalFree(cleared);
  GlobalFree(after);
  GlobalFree(block);
}

TEST_F(Memory, ProcessHeapBlocksKeepTheirSizeAndRefuseStrangers) {
  HANDLE heap = GetProcessHeap();
  char* block = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(AllZero(block, 100));
  EXPECT_EQ(HeapSize(heap, 0, block), 100u);
  std::memset(block, 7, 100);
  block = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 300));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, block), 300u);
  EXPECT_EQ(block[99], 7);
  EXPECT_TRUE(AllZero(block + 100, 200));

  char local[8];
  EXPECT_FALSE(HeapFree(heap, 0, local));
  // Failure is the largest SIZE_T and not 0, which could be the size of a real block.
  EXPECT_EQ(HeapSize(heap, 0, local), static_cast<SIZE_T>(-1));
  EXPECT_EQ(HeapAlloc(reinterpret_cast<HANDLE>(local), 0, 8), nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, block));
  EXPECT_FALSE(HeapFree(heap, 0, block));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST_F(Memory, BlocksAreSafeToUseFromManyThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        // Sizes cycle through 0 to 63 and then grow by 64; i = 130 gives 2 and then 66 bytes. The
        // threads check no results, so damage to shared bookkeeping would show as a crash or a
        // hang.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(i % 64));
        GlobalLock(block);
        GlobalUnlock(block);
        block = GlobalReAlloc(block, static_cast<SIZE_T>(i % 64) + 64, GMEM_MOVEABLE);
        GlobalFree(block);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST_F(Memory, VirtualMemoryIsZeroFilledWholePagesFreedAsOneRegion) {
  const SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  char* region = static_cast<char*>(
      VirtualAlloc(nullptr, 3 * page + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % page, 0u);
  EXPECT_TRUE(AllZero(region, 4 * page));  // rounded up to whole pages
  std::memset(region, 0x5A, 4 * page);

  EXPECT_FALSE(VirtualFree(region + page, 0, MEM_RELEASE));  // not the base
  EXPECT_FALSE(VirtualFree(region, 4 * page, MEM_RELEASE));  // release takes size 0
  // Decommitting drops the contents of page 1 but keeps its addresses reserved, so the commit that
  // follows can name the same address and gets zeroed memory.
  ASSERT_TRUE(VirtualFree(region + page, page, MEM_DECOMMIT));
  ASSERT_EQ(VirtualAlloc(region + page, page, MEM_COMMIT, PAGE_READWRITE), region + page);
  EXPECT_TRUE(AllZero(region + page, page));
  EXPECT_EQ(region[0], 0x5A);  // other pages keep their contents
  EXPECT_EQ(region[2 * page], 0x5A);

  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
  SetLastError(0);
  EXPECT_FALSE(VirtualFree(region, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Memory, ReservedPagesBecomeUsableWhenCommitted) {
  const SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  char* region = static_cast<char*>(VirtualAlloc(nullptr, 8 * page, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(region, nullptr);
  // A commit covers each page its range touches: offset 2 * page + 10 is rounded down to the start
  // of page 2, and the whole page becomes writable, to its last byte.
  char* committed =
      static_cast<char*>(VirtualAlloc(region + 2 * page + 10, 100, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_EQ(committed, region + 2 * page);
  committed[page - 1] = 1;
  // The region holds pages 0 to 7; two pages starting at page 7 would run past its end.
  EXPECT_EQ(VirtualAlloc(region + 7 * page, 2 * page, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
}

TEST_F(Memory, VirtualAllocRefusesBadRequests) {
  char local[16];
  struct Case {
    void* address;
    SIZE_T bytes;
    DWORD type;
    DWORD protect;
    DWORD error;
  };
  const Case cases[] = {
      {nullptr, 0, MEM_COMMIT, PAGE_READWRITE, ERROR_INVALID_PARAMETER},
      {nullptr, 4096, 0, PAGE_READWRITE, ERROR_INVALID_PARAMETER},
      {nullptr, 4096, MEM_COMMIT, 0x40 /* execute, read and write */, ERROR_INVALID_PARAMETER},
      {local, 16, MEM_COMMIT, PAGE_READWRITE, ERROR_INVALID_ADDRESS},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(c.address, c.bytes, c.type, c.protect), nullptr) << c.protect;
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
