// The statistics file. Its header goes out once per process, so the whole story runs in order
// inside one test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "colour/tests/lumoclr_library.h"
#include "platform/base/clock.h"
#include "platform/base/faults.h"
#include "platform/base/message_box.h"

namespace lumo::colour::test {
namespace {

int gBeeps = 0;
BOOL CountBeep(DWORD frequency, DWORD duration) {
  if (frequency == 660 && duration == 100) ++gBeeps;
  return TRUE;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const SpectrumCheckParams* Params(int32_t enabled, uint16_t interval, const std::string& file) {
  static SpectrumCheckParams p;
  p = {};
  p.Enabled = enabled;
  p.IntervalSeconds = interval;
  file.copy(p.FileName, sizeof(p.FileName) - 1);
  return &p;
}

constexpr char kHeader[] =
    "ave.p00,ave.p01,ave.p10,ave.p11,var.p00,var.p01,var.p10,var.p11,mean,ob\r\n";

TEST(SpectrumCheck, RecordsOneLinePerIntervalWithOneHeaderPerProcess) {
  const Lumoclr& cs = Library();
  lumo::test::TempDir dir;
  lumo::base::SetBeepHandler(CountBeep);
  lumo::base::TestClock clock(0, SYSTEMTIME{2024, 5, 3, 17, 10, 30, 0, 0});

  ASSERT_EQ(cs.InitCS(768), 1);
  CSVideoFormat f = RowFormat(338, 242, 14, 4, 24);
  ASSERT_EQ(cs.SetCSVideoFormat(&f), 1);
  CSVideoSource s = ManualSource();
  ASSERT_EQ(cs.SetCSVideoSource(&s), 1);
  // Black column at 255 above a picture at 100: the brightness is below black. Each phase sums
  // 9 x 7 grid samples and divides by 9 x 6: mean 116, deviation trunc(sqrt(13456 - 11666)).
  const std::vector<uint8_t> raw = UniformFrame(f, 100, 255);
  std::vector<uint8_t> dest(DestinationBytes(f));
  const std::string line = "116,116,116,116,42,42,42,42,-139,255\r\n";

  const std::string first = (dir.path() / "first.csv").string();
  SpectrumCheckParams unterminated = *Params(1, 5, first);
  std::memset(unterminated.FileName, 'x', sizeof(unterminated.FileName));
  EXPECT_EQ(cs.SetCSSpectrumCheck(&unterminated), 0);

  ASSERT_EQ(cs.SetCSSpectrumCheck(Params(1, 5, first)), 1);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  EXPECT_EQ(Contents(first), kHeader + line);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  EXPECT_EQ(Contents(first), kHeader + line + line);
  for (int i = 0; i < 4; ++i) {
    clock.Advance(1000);
    ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  }
  EXPECT_EQ(Contents(first), kHeader + line + line) << "a line before the interval ended";
  clock.Advance(1000);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  EXPECT_EQ(Contents(first), kHeader + line + line + line);
  EXPECT_EQ(gBeeps, 3);

  // Off, then on again with another file: data lines only, the header was written already.
  ASSERT_EQ(cs.SetCSSpectrumCheck(Params(0, 5, "")), 1);
  clock.Advance(5000);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  const std::string second = (dir.path() / "second.csv").string();
  ASSERT_EQ(cs.SetCSSpectrumCheck(Params(1, 0, second)), 1);  // interval 0 is taken as 1
  clock.Advance(5000);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  clock.Advance(1000);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  EXPECT_EQ(Contents(second), line + line);

  // A file that cannot be opened fails the frame: nothing rendered, exposure not moved.
  s.IrisMode = 1;
  ASSERT_EQ(cs.SetCSVideoSource(&s), 1);
  lumo::base::FailOpenMatching("*second.csv");
  std::vector<uint8_t> untouched(dest.size(), 0x3C);
  clock.Advance(1000);
  EXPECT_EQ(cs.DoCS(untouched.data(), raw.data()), 0);
  lumo::base::FailOpenMatching("");
  EXPECT_EQ(untouched, std::vector<uint8_t>(dest.size(), 0x3C));
  CSVideoSource after{};
  cs.GetCSVideoSource(&after);
  EXPECT_EQ(after.Shutter, s.Shutter);
  EXPECT_EQ(after.Gain, s.Gain);
  EXPECT_EQ(Contents(second), line + line);

  // A new colour format makes a new engine, which does not record.
  CSVideoFormat other = f;
  other.ColorFormat = 3;
  ASSERT_EQ(cs.SetCSVideoFormat(&other), 1);
  clock.Advance(3000);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  EXPECT_EQ(Contents(second), line + line);
  cs.ReleaseCS();
  lumo::base::SetBeepHandler(nullptr);
}

}  // namespace
}  // namespace lumo::colour::test
