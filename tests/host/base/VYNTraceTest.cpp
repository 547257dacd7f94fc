// Trace channels: registered by name while they live, writing by level.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VYNTrace.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// The inner block bounds the channel's lifetime: Find returns its address inside the block and
// null after it, so destruction must take the channel out of the lookup.
TEST(HostTraceTest, ChannelRecordsItsSettingsAndIsFoundWhileItLives) {
  {
    VYNTrace trace("VYNTraceTestA", "Title A", 2, "STDOUT", 512);
    EXPECT_EQ(trace.Name(), "VYNTraceTestA");
    EXPECT_EQ(trace.Title(), "Title A");
    EXPECT_EQ(trace.Level(), 2);
    EXPECT_EQ(trace.Output(), "STDOUT");
    EXPECT_EQ(trace.BufferSize(), 512);
    EXPECT_EQ(VYNTrace::Find("VYNTraceTestA"), &trace);
    EXPECT_EQ(VYNTrace::Find("VYNTraceTestB"), nullptr);
  }
  EXPECT_EQ(VYNTrace::Find("VYNTraceTestA"), nullptr);
  // Null name and title read back as empty strings, while a null output falls back to STDERR.
  VYNTrace defaults(nullptr, nullptr, 1, nullptr, 0);
  EXPECT_EQ(defaults.Name(), "");
  EXPECT_EQ(defaults.Title(), "");
  EXPECT_EQ(defaults.Output(), "STDERR");
}

TEST(HostTraceTest, WritesLinesUpToItsLevel) {
  VYNTrace trace("VYNTraceTestW", "", 2, "STDERR", 0);
  CaptureStderr();
  trace.Write(1, "one \xC3\xA9");
  trace.Write(2, "two");
  // A message passes when its level is at most the channel's, so with level 2 this third line is
  // dropped.
  trace.Write(3, "three");  // above the channel's level
  EXPECT_EQ(GetCapturedStderr(), "VYNTraceTestW: one \xC3\xA9\nVYNTraceTestW: two\n");

  VYNTrace out("VYNTraceTestO", "", 1, "STDOUT", 0);
  CaptureStdout();
  // Both streams are captured, so text sent to the wrong one would show up.
  CaptureStderr();
  out.Write(1, "to stdout");
  out.Write(2, "not written");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(GetCapturedStdout(), "VYNTraceTestO: to stdout\n");
}

// Comparing levels alone is not enough here: 0 <= 0, -1 <= 0 and -5 <= -1 all hold, yet nothing
// may be written. Message levels below 1 must be refused as well.
TEST(HostTraceTest, LevelZeroWritesNothing) {
  VYNTrace silent("VYNTraceTestS", "", 0, "STDERR", 0);
  VYNTrace negative("VYNTraceTestN", "", -1, "STDERR", 0);
  CaptureStderr();
  silent.Write(0, "zero");
  silent.Write(-1, "minus");
  negative.Write(-5, "minus five");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(HostTraceTest, ChannelsOfTheSameName) {
  VYNTrace first("VYNTraceTestSame", "first", 1, "STDERR", 0);
  {
    VYNTrace second("VYNTraceTestSame", "second", 1, "STDERR", 0);
    EXPECT_EQ(VYNTrace::Find("VYNTraceTestSame"), &second);  // the newest
  }
  // The first still lives, so its name is still found.
  EXPECT_EQ(VYNTrace::Find("VYNTraceTestSame"), &first);
  // Heap objects allow the older channel to be destroyed first, which scoped locals, destroyed in
  // reverse order, cannot do.
  auto* third = new VYNTrace("VYNTraceTestSame", "third", 1, "STDERR", 0);
  auto* fourth = new VYNTrace("VYNTraceTestSame", "fourth", 1, "STDERR", 0);
  delete third;  // not the newest: the newest stays found
  EXPECT_EQ(VYNTrace::Find("VYNTraceTestSame"), fourth);
  delete fourth;
  // Lookup falls back past the deleted third to the first; a leftover entry for third would
  // dangle.
  EXPECT_EQ(VYNTrace::Find("VYNTraceTestSame"), &first);
}

TEST(HostTraceTest, GetEnv) {
  setenv("VYN_TRACE_TEST_VARIABLE", "value \xC3\xA9", 1);
  ASSERT_NE(VYNGetEnv("VYN_TRACE_TEST_VARIABLE"), nullptr);
  EXPECT_STREQ(VYNGetEnv("VYN_TRACE_TEST_VARIABLE"), "value \xC3\xA9");
  unsetenv("VYN_TRACE_TEST_VARIABLE");
  EXPECT_EQ(VYNGetEnv("VYN_TRACE_TEST_VARIABLE"), nullptr);
  // A null name yields null, the same result as an unset variable.
  EXPECT_EQ(VYNGetEnv(nullptr), nullptr);
}

}  // namespace
