// A system reply that the simulator sends in two pieces over the pseudo-terminal. Pieces further
// apart than the serial read gap (100 ms) reach the window as two chunks, and each chunk replaces
// the one before: the display and the decoder see only the second. Pieces closer together
// arrive as one chunk and the reply decodes fully.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/sim_window_fixture.h"
#include "sim/gateway_state.h"
#include "sim/reply_plan.h"
#include "sim/sim_options.h"
#include "sim/system_commands.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

struct SplitCase {
  const char* name;
  int gapMs;      // between the two pieces
  bool oneChunk;  // the window takes both pieces in as one chunk
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name << ", " << c.gapMs << " ms apart";
}

class SplitReplyTest : public SimWindowTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitReplyTest, SystemReplyInTwoPieces) {
  const SplitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(
      startSimulator({"--chunks", "2", "--chunk-gap", QString::number(c.gapMs)}));
  ASSERT_NO_FATAL_FAILURE(openLink(Link::Serial));

  const sim::SystemSettings factory = sim::FactoryDefaults().system;
  const std::string reply = sim::SystemQueryReply(factory);
  sim::Options options;
  options.chunks = 2;
  options.chunkGapMs = c.gapMs;
  const std::vector<sim::ReplyPiece> pieces = sim::PlanReply(reply, options);
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_NE(pieces[0].bytes.find("QX#BA1:"), std::string::npos)
      << "the first piece alone would decode";
  ASSERT_EQ(pieces[1].bytes.find("QX"), std::string::npos)
      << "the second piece alone is no system reply";

  // Fields that differ from everything the reply carries, so that any decode shows.
  form->ComboBox8->SetItemIndex(factory.baudIndex == 0 ? 1 : 0);
  form->ComboBox9->SetItemIndex(factory.parityIndex == 2 ? 1 : 2);
  form->ComboBox7->SetItemIndex(factory.mode == sim::WorkingMode::Transparent ? 1 : 0);
  form->Edit14->setText("999");
  form->Edit6->setText("999");
  const int baudBefore = form->ComboBox8->ItemIndex();
  const int parityBefore = form->ComboBox9->ItemIndex();
  const int modeBefore = form->ComboBox7->ItemIndex();

  const std::string expectedChunk = c.oneChunk ? reply : pieces[1].bytes;
  form->Button23->click();
  ASSERT_NO_FATAL_FAILURE(
      waitFor([&] { return settled() && memo() == expectedChunk; }, "the last chunk"));
  EXPECT_EQ(form->Request.RxText, expectedChunk);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::SystemQuery)
      << "a system query stays pending";
  EXPECT_TRUE(messages.entries.empty()) << shown();

  if (c.oneChunk) {
    EXPECT_EQ(form->ComboBox8->ItemIndex(), factory.baudIndex);
    EXPECT_EQ(form->ComboBox9->ItemIndex(), factory.parityIndex);
    EXPECT_EQ(form->ComboBox7->ItemIndex(), static_cast<int>(factory.mode));
    EXPECT_EQ(form->Edit14->text(), QString("%1").arg(factory.slaveAddress, 3, 10, QChar('0')));
    EXPECT_EQ(form->Edit6->text(), QString("%1").arg(factory.pollingInterval, 3, 10, QChar('0')));
  } else {
    // The first piece, which holds the marker and the first records, was never decoded.
    EXPECT_EQ(form->ComboBox8->ItemIndex(), baudBefore);
    EXPECT_EQ(form->ComboBox9->ItemIndex(), parityBefore);
    EXPECT_EQ(form->ComboBox7->ItemIndex(), modeBefore);
    EXPECT_EQ(form->Edit14->text(), "999");
    EXPECT_EQ(form->Edit6->text(), "999");
  }
}

INSTANTIATE_TEST_SUITE_P(Gaps, SplitReplyTest,
                         ::testing::Values(SplitCase{"FarApart", 200, false},
                                           SplitCase{"CloseTogether", 10, true}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kv::test
