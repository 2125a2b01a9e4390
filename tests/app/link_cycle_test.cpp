// The request cycle through the window on virtual time: time-outs, reply intake, the decoder
// tick, the link check, and the intake's wait that defers later program events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/form_fixture.h"
#include "support/log_capture.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

// The text expected for a link-kind time-out; it is compared verbatim with what the window shows,
// so both must change together.
const QString kLinkTimeout = "Connection timeout, please contact Veltrax Electronics0419-55501627!";

// Fixture for the window's request cycle on the fake clock, serial port and TCP socket that
// FormTest provides; it adds a memo reader and helpers for the buttons that a link-check reply
// unlocks.
class LinkCycleTest : public FormTest {
 protected:
  QString memo() const { return form->Memo10->toPlainText(); }

  // The thirteen buttons that a good link-check reply enables; the counts 13 and 0 checked below
  // depend on this list's length.
  std::vector<QPushButton*> linkCheckButtons() const {
    return {form->Button16, form->Button21, form->Button24, form->Button29, form->Button27,
            form->Button9,  form->Button7,  form->Button10, form->Button17, form->Button18,
            form->Button12, form->Button31, form->Button23};
  }
  // The buttons start enabled; disabling them first makes the link check's effect visible.
  void disableLinkCheckButtons() {
    for (QPushButton* button : linkCheckButtons()) button->setEnabled(false);
  }
  // Counts how many of those buttons are enabled: 0 means no good link-check reply was decoded, 13
  // means one was.
  int enabledLinkCheckButtons() const {
    int n = 0;
    for (QPushButton* button : linkCheckButtons()) n += button->isEnabled() ? 1 : 0;
    return n;
  }
};

// ---- Time-outs ----------------------------------------------------------------------------------

TEST_F(LinkCycleTest, RequestThatKeepsTheIntervalTimesOutAfterOneSecondUntilASenderSetsThree) {
  // With setInterval false the time-out timer keeps its current interval, which on a fresh form is
  // 1000 ms, so the Set-kind message "!" appears at exactly 1000 ms and not at 999.
  form->RecordRequest(RequestKind::HartManual, Timeout::Set, /*setInterval=*/false);
  clock.advance(999);
  EXPECT_TRUE(messages.entries.empty());
  clock.advance(1);
  EXPECT_EQ(messages.messages(), QStringList{"!"});

  // The link check's 3000 ms interval stays on the shared time-out timer; the third request below,
  // which again keeps the interval, therefore waits 3000 ms, not 1000 ms.
  form->Button6->click();  // the link check sets 3000 ms
  clock.advance(3000);
  EXPECT_EQ(messages.messages(), (QStringList{"!", kLinkTimeout}));

  // Cleared so the last phase checks only the message of its own request.
  messages.clear();
  form->RecordRequest(RequestKind::HartManual, Timeout::Set, /*setInterval=*/false);
  clock.advance(2999);
  EXPECT_TRUE(messages.entries.empty());
  clock.advance(1);
  EXPECT_EQ(messages.messages(), QStringList{"!"});
}

// A click at 0 ms and another at 1000 ms: the time-out still falls due at 3000 ms, counted from
// the first click, and fires once.
TEST_F(LinkCycleTest, SecondCommandWhileTheTimeOutRunsDoesNotRestartIt) {
  form->Button6->click();
  clock.advance(1000);
  form->Button6->click();
  clock.advance(1999);
  EXPECT_TRUE(messages.entries.empty());
  clock.advance(1);  // 3 s after the first command
  EXPECT_EQ(messages.messages(), QStringList{kLinkTimeout});
  // Ten more seconds add no message, so the second click did not re-arm the timer after it fired.
  clock.advance(10000);
  EXPECT_EQ(messages.messages().size(), 1);
}

// Per time-out kind: the message expected when it fires and the text Label68 shows afterwards.
struct TimeoutCase {
  Timeout kind;
  QString message;  // empty: no message
  QString label68;
};

// Names each instance by the kind's numeric code in gtest output.
void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << "kind " << CodeOf(c.kind); }

class TimeoutMessageTest : public LinkCycleTest,
                           public ::testing::WithParamInterface<TimeoutCase> {};

// Label68 is preset so kinds that keep it, clear it or overwrite it can be told apart; the tick
// stops Timer3 but leaves the pending code and time-out kind recorded.
TEST_P(TimeoutMessageTest, KindSelectsTheMessageAndTheRequestStaysRecorded) {
  const TimeoutCase& c = GetParam();
  form->Label68->setText("Current(RTU_ADR)");
  form->RecordRequest(RequestKind::Setting, c.kind);
  clock.advance(3000);
  const QStringList expected = c.message.isEmpty() ? QStringList{} : QStringList{c.message};
  EXPECT_EQ(messages.messages(), expected);
  EXPECT_TRUE(messages.errors().isEmpty());
  EXPECT_EQ(form->Label68->text(), c.label68);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::Setting);
  EXPECT_EQ(form->Request.TimeoutKind, c.kind);
  EXPECT_FALSE(form->Timer3.enabled());
  clock.advance(10000);
  EXPECT_EQ(messages.messages(), expected);  // one tick only
}

// Link keeps the label, Query clears it, Set writes "set timeout", and None shows no message at
// all.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TimeoutMessageTest,
    ::testing::Values(TimeoutCase{Timeout::Link, kLinkTimeout, "Current(RTU_ADR)"},
                      TimeoutCase{Timeout::Query, "parameter query timeout!", ""},
                      TimeoutCase{Timeout::Set, "!", "set timeout"},
                      TimeoutCase{Timeout::None, "", "Current(RTU_ADR)"}));

// Button31's pending code 301 is not logged, yet it appears as the "from" code of the first line;
// the "late" chunk logs nothing, since a system query stays pending; the set command's "OK" reply
// clears the code to 0.
TEST_F(LinkCycleTest, DeveloperLogTellsEveryPendingChangeAndTimeOutOnceSwitchedOn) {
  openSerial();
  form->Button31->click();  // before the log is switched on: not logged
  LogCapture log("kv.request");
  form->Button23->click();
  clock.advance(3000);
  serial.deliver("late");
  clock.advance(300);
  form->Button24->click();
  serial.deliver("OK");
  clock.advance(300);
  EXPECT_EQ(log.lines, (QStringList{
                           "pending request 301 -> 202 (system query) sent, time-out kind 2",
                           "time-out of kind 2 with pending request 202",
                           "pending request 202 -> 200 (set command) sent, time-out kind 3",
                           "pending request 200 -> 0: reply taken in",
                       }));
}

// ---- Intake -------------------------------------------------------------------------------------

struct IntakeCase {
  // Pending code before the chunk, the chunk's bytes, the memo text expected, the code after
  // intake, and whether the decoder timer Timer2 starts.
  RequestKind pending;
  std::string chunk;
  QString shown;
  RequestKind pendingAfter;
  bool decoderStarted;
};

void PrintTo(const IntakeCase& c, std::ostream* os) { *os << "code " << CodeOf(c.pending); }

class SerialIntakeTest : public LinkCycleTest, public ::testing::WithParamInterface<IntakeCase> {};

// Delivery alone shows nothing: the chunk is taken in after a 300 ms wait, and intake also stops
// the time-out, so no message follows 3000 ms later.
TEST_P(SerialIntakeTest, ShowsTheChunkAsTheCodeSaysAfterTheWait) {
  const IntakeCase& c = GetParam();
  openSerial();
  form->RecordRequest(c.pending, Timeout::Query);
  serial.deliver(c.chunk);
  clock.advance(299);
  EXPECT_EQ(memo(), "");  // still waiting for more of the reply
  EXPECT_EQ(form->Request.RxText, "");
  clock.advance(1);
  EXPECT_EQ(memo(), c.shown);
  EXPECT_EQ(form->Request.RxText, c.chunk);
  EXPECT_EQ(form->Request.RxBytes, c.chunk);
  EXPECT_EQ(form->Request.PendingRequest, c.pendingAfter);
  EXPECT_EQ(form->Timer2.enabled(), c.decoderStarted);
  EXPECT_FALSE(form->Timer3.enabled());
  clock.advance(3000);
  EXPECT_TRUE(messages.messages().isEmpty());  // the time-out was stopped
}

// Text codes show the chunk as text; HART and Modbus codes show hex bytes, each followed by a
// space. Only link check, queries and HART 0/3 start the decoder; Setting, None and unknown code
// 777 end with None. Chunks holding a zero byte need an explicit length.
INSTANTIATE_TEST_SUITE_P(
    Codes, SerialIntakeTest,
    ::testing::Values(
        IntakeCase{RequestKind::LinkCheck, "QV:1.0", "QV:1.0", RequestKind::LinkCheck, true},
        IntakeCase{RequestKind::SystemQuery, "QX BA1:31#", "QX BA1:31#", RequestKind::SystemQuery,
                   true},
        IntakeCase{RequestKind::ChannelQuery, "QQ1 MD:1#", "QQ1 MD:1#", RequestKind::ChannelQuery,
                   true},
        IntakeCase{RequestKind::HartCommand0, std::string("\x06\x00\xFF", 3), "06 00 FF ",
                   RequestKind::HartCommand0, true},
        IntakeCase{RequestKind::HartCommand3, "\x86\x1A", "86 1A ", RequestKind::HartCommand3,
                   true},
        IntakeCase{RequestKind::HartManual, "\x01\x7F", "01 7F ", RequestKind::HartManual, false},
        IntakeCase{RequestKind::ModbusTest, std::string("\x01\x03\x00", 3), "01 03 00 ",
                   RequestKind::ModbusTest, false},
        IntakeCase{RequestKind::Setting, "OK", "OK", RequestKind::None, false},
        IntakeCase{RequestKind::None, "hello", "hello", RequestKind::None, false},
        IntakeCase{static_cast<RequestKind>(777), "odd", "odd", RequestKind::None, false}));

struct LongChunkCase {
  RequestKind pending;
  QString shown;
};

void PrintTo(const LongChunkCase& c, std::ostream* os) { *os << "code " << CodeOf(c.pending); }

class LongSerialChunkTest : public LinkCycleTest,
                            public ::testing::WithParamInterface<LongChunkCase> {};

// 300 bytes: 255 of 0xAB and then 45 more. The memo shows only the first 255, as text or as hex
// ("AB " times 255), and RxText holds those 255, while RxBytes keeps all 300.
TEST_P(LongSerialChunkTest, ShowsTheFirst255CharactersAndKeepsEveryByte) {
  std::string chunk(255, '\xAB');
  // Values 0, 5, …, 220 fit in a byte; the zero byte checks that RxBytes is not cut at a NUL.
  for (int i = 0; i < 45; ++i) chunk.push_back(static_cast<char>(i * 5));  // 0 included
  openSerial();
  form->RecordRequest(GetParam().pending, Timeout::Set);
  serial.deliver(chunk);
  clock.advance(300);
  EXPECT_EQ(memo(), GetParam().shown);
  EXPECT_EQ(form->Request.RxText, std::string(255, '\xAB'));
  EXPECT_EQ(form->Request.RxBytes, chunk);
}

INSTANTIATE_TEST_SUITE_P(
    TextAndHex, LongSerialChunkTest,
    ::testing::Values(LongChunkCase{RequestKind::None, QString(255, QChar(0xAB))},
                      LongChunkCase{RequestKind::HartManual, QString("AB ").repeated(255)}));

// Timeline: click at 0, "QV:1.0" at 100 and taken in at 400, decoder due at 700; "rest" at 500
// puts the 700 tick behind its wait, so at 800 the decoder sees "rest", enables nothing and clears
// the pending code.
TEST_F(LinkCycleTest, ReplyInTwoChunksIsShownAndDecodedFromTheSecond) {
  openSerial();
  disableLinkCheckButtons();
  form->Button6->click();
  clock.advance(100);
  serial.deliver("QV:1.0");  // taken in at 400, decoder due at 700
  clock.advance(400);
  serial.deliver("rest");  // taken in at 800; the decoder tick waits for it
  clock.advance(299);
  EXPECT_EQ(memo(), "QV:1.0");
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::LinkCheck);
  clock.advance(1);
  EXPECT_EQ(memo(), "rest");
  EXPECT_EQ(form->Request.RxText, "rest");
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);  // decoded right after the intake
  EXPECT_EQ(enabledLinkCheckButtons(), 0);                     // the decoder saw "rest", not "QV:"
}

// Which fake link delivers the chunk.
enum class Link { Serial, Tcp };

// Link selector index set before delivery, and whether the intake shows and decodes the chunk.
struct SelectorCase {
  Link link;
  int selector;
  bool shown;
};

void PrintTo(const SelectorCase& c, std::ostream* os) {
  *os << (c.link == Link::Serial ? "serial" : "TCP") << " data, selector " << c.selector;
}

class LinkSelectorIntakeTest : public LinkCycleTest,
                               public ::testing::WithParamInterface<SelectorCase> {};

// TCP is connected under selector 1 and then switched to the case's selector. RxText is stored
// either way, but TCP data under selector 0 is not shown: the decoder never starts, the time-out
// keeps running, and the link check stays pending at 800 ms.
TEST_P(LinkSelectorIntakeTest, SerialDataIsAlwaysTakenInTcpDataOnlyWithIpEthernet) {
  const SelectorCase& c = GetParam();
  openSerial();
  selectLink(1);
  connectTcp();
  selectLink(c.selector);
  form->RecordRequest(RequestKind::LinkCheck, Timeout::Link);
  if (c.link == Link::Serial)
    serial.deliver("QV:9");
  else
    tcp.arrive("QV:9");
  clock.advance(500);
  EXPECT_EQ(form->Request.RxText, "QV:9");  // stored either way
  EXPECT_EQ(memo(), c.shown ? "QV:9" : "");
  EXPECT_EQ(form->Timer2.enabled(), c.shown);
  EXPECT_EQ(form->Timer3.enabled(), !c.shown);
  clock.advance(300);
  EXPECT_EQ(form->Request.PendingRequest, c.shown ? RequestKind::None : RequestKind::LinkCheck);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkSelectorIntakeTest,
                         ::testing::Values(SelectorCase{Link::Serial, 0, true},
                                           SelectorCase{Link::Serial, 1, true},
                                           SelectorCase{Link::Tcp, 1, true},
                                           SelectorCase{Link::Tcp, 0, false}));

// A flood of kTcpIntakeLimit bytes plus a 17-byte tail: the first intake takes exactly the limit,
// the tail comes in a second intake 500 ms later, and the socket ends empty.
TEST_F(LinkCycleTest, TcpIntakeTakesABoundedPieceAndTheRestNext) {
  selectLink(1);
  connectTcp();
  std::string flood(kTcpIntakeLimit, 'a');
  flood += "tail-of-the-reply";
  tcp.arrive(flood);
  clock.advance(500);
  EXPECT_EQ(form->Request.RxText.size(), kTcpIntakeLimit);
  EXPECT_EQ(form->Request.RxBytes, std::string(kTcpIntakeLimit, 'a'));
  EXPECT_EQ(memo().size(), static_cast<qsizetype>(kTcpIntakeLimit));
  clock.advance(500);
  EXPECT_EQ(form->Request.RxText, "tail-of-the-reply");
  EXPECT_EQ(memo(), "tail-of-the-reply");
  EXPECT_EQ(tcp.bytesAvailable(), 0u);
}

// A read event with no bytes left changes nothing: after the memo is cleared it stays empty, and
// RxText still holds "one".
TEST_F(LinkCycleTest, ReadEventWithNothingLeftChangesNothing) {
  selectLink(1);
  connectTcp();
  tcp.arrive("one");
  tcp.fireRead();  // a second event for the same bytes
  clock.advance(1000);
  EXPECT_EQ(memo(), "one");
  form->Memo10->clear();
  clock.advance(1000);
  EXPECT_EQ(memo(), "");
  EXPECT_EQ(form->Request.RxText, "one");
}

// ---- Decoder tick and link check
// -----------------------------------------------------------------

struct LinkCheckReplyCase {
  std::string reply;
  bool good;
};

void PrintTo(const LinkCheckReplyCase& c, std::ostream* os) { *os << '"' << c.reply << '"'; }

class LinkCheckReplyTest : public LinkCycleTest,
                           public ::testing::WithParamInterface<LinkCheckReplyCase> {};

// The decoder tick comes 300 ms after the intake, at 600 ms. Only the exact, case-sensitive "QV:"
// anywhere in the reply enables the buttons, but any reply clears the pending code and time-out
// kind and stops Timer2.
TEST_P(LinkCheckReplyTest, QvMarkerAnywhereEnablesTheCommandButtons) {
  openSerial();
  disableLinkCheckButtons();
  form->Button6->click();
  serial.deliver(GetParam().reply);
  clock.advance(300);
  EXPECT_EQ(enabledLinkCheckButtons(), 0);  // not before the decoder tick
  clock.advance(300);
  EXPECT_EQ(enabledLinkCheckButtons(), GetParam().good ? 13 : 0);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
  EXPECT_EQ(form->Request.TimeoutKind, Timeout::None);
  EXPECT_FALSE(form->Timer2.enabled());
}

INSTANTIATE_TEST_SUITE_P(Replies, LinkCheckReplyTest,
                         ::testing::Values(LinkCheckReplyCase{"QV:KV730 1.2", true},
                                           LinkCheckReplyCase{"\r\nVER QV:1#", true},
                                           LinkCheckReplyCase{"QV", false},
                                           LinkCheckReplyCase{"qv:1.2", false},
                                           LinkCheckReplyCase{"Q V:1", false}));

// The link time-out leaves the link check pending, so a late "QV:1.0" is still decoded; that
// clears the code, so the next chunk is shown but starts no decoder and no second time-out.
TEST_F(LinkCycleTest, LateLinkCheckReplyIsStillDecodedAndLaterChunksAreJustShown) {
  openSerial();
  disableLinkCheckButtons();
  form->Button6->click();
  clock.advance(3000);
  EXPECT_EQ(messages.messages(), QStringList{kLinkTimeout});

  serial.deliver("QV:1.0");
  clock.advance(600);
  EXPECT_EQ(enabledLinkCheckButtons(), 13);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);

  serial.deliver("\x01late");
  clock.advance(300);
  EXPECT_EQ(memo(), "\x01late");
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
  EXPECT_FALSE(form->Timer2.enabled());
  clock.advance(10000);
  EXPECT_EQ(messages.messages().size(), 1);
}

// Pending code and Timer2 are set directly, without a link: one 300 ms tick stops Timer2 and
// leaves these three codes pending.
TEST_F(LinkCycleTest, DecoderTickRunsOnceAndLeavesOtherCodesPending) {
  for (const RequestKind code :
       {RequestKind::SystemQuery, RequestKind::ChannelQuery, RequestKind::HartManual}) {
    SCOPED_TRACE(CodeOf(code));
    form->Request.PendingRequest = code;
    form->Timer2.start();
    clock.advance(300);
    EXPECT_FALSE(form->Timer2.enabled());
    EXPECT_EQ(form->Request.PendingRequest, code);
  }
}

// A decoded system query stays pending, so "QX again" at 900 ms starts the decoder once more.
TEST_F(LinkCycleTest, QueryStaysPendingSoEveryLaterChunkIsDecodedAgain) {
  openSerial();
  form->RecordRequest(RequestKind::SystemQuery, Timeout::Query);
  serial.deliver("QX first");
  clock.advance(600);
  EXPECT_FALSE(form->Timer2.enabled());
  serial.deliver("QX again");
  clock.advance(300);
  EXPECT_EQ(memo(), "QX again");
  EXPECT_TRUE(form->Timer2.enabled());
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::SystemQuery);
}

// ---- The intake's wait ------------------------------------------------------------------------

TEST_F(LinkCycleTest, TimeOutFallingDueDuringTheWaitIsCancelledByTheIntake) {
  // The click arms a time-out for 3000 ms and the chunk arrives at 2800 ms, so its intake is due
  // at 3100 ms. The time-out is held back during the wait, and the intake then cancels it, so no
  // message ever appears.
  openSerial();
  form->Button6->click();
  clock.advance(2800);
  serial.deliver("QV:1.0");
  clock.advance(250);  // the time-out fell due at 3000, inside the wait
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_EQ(memo(), "");
  clock.advance(50);
  EXPECT_EQ(memo(), "QV:1.0");
  clock.advance(10000);
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
}

// "second" arrives during the wait for "first"; it is taken in at 600 ms, 300 ms after "first",
// not 300 ms after its own arrival.
TEST_F(LinkCycleTest, ChunkArrivingDuringTheWaitIsTakenInAfterTheFirst) {
  openSerial();
  form->RecordRequest(RequestKind::None, Timeout::Set);
  serial.deliver("first");
  clock.advance(100);
  serial.deliver("second");
  clock.advance(199);
  EXPECT_EQ(memo(), "");
  clock.advance(1);
  EXPECT_EQ(memo(), "first");
  clock.advance(299);
  EXPECT_EQ(memo(), "first");
  clock.advance(1);
  EXPECT_EQ(memo(), "second");
  EXPECT_EQ(form->Request.RxText, "second");
}

// A flood must not queue one 300 ms wait per chunk: chunks that a later one would replace
// before anyone could see them are passed over, so the window is back after two waits.
TEST_F(LinkCycleTest, ChunksQueuedBehindALaterOneArePassedOver) {
  // Gate.held() is true only while an intake waits; after two waits it is free, so the chunks
  // between "first" and "last" started no wait of their own.
  openSerial();
  form->RecordRequest(RequestKind::None, Timeout::Set);
  serial.deliver("first");
  for (const char* chunk : {"b", "c", "d", "last"}) serial.deliver(chunk);
  clock.advance(300);
  EXPECT_EQ(memo(), "first");
  clock.advance(300);
  EXPECT_EQ(memo(), "last");
  EXPECT_FALSE(form->Gate.held());
}

// Five extra read events for bytes already taken in leave the gate free at 500 ms.
TEST_F(LinkCycleTest, ReadEventsQueuedDuringAnIntakeDoNotEachWait) {
  selectLink(1);
  connectTcp();
  tcp.arrive("one");
  for (int i = 0; i < 5; ++i) tcp.fireRead();  // events for bytes the intake will take
  clock.advance(500);
  EXPECT_EQ(memo(), "one");
  EXPECT_FALSE(form->Gate.held());
}

// The click at 100 ms sends its frame at once while the gate is still held; the chunk taken in at
// 300 ms then meets a pending link check and starts the decoder.
TEST_F(LinkCycleTest, OperatorCommandDuringTheWaitRunsAtOnce) {
  openSerial();
  serial.deliver("QV:3");
  clock.advance(100);
  form->Button6->click();  // not deferred: the window keeps reacting while the intake waits
  EXPECT_EQ(form->Edit8->text(), "PPPPPP#VAR#");
  EXPECT_EQ(serial.writes, std::vector<std::string>{"PPPPPP#VAR#"});
  EXPECT_TRUE(form->Gate.held());
  clock.advance(200);  // the chunk is then taken in as the reply to that link check
  EXPECT_EQ(memo(), "QV:3");
  EXPECT_TRUE(form->Timer2.enabled());
}

}  // namespace
}  // namespace kv::test
