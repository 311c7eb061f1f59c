// The index writer's invariants (entry order, page bounds, the lengths
// written over an entry), each fed a broken input through the internal
// API: the process stops with the routine and what is broken. The checks
// are compiled into the sanitizer and fuzzing builds only; elsewhere these
// cases are skipped. What a damaged file brings is refused before, with a
// FormatError, in every build: the last cases.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jet/error.h"
#include "jet/format.h"
#include "write/index_entries.h"
#include "write/index_invariants.h"
#include "write/index_node.h"
#include "write/invariant.h"
#include "write/pages.h"

namespace {

using namespace jet::wr;

const jet::FormatLayout& kLayout = jet::layoutFor(jet::JetVersion::Jet4);

// The if has no braces, so GTEST_SKIP on the next line is its body and returns from the test;
// without the checks compiled in, none of the death cases would stop, so none of them runs.
#define SKIP_WITHOUT_INVARIANT_CHECKS()                                                                \
    if (!kCheckInvariants)                                                                             \
    GTEST_SKIP() << "the invariant checks are compiled only into the sanitizer and fuzzing builds " \
                    "(JET_CHECK_INVARIANTS)"

// The message as a regular expression that matches it and nothing else.
std::string literally(const std::string& message) {
    // Each regular-expression metacharacter gets a backslash before it, so "(3 entries)" becomes
    // "\(3 entries\)" and a dot in a message matches only a dot.
    std::string pattern;
    for (char c : message) {
        if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// A leaf entry: a key, then a row pointer (page 1, slot 0).
std::string leafEntry(const std::string& key) { return key + std::string("\x00\x00\x01\x00", 4); }

// Every leaf built here is page 7, the number the expected messages name; each entry is its key
// plus four pointer bytes, so a key of n bytes makes an entry of n + 4.
IndexNode leafOf(const std::vector<std::string>& keys) {
    IndexNode node;
    node.number = 7;
    for (const std::string& key : keys) node.entries.push_back(leafEntry(key));
    return node;
}

// Twenty entries of 250 bytes that share no prefix: 5,000 bytes.
IndexNode overflowingLeaf() {
    std::vector<std::string> keys;
    // Each key is a distinct first letter, 'a' to 't', then 245 'k's: 246 bytes, 250 with the
    // pointer, and 20 of them take the 5000 bytes the overflow message names.
    for (char first = 'a'; first < 'a' + 20; ++first) keys.push_back(first + std::string(245, 'k'));
    return leafOf(keys);
}

// One death case: a label shown when it fails, the call that must stop, and the exact text it must
// print.
struct Broken {
    const char* what;
    std::function<void()> run;
    std::string message;
};

void expectEachStops(const std::vector<Broken>& cases) {
    for (const Broken& c : cases) {
        // Each run happens in a death-test child process, so a case that stops leaves the parent's
        // objects as they were for the next case.
        EXPECT_DEATH(c.run(), literally(c.message)) << c.what;
    }
}

TEST(JetIndexInvariants, EntriesStopOnAPositionOrALengthOutsideThem) {
    SKIP_WITHOUT_INVARIANT_CHECKS();
    IndexEntries entries;
    // Three entries of 2, 4 and 2 bytes: insert accepts positions 0 to 3, erase, replace and
    // overwrite accept entries 0 to 2, and entry 1 takes at most 4 bytes.
    for (const char* entry : {"aa", "bbbb", "cc"}) entries.push_back(entry);
    expectEachStops({
        {"insert past the end", [&] { entries.insert(4, "dd"); },
         "IndexEntries::insert: invariant broken: position 4 lies past the end of 3 entries"},
        {"erase past the end", [&] { entries.erase(3); },
         "IndexEntries::erase: invariant broken: entry 3 does not exist (3 entries)"},
        {"replace past the end", [&] { entries.replace(5, "ee"); },
         "IndexEntries::replace: invariant broken: entry 5 does not exist (3 entries)"},
        {"overwrite longer than the entry", [&] { entries.overwrite(1, "12345"); },
         "IndexEntries::overwrite: invariant broken: 5 bytes written over entry 1 of 4 bytes"},
        {"overwrite past the end", [&] { entries.overwrite(3, "1"); },
         "IndexEntries::overwrite: invariant broken: entry 3 does not exist (3 entries)"},
        {"slice past the end", [&] { (void)entries.slice(2, 4); },
         "IndexEntries::slice: invariant broken: entries 2 to 4 do not lie within 3 entries"},
        {"slice backwards", [&] { (void)entries.slice(2, 1); },
         "IndexEntries::slice: invariant broken: entries 2 to 1 do not lie within 3 entries"},
        {"truncate to more", [&] { entries.truncate(4); },
         "IndexEntries::truncate: invariant broken: keeping 4 of 3 entries"},
    });
    // At their limits they go on.
    entries.overwrite(1, "1234");
    // The death cases ran in child processes, so entries still holds its three originals here;
    // position 3 is the end, and after this insert truncating to 4 keeps every entry.
    entries.insert(3, "dd");
    entries.truncate(4);
    EXPECT_EQ(entries[1], "1234");
    EXPECT_EQ(entries.back(), "dd");
}

TEST(JetIndexInvariants, TreePagesStopOnEntriesOutOfOrderOrPastThePage) {
    SKIP_WITHOUT_INVARIANT_CHECKS();
    // Entry 2, "banana", sorts before entry 1, "cherry"; the range 1 to 3 takes in both and stops,
    // while 0 to 2 below ends before entry 2 and passes.
    const IndexNode unordered = leafOf({"apple", "cherry", "banana"});
    // A non-leaf page 9 whose keys "b" then "a" are out of order; four more bytes go after each
    // entry, and the message calls it a node page rather than a leaf page.
    IndexNode node = leafOf({"b", "a"});
    node.leaf = false;
    node.number = 9;
    for (size_t i = 0; i < node.entries.size(); ++i) {
        node.entries.replace(i, std::string(node.entries[i]) + std::string("\x00\x00\x00\x05", 4));
    }
    const IndexNode overflowing = overflowingLeaf();
    const size_t capacity = indexEntryCapacity(kLayout);
    expectEachStops({
        {"leaf out of order", [&] { checkEntryOrder("IndexBTree::insert", unordered, 1, 3); },
         "IndexBTree::insert: invariant broken: entry 2 of leaf page 7 comes before the entry ahead of it"},
        {"node out of order", [&] { checkEntryOrder("IndexBTree::flush", node, 0, 2); },
         "IndexBTree::flush: invariant broken: entry 1 of node page 9 comes before the entry ahead of it"},
        {"range outside the page", [&] { checkEntryOrder("IndexBTree::insert", unordered, 2, 4); },
         "IndexBTree::insert: invariant broken: entries 2 to 4 of leaf page 7 do not lie within its 3 "
         "entries"},
        {"page overflows", [&] { checkFitsPage("IndexBTree::flush", overflowing, kLayout); },
         "IndexBTree::flush: invariant broken: the entries of leaf page 7 take 5000 bytes, more than the " +
             std::to_string(capacity) + " of a page"},
        {"no cut", [&] { checkCuts("IndexBTree::cutsFor", overflowing, {}, kLayout); },
         "IndexBTree::cutsFor: invariant broken: leaf page 7 overflows and is not cut"},
        {"cut at the start", [&] { checkCuts("IndexBTree::cutsFor", overflowing, {0}, kLayout); },
         "IndexBTree::cutsFor: invariant broken: cut 0 of leaf page 7 at entry 0 does not lie after 0 and "
         "within its 20 entries"},
        {"cuts falling", [&] { checkCuts("IndexBTree::cutsFor", overflowing, {10, 5}, kLayout); },
         "IndexBTree::cutsFor: invariant broken: cut 1 of leaf page 7 at entry 5 does not lie after 10 and "
         "within its 20 entries"},
        {"piece too large", [&] { checkCuts("IndexBTree::cutsFor", overflowing, {19}, kLayout); },
         "IndexBTree::cutsFor: invariant broken: entries 0 to 19 of leaf page 7 take 4750 bytes, more than "
         "the " + std::to_string(capacity) + " of a page"},
    });
    // Sound pages pass.
    checkEntryOrder("IndexBTree::insert", unordered, 0, 2);
    // One cut at entry 10 splits the 20 entries into two pieces of 2500 bytes each, which the
    // checks accept; the single cut at 19 above left 4750 bytes in the first piece.
    checkCuts("IndexBTree::cutsFor", overflowing, {10}, kLayout);
    checkFitsPage("IndexBTree::flush", leafOf({"a", "b"}), kLayout);
}

// Pages in memory, for a page written as a damaged file would hold it.
class Pages : public PageAccess {
public:
    const jet::FormatLayout& layout() const override { return kLayout; }
    uint32_t pageCount() const override { return static_cast<uint32_t>(pages_.size()); }
    // read and modify both go through at(), so a page number never allocated throws
    // std::out_of_range rather than reaching past the list.
    jet::Page read(uint32_t p) override { return jet::Page(p, pages_.at(p)); }
    MutablePage modify(uint32_t p) override { return MutablePage(p, pages_.at(p)); }
    uint32_t allocate() override {
        // A new page is a zeroed buffer of the layout's page size, and its number is its place in
        // the list, counted from 0.
        pages_.push_back(std::make_shared<std::vector<uint8_t>>(kLayout.pageSize, 0));
        return pageCount() - 1;
    }

private:
    std::vector<std::shared_ptr<std::vector<uint8_t>>> pages_;
};

// In every build: an index page whose entries are out of order is damage,
// refused when it is decoded for changing.
TEST(JetIndexInvariants, DamagedPageOutOfOrderIsRefusedWhenDecoded) {
    Pages pages;
    // Pages 0 to 3 exist, so the node numbered 3 has a page to go to.
    for (int i = 0; i < 4; ++i) pages.allocate();
    IndexNode damaged = leafOf({"pear", "apple"});
    damaged.number = 3;
    // The entries "pear" then "apple" are written as they stand, so the refusal has to come from
    // readIndexNode.
    writeIndexNode(pages, damaged, 2);
    // readIndexNode must throw FormatError; if it returns instead, ADD_FAILURE marks the test
    // failed and the catch is skipped.
    try {
        (void)readIndexNode(pages, 3);
        ADD_FAILURE() << "the page was decoded";
    } catch (const jet::FormatError& e) {
        EXPECT_STREQ(e.what(), "index page 3: entry 1 comes before the entry ahead of it");
    }
    // The same page rewritten in order decodes with both entries, so the refusal above came from
    // the order alone.
    IndexNode sound = leafOf({"apple", "pear"});
    sound.number = 3;
    writeIndexNode(pages, sound, 2);
    EXPECT_EQ(readIndexNode(pages, 3).entries.size(), 2u);
}

}  // namespace
