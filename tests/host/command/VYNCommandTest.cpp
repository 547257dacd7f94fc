// The command framework: notification routing along father chains, callback registration
// and removal, commands destroyed while notifications travel, delayed destruction, event
// subscribers and callback managers, and the command selector with context help.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VYNCallbackManager.h"
#include "VYNCommand.h"
#include "VYNCommandSelector.h"
#include "VYNHandle.h"
#include "VYNNotification.h"
#include "VYNTestSupport.h"

namespace {

// Every registered name starts with "VYNCMT" so that it collides with no class of another
// test file (the class registry is keyed by name).
class VYNCMTPing : public VYNNotification {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNCMTPing, VYNNotification, "VYNNotification", "CMTFramework")

// A kind of ping.
class VYNCMTLoudPing : public VYNCMTPing {
  VYN_DECLARE_CLASS
};
// The parent named here is VYNCMTPing rather than VYNNotification. The routing cases depend on it:
// a callback registered for "VYNCMTPing" has to receive a loud ping, while one registered for
// "VYNCMTLoudPing" must not receive a plain one.
VYN_IMPLEMENT_CLASS_IN(VYNCMTLoudPing, VYNCMTPing, "VYNCMTPing", "CMTFramework")

class VYNCMTOther : public VYNNotification {
  VYN_DECLARE_CLASS
};
// Related to the pings only through VYNNotification, so a callback for either class leaves the
// other's notifications alone, while a callback for "VYNNotification" takes both.
VYN_IMPLEMENT_CLASS_IN(VYNCMTOther, VYNNotification, "VYNNotification", "CMTFramework")

using Log = std::vector<std::string>;

// A callback that appends `entry` to `log`.
VYNCommandCallback Record(Log& log, std::string entry) {
  // The log is captured by reference and must outlive the registration. The entry is captured by
  // copy, because the parameter is gone once Record returns and the callback runs later.
  return [&log, entry](VYNCommand*, VYNNotification*, void*) { log.push_back(entry); };
}

// Hands back a new notification whose single reference belongs to the caller, who must Release it.
// A name that is neither of the two tested here falls through to a plain ping, so a misspelt kind
// in a test sends VYNCMTPing instead of failing.
VYNNotification* MakeNotification(const std::string& kind) {
  if (kind == "VYNCMTLoudPing") return new VYNCMTLoudPing;
  if (kind == "VYNCMTOther") return new VYNCMTOther;
  return new VYNCMTPing;
}

// A father chain leaf -> middle -> root, and two commands outside it that send.
class HostCommandTest : public vyntest::LiveObjectTest {
 protected:
  void SetUp() override {
    // The base set-up runs before the first command is made and the base tear-down after the last
    // one is deleted, so the five commands live entirely inside the base fixture's span. Anything
    // added to this fixture should keep that nesting.
    vyntest::LiveObjectTest::SetUp();
    root = new VYNCommand(nullptr, "root");
    middle = new VYNCommand(root, "middle");
    leaf = new VYNCommand(middle, "leaf");
    sender = new VYNCommand(nullptr, "sender");
    stranger = new VYNCommand(nullptr, "stranger");
  }
  void TearDown() override {
    // These deletes are unconditional, so a test must not delete any of the five itself; tests
    // about destruction create their own commands. Children go before their fathers here, though
    // DestroyingAFatherDetachesItsChildren shows that the other order works too.
    delete leaf;
    delete middle;
    delete root;
    delete sender;
    delete stranger;
    vyntest::LiveObjectTest::TearDown();
  }

  VYNCommand* root = nullptr;
  VYNCommand* middle = nullptr;
  VYNCommand* leaf = nullptr;
  VYNCommand* sender = nullptr;
  VYNCommand* stranger = nullptr;
  Log log;

  void Send(const std::string& kind) {
    VYNNotification* notification = MakeNotification(kind);
    // Delivery is finished when SendNotification returns, so the test's own reference can be
    // dropped straight after and the log can be checked as soon as Send returns.
    sender->SendNotification(leaf, notification);
    notification->Release();
  }
};

// ---------------------------------------------------------------------------------------
// Routing

struct RoutingCase {
  const char* title;
  // Registers callbacks; `chain` is {leaf, middle, root}, `sender` and `stranger` as in the fixture.
  std::function<void(std::vector<VYNCommand*> chain, VYNCommand* sender, VYNCommand* stranger, Log& log)> setup;
  // Class name passed to MakeNotification. The entries in `expected` are compared in order, and an
  // empty list means that no callback may have run.
  std::string sent;
  Log expected;
};

// Each case registers callbacks on a fresh chain, sends one notification from the fixture's sender
// to the leaf and compares the whole log. An extra callback therefore fails a case just as a
// missing one does.
TEST_F(HostCommandTest, NotificationsClimbTheFatherChainAndStopAtTheFirstCommandWithAMatch) {
  const std::vector<RoutingCase> cases = {
      {"only the root analyses it",
       [](auto chain, VYNCommand* from, VYNCommand*, Log& into) {
         // Index 2 is the root and index 0 the leaf. Leaf and middle have no callbacks at all
         // here, so the walk passes both before it finds this one.
         chain[2]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "root"), nullptr);
       },
       "VYNCMTPing",
       {"root"}},
      {"the nearest command with a match hides the ones above",
       [](auto chain, VYNCommand* from, VYNCommand*, Log& into) {
         chain[2]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "root"), nullptr);
         // Registered after the root's callback and still the only one to run: distance from the
         // destination decides which command handles the notification, not the order of
         // registration.
         chain[1]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "middle"), nullptr);
       },
       "VYNCMTPing",
       {"middle"}},
      {"a callback for another class does not stop the walk",
       [](auto chain, VYNCommand* from, VYNCommand*, Log& into) {
         // The leaf does have a callback, but for an unrelated class. Having callbacks is not
         // enough to stop the walk; one of them must match both source and class.
         chain[0]->AddAnalyseNotificationCB(from, "VYNCMTOther", Record(into, "leaf other"), nullptr);
         chain[1]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "middle"), nullptr);
       },
       "VYNCMTPing",
       {"middle"}},
      {"a callback for another source does not stop the walk",
       [](auto chain, VYNCommand* from, VYNCommand* other, Log& into) {
         // The class fits but the source is the stranger, while the notification comes from the
         // sender. The leaf and the empty middle are passed, and the root answers.
         chain[0]->AddAnalyseNotificationCB(other, "VYNCMTPing", Record(into, "leaf stranger"), nullptr);
         chain[2]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "root"), nullptr);
       },
       "VYNCMTPing",
       {"root"}},
      {"a null source matches any sender",
       [](auto chain, VYNCommand*, VYNCommand*, Log& into) {
         chain[1]->AddAnalyseNotificationCB(nullptr, "VYNCMTPing", Record(into, "middle any"), nullptr);
       },
       "VYNCMTPing",
       {"middle any"}},
      {"every match at the command runs, in registration order, and only there",
       [](auto chain, VYNCommand* from, VYNCommand*, Log& into) {
         chain[0]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "leaf 1"), nullptr);
         // This entry sits between two matching ones and does not match. It is skipped without
         // ending the run, so the log is "leaf 1", "leaf 2"; the walk then stops, and the matching
         // callback on middle stays silent.
         chain[0]->AddAnalyseNotificationCB(nullptr, "VYNCMTOther", Record(into, "leaf other"), nullptr);
         chain[0]->AddAnalyseNotificationCB(nullptr, "VYNCMTPing", Record(into, "leaf 2"), nullptr);
         chain[1]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "middle"), nullptr);
       },
       "VYNCMTPing",
       {"leaf 1", "leaf 2"}},
      {"a callback for a class matches its kinds",
       [](auto chain, VYNCommand* from, VYNCommand*, Log& into) {
         chain[0]->AddAnalyseNotificationCB(from, "VYNCMTPing", Record(into, "leaf ping"), nullptr);
       },
       "VYNCMTLoudPing",
       {"leaf ping"}},
      {"a callback for a kind does not match its parent class",
       [](auto chain, VYNCommand* from, VYNCommand*, Log& into) {
         // A plain ping is sent, so the leaf's request for loud pings fails and the walk goes on.
         // The root asks for VYNNotification, the parent class of the ping, and matches.
         chain[0]->AddAnalyseNotificationCB(from, "VYNCMTLoudPing", Record(into, "leaf loud"), nullptr);
         chain[2]->AddAnalyseNotificationCB(from, "VYNNotification", Record(into, "root any kind"), nullptr);
       },
       "VYNCMTPing",
       {"root any kind"}},
      {"a callback registered with an object matches every notification of its class",
       [](auto chain, VYNCommand* from, VYNCommand*, Log& into) {
         // The model is a plain ping, released right after registration, while the notification
         // sent later is a different object of a derived class. The match thus goes by the model's
         // class and not by its identity, and the registration keeps working once the test has
         // given up its reference.
         VYNNotification* model = new VYNCMTPing;
         chain[1]->AddAnalyseNotificationCB(from, model, Record(into, "middle by object"), nullptr);
         model->Release();
       },
       "VYNCMTLoudPing",
       {"middle by object"}},
      {"no match anywhere drops the notification",
       [](auto chain, VYNCommand*, VYNCommand* other, Log& into) {
         // Each registration misses on one count: the leaf's has the right class but the wrong
         // source, the root's accepts any source but has the wrong class. The walk runs off the
         // top of the chain and nothing is logged.
         chain[0]->AddAnalyseNotificationCB(other, "VYNCMTPing", Record(into, "leaf stranger"), nullptr);
         chain[2]->AddAnalyseNotificationCB(nullptr, "VYNCMTOther", Record(into, "root other"), nullptr);
       },
       "VYNCMTPing",
       {}},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.title);
    // A new chain for each case keeps the callbacks of earlier cases from matching or hiding
    // anything. The sender and the stranger are shared, which works because the registrations live
    // on the chain's commands and go when those are deleted.
    VYNCommand* chainRoot = new VYNCommand(nullptr, "root");
    VYNCommand* chainMiddle = new VYNCommand(chainRoot, "middle");
    VYNCommand* chainLeaf = new VYNCommand(chainMiddle, "leaf");
    Log caseLog;
    // The callbacks hold a reference to caseLog, so the chain has to be deleted before the
    // iteration ends and the log goes out of scope.
    c.setup({chainLeaf, chainMiddle, chainRoot}, sender, stranger, caseLog);
    VYNNotification* notification = MakeNotification(c.sent);
    sender->SendNotification(chainLeaf, notification);
    notification->Release();
    EXPECT_EQ(caseLog, c.expected);
    delete chainLeaf;
    delete chainMiddle;
    delete chainRoot;
  }
}

TEST_F(HostCommandTest, CallbacksReceiveTheSenderTheNotificationAndTheirData) {
  int marker = 0;
  VYNCommand* seenSender = nullptr;
  VYNNotification* seenNotification = nullptr;
  void* seenData = nullptr;
  // Registered on the root while the notification is addressed to the leaf. The first argument
  // must therefore be the original sender, and not the destination or the command that holds the
  // callback.
  root->AddAnalyseNotificationCB(
      sender, "VYNCMTPing",
      [&](VYNCommand* from, VYNNotification* notification, void* data) {
        seenSender = from;
        seenNotification = notification;
        seenData = data;
      },
      &marker);
  VYNNotification* notification = new VYNCMTPing;
  sender->SendNotification(leaf, notification);
  EXPECT_EQ(seenSender, sender);
  EXPECT_EQ(seenNotification, notification);
  EXPECT_EQ(seenData, &marker);
  EXPECT_EQ(notification->GetRefCount(), 1u) << "sending neither takes nor drops the caller's reference";
  notification->Release();
}

TEST_F(HostCommandTest, NothingIsDeliveredWithoutADestinationOrANotification) {
  // The cast picks the overload that takes a class name; a bare nullptr would fit the overload
  // taking a notification object as well. With source and class both null this callback accepts
  // everything, so the two sends below can only stay silent because of their own missing argument.
  root->AddAnalyseNotificationCB(nullptr, static_cast<const char*>(nullptr), Record(log, "root"), nullptr);
  VYNNotification* notification = new VYNCMTPing;
  sender->SendNotification(nullptr, notification);
  sender->SendNotification(leaf, nullptr);
  EXPECT_TRUE(log.empty());
  // The control: the same callback does run once both the destination and the notification are
  // given.
  sender->SendNotification(leaf, notification);
  EXPECT_EQ(log, Log{"root"}) << "a null class name matches any notification";
  notification->Release();
}

TEST_F(HostCommandTest, CallbacksAreRemovedByIdentifierOrBySourceAndClass) {
  // Only this identifier is kept. Zero is what a refused registration returns in the event tests,
  // so a valid identifier has to differ from it.
  const VYNCallbackId first = leaf->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "first"), nullptr);
  leaf->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "second"), nullptr);
  leaf->AddAnalyseNotificationCB(sender, "VYNCMTOther", Record(log, "other"), nullptr);
  middle->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "middle"), nullptr);
  EXPECT_NE(first, 0);

  middle->RemoveAnalyseNotificationCB(first);  // not middle's: nothing happens
  // "first" and "second" share source and class, so only the identifier tells them apart. Removing
  // one must leave the other in place, and "second" still hides the callback on middle.
  leaf->RemoveAnalyseNotificationCB(first);
  Send("VYNCMTPing");
  EXPECT_EQ(log, Log{"second"});

  log.clear();
  leaf->RemoveAnalyseNotificationCB(stranger, "VYNCMTPing");  // another source: nothing happens
  // Removal by source and class takes the remaining ping callback off the leaf but keeps "other",
  // whose class differs. The ping then climbs to middle while VYNCMTOther still stops at the leaf,
  // which gives "middle", "other".
  leaf->RemoveAnalyseNotificationCB(sender, "VYNCMTPing");
  Send("VYNCMTPing");
  Send("VYNCMTOther");
  EXPECT_EQ(log, (Log{"middle", "other"})) << "once the leaf has no ping callback the walk goes on to middle";
}

// A command whose handler is bound in the base class and overridden below it.
class VYNCMTHandlerBase : public VYNCommand {
 public:
  VYNCMTHandlerBase(VYNCommand* source, Log& iLog) : VYNCommand(nullptr, "handler"), log(iLog) {
    // A pointer to a virtual member function is resolved against the object when it is called, so
    // registering in the base constructor still reaches an override in a derived class later.
    // Since `log` is a reference member, `&this->log` is the address of the test's own log.
    AddAnalyseNotificationCB(source, "VYNCMTPing", &VYNCMTHandlerBase::OnPing, &this->log);
    // The reference from new is kept in the member and given back in the destructor, so the model
    // lives as long as the handler that registered with it.
    byObject = new VYNCMTOther;
    AddAnalyseNotificationCB(source, byObject, &VYNCMTHandlerBase::OnOther, nullptr);
  }
  ~VYNCMTHandlerBase() override { byObject->Release(); }
  virtual void OnPing(VYNCommand*, VYNNotification*, void*) { log.push_back("base ping"); }
  void OnOther(VYNCommand*, VYNNotification*, void*) { log.push_back("base other"); }
  Log& log;
  VYNNotification* byObject;
};

class VYNCMTHandlerDerived : public VYNCMTHandlerBase {
 public:
  using VYNCMTHandlerBase::VYNCMTHandlerBase;
  void OnPing(VYNCommand*, VYNNotification*, void* data) override {
    // Compares addresses only, to show that the data pointer given in the base constructor arrives
    // unchanged in the override.
    log.push_back(data == &log ? "derived ping with data" : "derived ping without data");
  }
};

// The two handlers cover both registration forms and both kinds of member: OnPing is registered by
// class name and overridden, so the derived text appears; OnOther is registered by object and is
// not virtual, so the base text appears.
TEST_F(HostCommandTest, MemberFunctionCallbacksDispatchVirtually) {
  VYNCommand* handler = new VYNCMTHandlerDerived(sender, log);
  VYNNotification* ping = new VYNCMTPing;
  VYNNotification* other = new VYNCMTOther;
  sender->SendNotification(handler, ping);
  sender->SendNotification(handler, other);
  EXPECT_EQ(log, (Log{"derived ping with data", "base other"}));
  ping->Release();
  other->Release();
  delete handler;
}

// ---------------------------------------------------------------------------------------
// Commands and callbacks that go away while notifications travel

TEST_F(HostCommandTest, ACallbackRemovedByAnEarlierOneDoesNotRun) {
  // Captured by reference because the identifier is known only after the first callback has been
  // registered. It is filled in before the notification is sent, so the callback reads the real
  // value.
  VYNCallbackId second = 0;
  leaf->AddAnalyseNotificationCB(
      sender, "VYNCMTPing",
      [&](VYNCommand*, VYNNotification*, void*) {
        log.push_back("first");
        // The receiver's callbacks change while they are being run. The removed one is skipped
        // although its turn had not come yet, the added one waits for a later notification, and
        // "third" still runs, so neither change cuts the delivery short.
        leaf->RemoveAnalyseNotificationCB(second);
        leaf->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "added meanwhile"), nullptr);
      },
      nullptr);
  second = leaf->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "second"), nullptr);
  leaf->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "third"), nullptr);
  Send("VYNCMTPing");
  EXPECT_EQ(log, (Log{"first", "third"}));
}

TEST_F(HostCommandTest, ACallbackThatDeletesItsReceiverEndsTheDelivery) {
  VYNCommand* victim = new VYNCommand(nullptr, "victim");
  victim->AddAnalyseNotificationCB(
      sender, "VYNCMTPing",
      [&](VYNCommand*, VYNNotification*, void*) {
        log.push_back("first");
        // The receiver goes in the middle of its own delivery. "second" was registered on it too
        // and must not run, and the notification itself stays valid because the test still holds a
        // reference.
        delete victim;
      },
      nullptr);
  victim->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "second"), nullptr);
  VYNNotification* notification = new VYNCMTPing;
  sender->SendNotification(victim, notification);
  notification->Release();
  EXPECT_EQ(log, Log{"first"});
  // The pointer is dangling here and serves only as a question to IsAlive. The test must not use
  // it in any other way after the delivery.
  EXPECT_FALSE(VYNCommand::IsAlive(victim));
}

TEST_F(HostCommandTest, ACallbackThatDeletesTheSenderLeavesTheOthersRunning) {
  VYNCommand* shortLived = new VYNCommand(nullptr, "short-lived");
  root->AddAnalyseNotificationCB(
      shortLived, "VYNCMTPing",
      [&](VYNCommand* from, VYNNotification*, void*) {
        log.push_back("first");
        // `from` is the command whose SendNotification call is still running. Its end removes both
        // registrations made on it as a source, the running one and the second, while the receiver
        // lives on and the callback for any source still gets its turn.
        delete from;
      },
      nullptr);
  root->AddAnalyseNotificationCB(shortLived, "VYNCMTPing", Record(log, "second on the dead source"), nullptr);
  root->AddAnalyseNotificationCB(nullptr, "VYNCMTPing", Record(log, "any source"), nullptr);
  VYNNotification* notification = new VYNCMTPing;
  shortLived->SendNotification(leaf, notification);
  notification->Release();
  EXPECT_EQ(log, (Log{"first", "any source"})) << "callbacks on the destroyed source went with it";
}

TEST_F(HostCommandTest, ADestroyedSourceNeverMatchesACommandMadeAtItsAddress) {
  VYNCommand* source = new VYNCommand(nullptr, "source");
  root->AddAnalyseNotificationCB(source, "VYNCMTPing", Record(log, "for the old source"), nullptr);
  // The address is saved as an integer before the delete, because the value of a pointer to a
  // deleted object should not be used afterwards. It only selects the failure message below; the
  // expectation is the same in both cases.
  const auto oldAddress = reinterpret_cast<std::uintptr_t>(source);
  delete source;
  // The allocator usually hands the same block out again; the check holds either way.
  VYNCommand* successor = new VYNCommand(nullptr, "successor");
  const bool sameAddress = reinterpret_cast<std::uintptr_t>(successor) == oldAddress;
  VYNNotification* notification = new VYNCMTPing;
  // If registrations were matched by address alone and survived their source, a successor placed
  // in the same block would set off the old callback. The log must stay empty wherever the
  // successor lands.
  successor->SendNotification(leaf, notification);
  notification->Release();
  EXPECT_TRUE(log.empty()) << (sameAddress ? "successor at the same address" : "successor elsewhere");
  delete successor;
}

TEST_F(HostCommandTest, DestroyingAFatherDetachesItsChildren) {
  VYNCommand* father = new VYNCommand(nullptr, "father");
  VYNCommand* child = new VYNCommand(father, "child");
  EXPECT_EQ(child->GetFather(), father);
  // A father does not own its children: the child survives with a null father. It can then be
  // given a new one, and notifications addressed to it climb to root as if root had been its
  // father from the start.
  delete father;
  EXPECT_EQ(child->GetFather(), nullptr);
  child->SetFather(root);
  root->AddAnalyseNotificationCB(sender, "VYNCMTPing", Record(log, "root"), nullptr);
  VYNNotification* notification = new VYNCMTPing;
  sender->SendNotification(child, notification);
  notification->Release();
  EXPECT_EQ(log, Log{"root"});
  EXPECT_EQ(child->GetName(), "child");
  delete child;
}

// ---------------------------------------------------------------------------------------
// Delayed destruction

// Writes its name to a log when destroyed.
class VYNCMTNoisy : public VYNCommand {
 public:
  VYNCMTNoisy(VYNCommand* father, const char* name, Log& iLog) : VYNCommand(father, name), log(iLog) {}
  // In the derived destructor the VYNCommand part still exists, so GetName can be used. The log
  // must outlive the command, including one whose destruction is delayed.
  ~VYNCMTNoisy() override { log.push_back(std::string("deleted ") + GetName().CastToCharPtr()); }
  Log& log;
};

TEST_F(HostCommandTest, DelayedDestructionInsideACallbackHappensAfterItReturns) {
  VYNCommand* doomed = new VYNCMTNoisy(nullptr, "doomed", log);
  root->AddAnalyseNotificationCB(
      sender, "VYNCMTPing",
      [&](VYNCommand*, VYNNotification*, void*) {
        // The request comes from inside a delivery, so the command is only queued and can still be
        // used for the rest of the callback. The log shows "deleted doomed" once, after the
        // callback's own entry, despite the two requests.
        doomed->RequestDelayedDestruction();
        doomed->RequestDelayedDestruction();  // a second request is harmless
        log.push_back(std::string("still there: ") + doomed->GetName().CastToCharPtr());
        EXPECT_TRUE(VYNCommand::IsAlive(doomed));
      },
      nullptr);
  Send("VYNCMTPing");
  EXPECT_EQ(log, (Log{"still there: doomed", "deleted doomed"}));
  EXPECT_FALSE(VYNCommand::IsAlive(doomed));
}

TEST_F(HostCommandTest, DelayedDestructionOutsideAnyCallbackIsImmediate) {
  VYNCommand* doomed = new VYNCMTNoisy(nullptr, "doomed", log);
  // States the precondition: no callback scope is open. No later end of a scope would flush a
  // queue, so the request below has to destroy the command at once.
  EXPECT_EQ(VYNCallbackScope::Depth(), 0);
  doomed->RequestDelayedDestruction();
  EXPECT_EQ(log, Log{"deleted doomed"});
}

TEST_F(HostCommandTest, TheQueueIsFlushedInRequestOrderWhenTheOutermostScopeEnds) {
  VYNCommand* first = new VYNCMTNoisy(nullptr, "first", log);
  VYNCommand* second = new VYNCMTNoisy(nullptr, "second", log);
  VYNCommand* deletedMeanwhile = new VYNCMTNoisy(nullptr, "meanwhile", log);
  root->AddAnalyseNotificationCB(
      sender, "VYNCMTOther",
      [&](VYNCommand*, VYNNotification*, void*) {
        // Runs inside the inner delivery, two scopes deep. When that delivery ends the outer one
        // is still open, so `second` has to wait in the queue behind `first`.
        second->RequestDelayedDestruction();
        log.push_back("inner callback returns");
      },
      nullptr);
  root->AddAnalyseNotificationCB(
      sender, "VYNCMTPing",
      [&](VYNCommand*, VYNNotification*, void*) {
        first->RequestDelayedDestruction();
        deletedMeanwhile->RequestDelayedDestruction();
        Send("VYNCMTOther");  // a nested delivery ends without flushing
        // This command is already queued and is now deleted outright. It has to leave the queue,
        // or the flush would reach it a second time; the log shows "deleted meanwhile" once,
        // before the outer callback returns.
        delete deletedMeanwhile;
        log.push_back("outer callback returns");
      },
      nullptr);
  Send("VYNCMTPing");
  // The requests came in the order first, meanwhile, second. Meanwhile went early by plain delete,
  // so the flush at the end of the outermost delivery is left with first and then second.
  EXPECT_EQ(log, (Log{"inner callback returns", "deleted meanwhile", "outer callback returns", "deleted first",
                      "deleted second"}));
}

// ---------------------------------------------------------------------------------------
// Event subscribers and callback managers

class VYNCMTSubscriber : public VYNEventSubscriber {
 public:
  // The log may be null for objects that only publish or that register lambdas. OnEvent writes
  // through it without a check, so a subscriber that registers OnEvent must be given a log.
  explicit VYNCMTSubscriber(Log* iLog = nullptr) : log(iLog) {}
  virtual void OnEvent(const char* event, void*, VYNNotification*, void*, VYNCallbackId) {
    log->push_back(std::string("base ") + event);
  }
  Log* log;
};

class VYNCMTSubscriberDerived : public VYNCMTSubscriber {
 public:
  using VYNCMTSubscriber::VYNCMTSubscriber;
  void OnEvent(const char* event, void*, VYNNotification*, void*, VYNCallbackId) override {
    log->push_back(std::string("derived ") + event);
  }
};

using HostEventTest = vyntest::LiveObjectTest;

VYNEventSubscriber::VYNEventCallback RecordEvent(Log& log, std::string entry) {
  // Same capture rule as Record: the log by reference, the entry by copy. Every argument of the
  // event callback is ignored, so the helper shows only that a callback ran and when.
  return [&log, entry](const char*, void*, VYNNotification*, void*, VYNCallbackId) { log.push_back(entry); };
}

TEST_F(HostEventTest, DispatchRunsTheCallbacksOfThatEventInRegistrationOrder) {
  Log log;
  auto* publisher = new VYNCMTSubscriber;
  auto* subscriber = new VYNCMTSubscriber;
  int clientData = 0;
  struct Seen {
    std::string event;
    void* publisher = nullptr;
    VYNNotification* notification = nullptr;
    void* clientData = nullptr;
    VYNCallbackId id = 0;
  } seen;
  const VYNCallbackId first = subscriber->AddCallback(
      publisher, "Changed",
      [&](const char* event, void* from, VYNNotification* notification, void* data, VYNCallbackId id) {
        // Copies all arguments out for the checks after the dispatch. The event name becomes a
        // std::string, so the test does not depend on how long the dispatcher's text pointer stays
        // valid.
        seen = {event, from, notification, data, id};
        log.push_back("first");
      },
      &clientData);
  subscriber->AddCallback(publisher, "Renamed", RecordEvent(log, "renamed"));
  subscriber->AddCallback(publisher, "Changed", RecordEvent(log, "second"));
  // The count covers all events of the publisher: two callbacks for "Changed" and one for
  // "Renamed".
  EXPECT_EQ(publisher->GetCallbackManager()->CallbackCount(), 3);

  VYNNotification* notification = new VYNCMTPing;
  const std::string event = "Changed";  // another pointer to the same text
  publisher->GetCallbackManager()->DispatchCallbacks(event.c_str(), notification, nullptr);
  EXPECT_EQ(log, (Log{"first", "second"}));
  EXPECT_EQ(seen.event, "Changed");
  EXPECT_EQ(seen.publisher, static_cast<void*>(publisher)) << "null data stands for the manager's owner";
  EXPECT_EQ(seen.notification, notification);
  EXPECT_EQ(seen.clientData, &clientData);
  EXPECT_EQ(seen.id, first);

  int explicitFrom = 0;
  // With an explicit pointer the callback receives that pointer in place of the publisher. Both
  // "Changed" callbacks run again, but only what the first one saw is checked here.
  publisher->GetCallbackManager()->DispatchCallbacks("Changed", notification, &explicitFrom);
  EXPECT_EQ(seen.publisher, &explicitFrom);
  notification->Release();
  subscriber->Release();
  publisher->Release();
}

TEST_F(HostEventTest, MemberFunctionCallbacksDispatchVirtually) {
  Log log;
  auto* publisher = new VYNCMTSubscriber;
  auto* subscriber = new VYNCMTSubscriberDerived(&log);
  // Names the base class's virtual member on a derived object and is expected to reach the
  // override. Only the subscriber needs a log, since OnEvent runs on it and not on the publisher.
  subscriber->AddCallback(publisher, "Changed", &VYNCMTSubscriber::OnEvent);
  publisher->GetCallbackManager()->DispatchCallbacks("Changed", nullptr, nullptr);
  EXPECT_EQ(log, Log{"derived Changed"});
  subscriber->Release();
  publisher->Release();
}

TEST_F(HostEventTest, RemovalBySubscriberPublisherAndEvent) {
  Log log;
  auto* publisher = new VYNCMTSubscriber;
  auto* otherPublisher = new VYNCMTSubscriber;
  auto* subscriber = new VYNCMTSubscriber;
  auto* bystander = new VYNCMTSubscriber;
  subscriber->AddCallback(publisher, "A", RecordEvent(log, "subscriber A"));
  subscriber->AddCallback(publisher, "B", RecordEvent(log, "subscriber B"));
  subscriber->AddCallback(otherPublisher, "A", RecordEvent(log, "subscriber A elsewhere"));
  bystander->AddCallback(publisher, "A", RecordEvent(log, "bystander A"));
  VYNCallbackManager* manager = publisher->GetCallbackManager();

  // Takes away one of four registrations, the one matching subscriber, publisher and event
  // together. The same event from a bystander, another event, and the same event on another
  // publisher each keep their callback, as the three dispatches show in order.
  subscriber->RemoveCallbacksOn(publisher, "A");
  manager->DispatchCallbacks("A", nullptr, nullptr);
  manager->DispatchCallbacks("B", nullptr, nullptr);
  otherPublisher->GetCallbackManager()->DispatchCallbacks("A", nullptr, nullptr);
  EXPECT_EQ(log, (Log{"bystander A", "subscriber B", "subscriber A elsewhere"}));

  // A null event means every event of this subscriber on this publisher. Its "B" callback goes and
  // the bystander's "A" remains, hence the count of 1; the manager then removes that one by
  // subscriber.
  subscriber->RemoveCallbacksOn(publisher, nullptr);
  EXPECT_EQ(manager->CallbackCount(), 1);
  manager->RemoveSubscriberCallbacks(bystander);
  EXPECT_EQ(manager->CallbackCount(), 0);
  EXPECT_EQ(otherPublisher->GetCallbackManager()->CallbackCount(), 1);

  // A missing publisher or event is refused with identifier 0 and registers nothing, so the count
  // stays at 0.
  EXPECT_EQ(subscriber->AddCallback(nullptr, "A", RecordEvent(log, "x")), 0);
  EXPECT_EQ(subscriber->AddCallback(publisher, nullptr, RecordEvent(log, "x")), 0);
  EXPECT_EQ(manager->CallbackCount(), 0);
  for (auto* object : {publisher, otherPublisher, subscriber, bystander}) object->Release();
}

TEST_F(HostEventTest, ACallbackRemovedDuringDispatchDoesNotRun) {
  Log log;
  auto* publisher = new VYNCMTSubscriber;
  auto* early = new VYNCMTSubscriber;
  auto* late = new VYNCMTSubscriber;
  early->AddCallback(publisher, "Changed", [&](const char*, void*, VYNNotification*, void*, VYNCallbackId ownId) {
    log.push_back("early");
    // The callback removes itself by the identifier it was passed, removes a later one and adds a
    // new one, all during the dispatch. The first dispatch logs only "early"; the second finds
    // only the added callback, since "early" and "late" are both gone.
    publisher->GetCallbackManager()->RemoveCallback(ownId);
    late->RemoveCallbacksOn(publisher, "Changed");
    early->AddCallback(publisher, "Changed", RecordEvent(log, "added meanwhile"));
  });
  late->AddCallback(publisher, "Changed", RecordEvent(log, "late"));
  publisher->GetCallbackManager()->DispatchCallbacks("Changed", nullptr, nullptr);
  EXPECT_EQ(log, Log{"early"});
  publisher->GetCallbackManager()->DispatchCallbacks("Changed", nullptr, nullptr);
  EXPECT_EQ(log, (Log{"early", "added meanwhile"}));
  for (auto* object : {publisher, early, late}) object->Release();
}

TEST_F(HostEventTest, DestroyedSubscribersAndPublishersLeaveNothingBehind) {
  Log log;
  auto* publisher = new VYNCMTSubscriber;
  auto* subscriber = new VYNCMTSubscriber;
  auto* survivor = new VYNCMTSubscriber;
  subscriber->AddCallback(publisher, "Changed", RecordEvent(log, "subscriber"));
  subscriber->AddCallback(publisher, "Other", RecordEvent(log, "subscriber other"));
  survivor->AddCallback(publisher, "Changed", RecordEvent(log, "survivor"));
  // Drops the only reference, so the subscriber is destroyed and both of its callbacks go with it.
  // Of the three registered, the survivor's is left.
  subscriber->Release();
  EXPECT_EQ(publisher->GetCallbackManager()->CallbackCount(), 1);
  publisher->GetCallbackManager()->DispatchCallbacks("Changed", nullptr, nullptr);
  EXPECT_EQ(log, Log{"survivor"});

  // The survivor outlives the publisher: removing from it and dying later must not reach it.
  publisher->Release();
  survivor->RemoveCallbacksOn(publisher, nullptr);
  survivor->Release();
}

TEST_F(HostEventTest, APublisherDestroyedDuringDispatchStopsIt) {
  Log log;
  auto* publisher = new VYNCMTSubscriber;
  auto* subscriber = new VYNCMTSubscriber;
  subscriber->AddCallback(publisher, "Changed", [&](const char*, void* from, VYNNotification*, void*, VYNCallbackId) {
    log.push_back("first");
    // The dispatch was given null data, so `from` is the publisher, and this drops its only
    // reference. The publisher's end must stop the loop before "second", and the test must not
    // touch the publisher again.
    static_cast<VYNCMTSubscriber*>(from)->Release();
  });
  subscriber->AddCallback(publisher, "Changed", RecordEvent(log, "second"));
  publisher->GetCallbackManager()->DispatchCallbacks("Changed", nullptr, nullptr);
  EXPECT_EQ(log, Log{"first"});
  subscriber->Release();
}

TEST_F(HostEventTest, ADispatchIsACallbackScopeForDelayedDestruction) {
  Log log;
  auto* publisher = new VYNCMTSubscriber;
  VYNCommand* command = new VYNCMTNoisy(nullptr, "command", log);
  command->AddCallback(publisher, "Changed", [&](const char*, void*, VYNNotification*, void*, VYNCallbackId) {
    // A dispatch opens a callback scope just as a notification delivery does. The command is only
    // queued here, so the entry below is written before "deleted command".
    command->RequestDelayedDestruction();
    log.push_back("callback returns");
  });
  publisher->GetCallbackManager()->DispatchCallbacks("Changed", nullptr, nullptr);
  EXPECT_EQ(log, (Log{"callback returns", "deleted command"}));
  EXPECT_EQ(publisher->GetCallbackManager()->CallbackCount(), 0) << "the deleted command's callback went with it";
  publisher->Release();
}

// ---------------------------------------------------------------------------------------
// The command selector and context help

class VYNCMTHelpCommand;

class VYNCMTHelpAdapter : public VYNAdapter<VYNICCHelp> {
 public:
  explicit VYNCMTHelpAdapter(VYNBaseUnknown* implementation) : VYNAdapter<VYNICCHelp>(implementation) {}
  // Declared here and defined further down, because both bodies need the complete
  // VYNCMTHelpCommand and the class is only forward declared at this point.
  VYNUnicodeString GetHelpId() override;
  void SetHelpId(VYNUnicodeString id) override;
};

// Offers help through an adapter listed in its interface map instead of deriving from VYNICCHelp.
// The adapter keeps no help state of its own: it reads and writes helpId on the command, so a
// change made through the interface is visible on the command.
class VYNCMTHelpCommand : public VYNCommand {
  VYN_DECLARE_CLASS
  VYN_DECLARE_INTERFACE_MAP
 public:
  VYNCMTHelpCommand() : VYNCommand(nullptr, "helpful") {}
  VYNUnicodeString helpId = "VYNCMTHelp.Start";
};
VYN_IMPLEMENT_CLASS_IN(VYNCMTHelpCommand, VYNCommand, "VYNCommand", "CMTFramework")
VYN_INTERFACE_MAP_BEGIN(VYNCMTHelpCommand)
VYN_INTERFACE_TEAROFF(VYNICCHelp, VYNCMTHelpAdapter)
VYN_INTERFACE_MAP_END(VYNCommand)

VYNUnicodeString VYNCMTHelpAdapter::GetHelpId() { return static_cast<VYNCMTHelpCommand*>(_impl)->helpId; }
// The static_cast relies on the interface map above, which lists this adapter for
// VYNCMTHelpCommand. Listing it for an unrelated class would make the cast invalid.
void VYNCMTHelpAdapter::SetHelpId(VYNUnicodeString id) { static_cast<VYNCMTHelpCommand*>(_impl)->helpId = id; }

using HostCommandSelectorTest = vyntest::LiveObjectTest;

TEST_F(HostCommandSelectorTest, TheActiveCommandOffersContextHelpAndIsClearedWhenDestroyed) {
  VYNCommandSelector* selector = VYNCommandSelector::GetDefaultCommandSelectorInstance();
  EXPECT_EQ(selector, VYNCommandSelector::GetDefaultCommandSelectorInstance());
  auto* helpful = new VYNCMTHelpCommand;
  auto* plain = new VYNCommand(nullptr, "plain");

  selector->SetActivatedCommand(plain);
  // Assigning a command to the interface handle asks the command for that interface. A plain
  // VYNCommand has none, so the handle ends up null.
  VYNICCHelp_var none = selector->GetActivatedCommand();
  EXPECT_TRUE(none.IsNull()) << "a command without the interface refuses it";
  EXPECT_TRUE(VYNActiveCommandHelp().IsNull());

  selector->SetActivatedCommand(helpful);
  {
    // The handle lives only in this block, so it has let go of the adapter before the command is
    // deleted further down.
    VYNICCHelp_var help = selector->GetActivatedCommand();
    ASSERT_FALSE(help.IsNull());
    EXPECT_EQ(help->GetHelpId(), "VYNCMTHelp.Start");
    help->SetHelpId("VYNCMTHelp.Changed");
  }
  EXPECT_EQ(helpful->helpId, "VYNCMTHelp.Changed");
  ASSERT_FALSE(VYNActiveCommandHelp().IsNull()) << "the active command's help, looked up once";
  EXPECT_EQ(VYNActiveCommandHelp()->GetHelpId(), "VYNCMTHelp.Changed");

  // `plain` was active earlier but has been replaced. Its destruction must clear the selector only
  // if it is still the active command.
  delete plain;
  EXPECT_EQ(selector->GetActivatedCommand(), helpful) << "another command's end leaves it";
  // The selector is one shared instance that outlasts the test. Clearing itself when the active
  // command dies keeps it from holding a dangling pointer that later tests would meet.
  delete helpful;
  EXPECT_EQ(selector->GetActivatedCommand(), nullptr);
  EXPECT_TRUE(VYNActiveCommandHelp().IsNull()) << "no active command, no help";
}

}  // namespace
