// The host's value list (1-based positions, fatal error outside) and its table of untyped
// pointers under unique Unicode keys, walked in ascending key order.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "VYNHashDico.h"
#include "VYNLists.h"
#include "VYNTestSupport.h"
#include "VYNUnicodeString.h"

namespace {

using U = VYNUnicodeString;

// One character each of two, three and four UTF-8 bytes, in rising code-point order: U+00E9,
// U+6F22, U+1F600.
constexpr const char* kE = "\xC3\xA9";              // é
constexpr const char* kKan = "\xE6\xBC\xA2";        // 漢
constexpr const char* kSmile = "\xF0\x9F\x98\x80";  // 😀

// Copies through begin() and end(), so a whole-list comparison does not lean on the position
// operator that the tests check separately.
std::vector<int> Items(const VYNListVal<int>& list) { return std::vector<int>(list.begin(), list.end()); }

// Runs the action and checks the record of the fatal error it must raise. The message is compared
// exactly; file and line need only be filled in, so the raising code may move without breaking the
// tests.
void ExpectPositionFatal(const std::function<void()>& action) {
  const vyntest::FatalErrorRaised raised = vyntest::ExpectFatalError(action);
  EXPECT_EQ(raised.message, "AssertionFailed:position in list");
  EXPECT_FALSE(raised.sourceFile.empty());
  EXPECT_GT(raised.line, 0);
}

// ---------------------------------------------------------------------------------------
// VYNListVal

TEST(HostListValTest, PositionsCountFromOne) {
  VYNListVal<int> list;
  EXPECT_EQ(list.Size(), 0);
  list.Append(10);
  list.Append(20);
  list.Append(30);
  EXPECT_EQ(list.Size(), 3);
  EXPECT_EQ(list[1], 10);
  EXPECT_EQ(list[2], 20);
  EXPECT_EQ(list[3], 30);
  // The non-const operator answers a reference, so the assignment changes the stored element.
  list[2] = 21;
  EXPECT_EQ(list[2], 21);
  const VYNListVal<int>& constant = list;
  EXPECT_EQ(constant[3], 30);
  EXPECT_EQ(Items(list), (std::vector<int>{10, 21, 30}));
}

TEST(HostListValTest, LocateAnswersThePositionOfTheFirstMatchOrZero) {
  VYNListVal<U> list;
  list.Append(U(kE));
  list.Append(U(kKan));
  list.Append(U(kSmile));
  list.Append(U(kKan));
  EXPECT_EQ(list.Locate(U(kE)), 1);
  // The value stands at positions 2 and 4; the lower one is answered.
  EXPECT_EQ(list.Locate(U(kKan)), 2);
  EXPECT_EQ(list.Locate(U(kSmile)), 3);
  // An unaccented "e" does not match é. Since positions start at 1, 0 can stand for "not found".
  EXPECT_EQ(list.Locate(U("e")), 0);
  EXPECT_EQ(VYNListVal<U>().Locate(U(kE)), 0);
}

TEST(HostListValTest, RemovePositionShiftsTheLaterElementsDown) {
  VYNListVal<int> list;
  for (int value : {1, 2, 3, 4, 5}) list.Append(value);
  list.RemovePosition(2);
  EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4, 5}));
  // The value 3 moved from position 3 to 2, and 4 from position 4 to 3.
  EXPECT_EQ(list[2], 3);
  EXPECT_EQ(list.Locate(4), 3);
  list.RemovePosition(4);  // the last
  EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4}));
  list.RemovePosition(1);  // the first
  EXPECT_EQ(Items(list), (std::vector<int>{3, 4}));
  EXPECT_EQ(list[1], 3);
  list.RemoveAll();
  EXPECT_EQ(list.Size(), 0);
}

TEST(HostListValTest, InsertAtPutsTheValueAtThatPosition) {
  VYNListVal<int> list;
  // The list grows as {2}, {1, 2}, {1, 2, 4}, {1, 2, 3, 4}: a value put at an occupied position
  // pushes that element and the later ones up by one.
  list.InsertAt(1, 2);  // into an empty list: position Size() + 1
  list.InsertAt(1, 1);
  list.InsertAt(3, 4);  // at the end
  list.InsertAt(3, 3);
  EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4}));
}

TEST(HostListValTest, PositionOutsideTheListIsAFatalError) {
  VYNListVal<int> list;
  // In an empty list even position 1 is outside.
  ExpectPositionFatal([&] { (void)list[1]; });
  list.Append(1);
  list.Append(2);
  ExpectPositionFatal([&] { (void)list[0]; });
  ExpectPositionFatal([&] { (void)list[3]; });
  ExpectPositionFatal([&] { (void)list[-1]; });
  // Taking 1 from INT_MIN to get a zero-based index would overflow, so the range has to be checked
  // on the position as given.
  ExpectPositionFatal([&] { (void)list[INT_MIN]; });
  ExpectPositionFatal([&] { (void)list[INT_MAX]; });
  const VYNListVal<int>& constant = list;
  ExpectPositionFatal([&] { (void)constant[0]; });
  ExpectPositionFatal([&] { (void)constant[3]; });
  ExpectPositionFatal([&] { list.RemovePosition(0); });
  ExpectPositionFatal([&] { list.RemovePosition(3); });
  ExpectPositionFatal([&] { list.InsertAt(0, 9); });
  // With two elements InsertAt accepts 1 to 3, because 3 appends; 4 is the first position refused.
  // Reading and removing already stop at 2.
  ExpectPositionFatal([&] { list.InsertAt(4, 9); });
  // Nothing changed on the way.
  EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
}

TEST(HostListValTest, RawPointerList) {
  int a = 0, b = 0;
  VYNRawCollPV list;
  list.Append(&a);
  list.Append(&b);
  // Both ints hold 0, so answering 2 shows that addresses are compared and not what they point to.
  EXPECT_EQ(list.Locate(&b), 2);
  EXPECT_EQ(list.Locate(nullptr), 0);
  EXPECT_EQ(list[1], &a);
}

// ---------------------------------------------------------------------------------------
// VYNHashDico

// A table of keys in scrambled order, each value pointing into `values`.
class HostHashDicoTest : public ::testing::Test {
 protected:
  // Insert answers 1 for a new key. A failed assertion here keeps the test body from running on a
  // half-filled table.
  void SetUp() override {
    for (std::size_t i = 0; i < kKeys.size(); ++i) ASSERT_EQ(table.Insert(U(kKeys[i]), &values[i]), 1);
  }
  // Inserted in this order; the walk answers them in code-point order.
  const std::vector<std::string> kKeys = {kSmile, "b", kKan, "B", kE, "a", "ab", ""};
  // Code-point order puts capitals before small letters, a prefix before the longer key ("a"
  // before "ab"), and the empty key first.
  const std::vector<std::string> kSorted = {"", "B", "a", "ab", "b", kE, kKan, kSmile};
  // One value for each entry of kKeys, paired by index, so both must grow together. Each value
  // equals its index: "a", at index 5, points to 5, which StopAtFive relies on.
  int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  VYNHashDico table;

  // Finds the expected pointer without asking the table, so a wrong answer from the table cannot
  // hide itself.
  void* ValueOf(const std::string& key) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      if (kKeys[i] == key) return &values[i];
    return nullptr;
  }
};

TEST_F(HostHashDicoTest, KeysAreUniqueAndInsertOfAPresentKeyStoresNothing) {
  EXPECT_EQ(table.Size(), 8);
  int other = 99;
  EXPECT_EQ(table.Insert(U(kKan), &other), 0);
  EXPECT_EQ(table.Locate(U(kKan)), ValueOf(kKan));  // the first value stays
  EXPECT_EQ(table.Size(), 8);
  // Built from UTF-32 instead of UTF-8, the key still counts as present, and the null value
  // offered does not replace the stored pointer.
  EXPECT_EQ(table.Insert(U(std::u32string(U"\u6F22")), nullptr), 0);  // the same key, made otherwise
  EXPECT_EQ(table.Locate(U(kKan)), ValueOf(kKan));
  EXPECT_EQ(table.Insert(U("c"), &other), 1);
  EXPECT_EQ(table.Size(), 9);
  EXPECT_EQ(table.Locate(U("c")), &other);
}

TEST_F(HostHashDicoTest, LocateAndLocatePosition) {
  for (const std::string& key : kKeys) EXPECT_EQ(table.Locate(U(key)), ValueOf(key)) << key;
  EXPECT_EQ(table.Locate(U("A")), nullptr);
  EXPECT_EQ(table.Locate(U("e")), nullptr);  // not é
  for (std::size_t rank = 0; rank < kSorted.size(); ++rank) {
    // Starting at -5, which is no valid answer, shows that both numbers are really written. The
    // bucket is the zero-based rank in key order, and the inner position stays 0.
    int bucket = -5, inner = -5;
    EXPECT_EQ(table.LocatePosition(U(kSorted[rank]), bucket, inner), ValueOf(kSorted[rank]));
    EXPECT_EQ(bucket, static_cast<int>(rank));
    EXPECT_EQ(inner, 0);
  }
  int bucket = -5, inner = -5;
  EXPECT_EQ(table.LocatePosition(U("zzz"), bucket, inner), nullptr);
}

TEST_F(HostHashDicoTest, WalkByKeyInAscendingOrder) {
  std::vector<std::string> walked;
  U key("unchanged");
  // A null start means "from the beginning". It differs from an empty key, which is itself the
  // first entry here and would be stepped over.
  void* value = table.Next(nullptr, &key);
  while (value != nullptr) {
    walked.push_back(key.ConvertToChar());
    EXPECT_EQ(value, ValueOf(key.ConvertToChar()));
    value = table.Next(&key, &key);  // after and out are the same string
  }
  EXPECT_EQ(walked, kSorted);
  EXPECT_EQ(key, kSmile);  // the end leaves the last key in place

  // With distinct strings too, and from a key that is not in the table.
  U after("aa"), found;
  // The start key need not be present: "aa" falls between "a" and "ab", so the next greater key is
  // "ab".
  EXPECT_EQ(table.Next(&after, &found), ValueOf("ab"));
  EXPECT_EQ(found, "ab");
  EXPECT_EQ(after, "aa");
  after = U("c");
  EXPECT_EQ(table.Next(&after, &found), ValueOf(kE));
  EXPECT_EQ(found, kE);
  after = U("\xF4\x8F\xBF\xBF");  // U+10FFFF, after every key
  EXPECT_EQ(table.Next(&after, &found), nullptr);
  EXPECT_EQ(found, kE);
  // Without a key to fill.
  EXPECT_EQ(table.Next(nullptr, nullptr), ValueOf(""));

  VYNHashDico empty;
  U none("x");
  EXPECT_EQ(empty.Next(nullptr, &none), nullptr);
  EXPECT_EQ(none, "x");
}

TEST_F(HostHashDicoTest, WalkByPosition) {
  int bucket = 0, rank = 0;
  U key;
  std::vector<std::string> walked;
  // Each call answers the entry at bucket and moves bucket on by one, so after the first entry it
  // is 1, the number walked so far.
  while (void* value = table.Next(bucket, rank, &key)) {
    walked.push_back(key.ConvertToChar());
    EXPECT_EQ(value, ValueOf(key.ConvertToChar()));
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(bucket, static_cast<int>(walked.size()));
  }
  EXPECT_EQ(walked, kSorted);
  EXPECT_EQ(table.Next(bucket, rank, &key), nullptr);  // stays at the end
  bucket = -1;
  EXPECT_EQ(table.Next(bucket, rank, &key), nullptr);
  bucket = INT_MAX;
  EXPECT_EQ(table.Next(bucket, rank, nullptr), nullptr);
  // A walk may start at any rank: 3 is "ab", after "", "B" and "a".
  bucket = 3;
  EXPECT_EQ(table.Next(bucket, rank, nullptr), ValueOf(kSorted[3]));
}

TEST_F(HostHashDicoTest, IteratorAndItemName) {
  std::vector<std::string> walked;
  for (VYNHashCodeIter it = table.CreateIterator(); !it.IsAtEnd(); ++it) {
    const U* name = table.ItemName(it);
    ASSERT_NE(name, nullptr);
    walked.push_back(name->ConvertToChar());
    EXPECT_EQ(table[it], ValueOf(name->ConvertToChar()));
  }
  EXPECT_EQ(walked, kSorted);

  VYNHashCodeIter end = table.CreateIterator();
  while (!end.IsAtEnd()) ++end;
  ++end;  // stays at the end
  EXPECT_TRUE(end.IsAtEnd());
  EXPECT_EQ(table[end], nullptr);
  EXPECT_EQ(table.ItemName(end), nullptr);

  // An iterator of another table answers nothing here.
  VYNHashDico other;
  int value = 0;
  other.Insert(U("a"), &value);
  VYNHashCodeIter foreign = other.CreateIterator();
  // Both tables hold the key "a", so the null answer shows that an iterator is tied to its table
  // and is not looked up again by key.
  EXPECT_EQ(table[foreign], nullptr);
  EXPECT_EQ(table.ItemName(foreign), nullptr);
  EXPECT_EQ(other[foreign], &value);

  // Insertion keeps an iterator valid.
  VYNHashCodeIter kept = table.CreateIterator();
  table.Insert(U("\x01"), &value);  // sorts right after ""
  EXPECT_EQ(*table.ItemName(kept), "");
  ++kept;
  EXPECT_EQ(*table.ItemName(kept), "\x01");

  VYNHashDico empty;
  EXPECT_TRUE(empty.CreateIterator().IsAtEnd());
}

TEST_F(HostHashDicoTest, Remove) {
  EXPECT_EQ(table.Remove(U(kKan)), ValueOf(kKan));
  EXPECT_EQ(table.Size(), 7);
  EXPECT_EQ(table.Locate(U(kKan)), nullptr);
  EXPECT_EQ(table.Remove(U(kKan)), nullptr);
  EXPECT_EQ(table.Remove(U("nope")), nullptr);
  EXPECT_EQ(table.Size(), 7);
  U key(kE);
  // Before the removal, 漢 came right after é.
  EXPECT_EQ(table.Next(&key, &key), ValueOf(kSmile));  // the walk skips the removed key
  // The key may be inserted again, with another value.
  int other = 0;
  EXPECT_EQ(table.Insert(U(kKan), &other), 1);
  EXPECT_EQ(table.Locate(U(kKan)), &other);
  table.RemoveAll();
  EXPECT_EQ(table.Size(), 0);
  EXPECT_EQ(table.Next(nullptr, &key), nullptr);
}

int visits = 0;
// A nonzero answer ends the walk and is handed back to the caller. The value is read as an int, so
// each visited entry must point to one.
int StopAtFive(void* value) {
  ++visits;
  return *static_cast<int*>(value) == 5 ? 42 : 0;  // 5 is the value of "a"
}
int NeverStop(void*) {
  ++visits;
  return 0;
}

TEST_F(HostHashDicoTest, ApplyGlobalFunctVisitsInOrderUntilAnAnswer) {
  // Order: "" "B" "a" ...: "a" is the third.
  U found("none");
  int answer = -1;
  visits = 0;
  // The result counts the calls made, including the one that stopped the walk.
  EXPECT_EQ(table.ApplyGlobalFunct(StopAtFive, nullptr, &found, &answer), 3);
  EXPECT_EQ(visits, 3);
  EXPECT_EQ(found, "a");
  EXPECT_EQ(answer, 42);

  // From after a key: "a" is behind, so the walk goes to the end without an answer.
  found = U("none");
  answer = -1;
  const U start("a");
  // The start key itself is not visited: "ab", "b", é, 漢 and 😀 make five. With no answer, found
  // and answer keep their earlier contents.
  EXPECT_EQ(table.ApplyGlobalFunct(StopAtFive, &start, &found, &answer), 5);
  EXPECT_EQ(found, "none");
  EXPECT_EQ(answer, -1);

  const U beforeA("B");
  EXPECT_EQ(table.ApplyGlobalFunct(StopAtFive, &beforeA, &found, &answer), 1);
  EXPECT_EQ(found, "a");

  visits = 0;
  EXPECT_EQ(table.ApplyGlobalFunct(NeverStop, nullptr, nullptr, nullptr), 8);
  EXPECT_EQ(visits, 8);
  EXPECT_EQ(table.ApplyGlobalFunct(nullptr, nullptr, &found, &answer), 0);
  EXPECT_EQ(VYNHashDico().ApplyGlobalFunct(NeverStop, nullptr, &found, &answer), 0);
}

TEST(HostHashDicoBasics, CapacityIsAHintAndEquality) {
  VYNHashDico small(1), big(1000);
  EXPECT_EQ(small.Capacity(), 1);
  EXPECT_EQ(VYNHashDico().Capacity(), 10);
  int a = 0, b = 0;
  // Fifty keys go into a table of capacity 1, so the capacity does not limit the size.
  for (int i = 0; i < 50; ++i) small.Insert(U(std::to_string(i)), &a);
  EXPECT_EQ(small.Size(), 50);
  for (int i = 49; i >= 0; --i) big.Insert(U(std::to_string(i)), &a);
  // Filled in opposite orders and with different capacities, the tables are still equal: only
  // their contents count.
  EXPECT_TRUE(small == big);
  big.Remove(U("7"));
  // Insert would store nothing over a present key, hence the removal first. Keys and sizes match
  // again and both ints are 0, so only the differing pointer makes the tables unequal.
  big.Insert(U("7"), &b);
  EXPECT_FALSE(small == big);
}

}  // namespace
