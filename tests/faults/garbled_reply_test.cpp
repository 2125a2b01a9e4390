// Garbled replies under every request code, on both links: the simulator damages its replies
// on demand (--fault garble, --fault truncate), and a scripted peer answers every request with
// random bytes, plain or laced with the keys the decoders look for. The window shows what came,
// reports nothing but conversion errors of garbled digit fields, and keeps working: a final link
// check against a good gateway succeeds.
//
// An exchange takes most of a second of real waiting (read gap, intake wait, decoder tick), so
// the six conversations go side by side, each with its own window, links and gateways, on the
// one event loop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "faults/real_window.h"
#include "faults/tcp_peer.h"
#include "link/request_state.h"
#include "support/pty_peer.h"
#include "support/qt_print.h"
#include "support/sim_process.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

enum class Link { Serial, Tcp };
enum class Source { SimGarble, SimTruncate, RandomPeer };

struct ConversationCase {
  const char* name;
  Link link;
  Source source;
};

constexpr ConversationCase kConversations[] = {
    {"SerialGarble", Link::Serial, Source::SimGarble},
    {"SerialTruncate", Link::Serial, Source::SimTruncate},
    {"SerialRandom", Link::Serial, Source::RandomPeer},
    {"TcpGarble", Link::Tcp, Source::SimGarble},
    {"TcpTruncate", Link::Tcp, Source::SimTruncate},
    {"TcpRandom", Link::Tcp, Source::RandomPeer},
};

// ---- Random replies ----------------------------------------------------------------------------

// Every second reply, from the first or from the second one on, is noise of a length from the
// table (around the serial text limit and the serial chunk limit among them); the others begin
// with the marker that the request's decoder looks for and strew the decoders' keys among
// random digits and bytes, often with a key as the very last thing.
class RandomReplies {
 public:
  RandomReplies(unsigned seed, bool noiseFirst) : random_(seed), keyedOn_(noiseFirst ? 1 : 0) {}

  std::string next(const std::string& request) {
    const std::size_t i = count_++;
    if (i % 2 != keyedOn_) return noise(kLengths[(i / 2) % std::size(kLengths)]);
    return keyed(request);
  }

 private:
  // The first ones matter most: a conversation asks the damaged gateway nine times.
  static constexpr std::size_t kLengths[] = {300, 1, 2048, 255, 256, 9, 254, 1021};

  std::string noise(std::size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random_() & 0xFF);
    return bytes;
  }

  static std::string markerFor(const std::string& request) {
    if (request.find("QQQ#QX#") != std::string::npos) return "QX";
    if (request.find("QQQ#") != std::string::npos) return "QQ";
    if (request.find(kLinkCheckFrame) != std::string::npos) return "QV:";
    return std::string(5, '\xFF');  // a HART or MODBUS request: preambles, then anything
  }

  std::string keyed(const std::string& request) {
    static const std::vector<std::string> keys = {
        "BA1:",  "MD:",     "ADR:",    "JTM:", "HART0:", "DFO0:", "XISH0:",
        "ZDY0:", "CAMD01:", "CAMD02:", "QV:",  "QX",     "QQ"};
    static const std::vector<std::string> others = {"#",    ",",
                                                    "<",    "-",
                                                    ".",    std::string(5, '\xFF'),
                                                    "\x06", "\x86",
                                                    "\x80", std::string(2, '\0')};
    std::string reply = markerFor(request);
    const int parts = 4 + static_cast<int>(random_() % 40);
    for (int p = 0; p < parts; ++p) {
      switch (random_() % 4) {
        case 0: reply += keys[random_() % keys.size()]; break;
        case 1: reply += others[random_() % others.size()]; break;
        case 2: reply += std::to_string(random_() % 1000); break;
        default: reply += static_cast<char>(random_() & 0xFF); break;
      }
    }
    if (random_() % 2 == 0) reply += keys[random_() % keys.size()];  // nothing after the key
    return reply;
  }

  std::mt19937 random_;
  std::size_t keyedOn_;  // the parity of the keyed replies
  std::size_t count_ = 0;
};

// ---- One conversation: a window talking to a damaged gateway ------------------------------------

struct Step {
  std::string label;
  std::function<void()> act;
  std::function<bool()> over;
  std::function<void()> check;  // once it is over: records what went wrong
};

class Conversation {
 public:
  explicit Conversation(const ConversationCase& c) : case_(c) {}

  // Starts the gateways; false (with the reason in failures()) when one did not come up.
  bool start() {
    if (!clean_.start({})) return fail("the clean simulator did not start: " + clean_.error());
    if (case_.source == Source::RandomPeer) {
      // Each request gets noise on one link and keys on the other.
      auto replies = std::make_shared<RandomReplies>(serial() ? 17 : 7919, serial());
      pty_ = std::make_unique<PtyPeer>([replies](std::string& unconsumed) {
        return replies->next(std::exchange(unconsumed, std::string()));
      });
      tcp_ = std::make_unique<TcpPeer>([replies](QTcpSocket& socket, std::string& unconsumed) {
        const std::string reply = replies->next(std::exchange(unconsumed, std::string()));
        socket.write(reply.data(), static_cast<qint64>(reply.size()));
      });
      if (!pty_->ok()) return fail("no pseudo-terminal for the random peer");
    } else {
      const QString fault = case_.source == Source::SimGarble ? "garble" : "truncate";
      if (!damaged_.start({"--fault", fault}))
        return fail("the damaging simulator did not start: " + damaged_.error());
    }
    steps_ = plan();
    return true;
  }

  // Starts the next step once the current one is over; true when all are over (or one hung,
  // which ends the conversation).
  bool advance() {
    while (next_ <= steps_.size()) {
      if (next_ > 0) {
        Step& current = steps_[next_ - 1];
        if (!current.over()) {
          if (stepTime_.elapsed() <= kWaitMs) return false;
          fail(current.label + ": did not finish");
          next_ = steps_.size() + 1;
          return true;
        }
        if (current.check) current.check();
      }
      if (next_ == steps_.size()) break;
      received_ = w_.receivedEntries().size();
      stepTime_.start();
      steps_[next_++].act();
    }
    next_ = steps_.size() + 1;
    return true;
  }

  const ConversationCase& conversationCase() const { return case_; }
  const std::vector<std::string>& failures() const { return failures_; }
  RealWindow& window() { return w_; }

 private:
  bool fail(const std::string& what) {
    failures_.push_back(std::string(case_.name) + ": " + what);
    return false;
  }

  bool serial() const { return case_.link == Link::Serial; }

  // Switches the window to the gateway at this pseudo-terminal or TCP port.
  Step switchTo(const std::string& label, std::function<std::string()> device,
                std::function<int()> port) {
    if (serial()) {
      return {label,
              [this, device] {
                w_.closeSerial();
                if (auto opened = w_.openSerial(device()); !opened) fail(opened.message());
              },
              [] { return true; },
              {}};
    }
    return {label,
            [this, port] {
              w_.form->Button11->click();
              w_.startConnecting(static_cast<quint16>(port()));
            },
            [this] { return w_.form->Label146->text() == "connected"; },
            {}};
  }

  // A request sent with its button; over when the window has settled. A reply must have come
  // and be stored as it came.
  Step request(const std::string& label, QAbstractButton* button,
               std::function<void()> prepare = {}) {
    return {label,
            [button, prepare] {
              if (prepare) prepare();
              button->click();
            },
            [this] { return w_.settled(); },
            [this, label] {
              const auto entries = w_.receivedEntries();
              if (entries.size() == received_) {
                fail(label + ": no reply was taken in");
                return;
              }
              const std::string& last = entries.back()->bytes;
              const RequestState& state = w_.form->Request;
              const std::size_t textLimit = serial() ? kSerialTextLimit : kTcpIntakeLimit;
              if (state.RxBytes != last || state.RxText != last.substr(0, textLimit))
                fail(label + ": the stored reply differs from what arrived");
              if (w_.form->Memo10->toPlainText().isEmpty())
                fail(label + ": the reply is not shown");
            }};
  }

  std::vector<Step> plan() {
    TForm1& f = *w_.form;
    const auto cleanDevice = [this] { return clean_.device(); };
    const auto cleanPort = [this] { return clean_.port(); };
    const auto damagedDevice = [this] { return pty_ ? pty_->path() : damaged_.device(); };
    const auto damagedPort = [this] { return tcp_ ? int(tcp_->port()) : damaged_.port(); };
    return {
        // The technician checks the link first, which gives every later request 3 s for its
        // reply. The instrument's identity comes from a clean command 0, so that the damaging
        // simulator answers command 3 at the instrument's long address.
        switchTo("to the clean gateway", cleanDevice, cleanPort),
        request("clean link check", f.Button6),
        request("clean HART command 0", f.Button7),
        switchTo("to the damaged gateway", damagedDevice, damagedPort),
        request("201 link check", f.Button6),
        request("202 system query", f.Button23),
        request("301 channel query", f.Button31),
        request("200 transparent mode", f.Button24, [&f] { f.ComboBox7->SetItemIndex(0); }),
        request("103 HART command 3", f.Button16),
        request("100 HART command 0", f.Button7),
        request("104 typed HART frame", f.Button20, [&f] { f.Edit10->setText("02 80 00 00"); }),
        request("200 MODBUS mode", f.Button24, [&f] { f.ComboBox7->SetItemIndex(1); }),
        // A decoded slave address may have changed Edit18: the operator types the test's fields.
        request("302 MODBUS read", f.Button4,
                [&f] {
                  f.Edit18->setText("1");
                  f.Edit19->setText("0");
                  f.Edit20->setText("10");
                }),
        switchTo("back to the clean gateway", cleanDevice, cleanPort),
        {"final link check",
         [&f] {
           f.Button23->setEnabled(false);  // enabled again only by a good link-check reply
           f.Button6->click();
         },
         [this] { return w_.settled(); },
         [this, &f] {
           if (!f.Button23->isEnabled() || f.Request.RxText.find("QV:") == std::string::npos)
             fail("the final link check failed: " + f.Request.RxText);
         }},
    };
  }

  ConversationCase case_;
  RealWindow w_;
  SimProcess clean_;
  SimProcess damaged_;
  std::unique_ptr<PtyPeer> pty_;
  std::unique_ptr<TcpPeer> tcp_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::size_t received_ = 0;
  QElapsedTimer stepTime_;
  std::vector<std::string> failures_;
};

TEST(GarbledReplies, EveryRequestCodeOnBothLinksOnlyConversionErrorsAndTheWindowKeepsWorking) {
  std::vector<std::unique_ptr<Conversation>> conversations;
  for (const ConversationCase& c : kConversations) {
    conversations.push_back(std::make_unique<Conversation>(c));
    ASSERT_TRUE(conversations.back()->start()) << conversations.back()->failures().back();
  }
  const auto allOver = [&] {
    bool over = true;
    for (auto& conversation : conversations) over = conversation->advance() && over;
    return over;
  };
  // Every step is bounded by its own deadline; this bounds the whole.
  ASSERT_TRUE(WaitUntil(allOver, 120000));

  qsizetype conversionErrors = 0;
  for (auto& conversation : conversations) {
    SCOPED_TRACE(conversation->conversationCase().name);
    EXPECT_EQ(conversation->failures(), std::vector<std::string>());
    const RecordingMessageSink& boxes = conversation->window().messages;
    EXPECT_EQ(UnexpectedBoxes(boxes, {}, {ConversionErrorPattern()}), QStringList());
    if (conversation->conversationCase().source == Source::RandomPeer)
      conversionErrors += boxes.errors().filter(ConversionErrorPattern()).size();
  }
  EXPECT_GT(conversionErrors, 0) << "the keyed replies reach the conversion of digit fields";
}

}  // namespace
}  // namespace kv::test
