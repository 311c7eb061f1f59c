#include "write/transaction.h"

#include <algorithm>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "read/data_page.h"

namespace jet::wr {

namespace {

constexpr size_t kNewPagesHeldInMemory = 256;
constexpr uint32_t kFreeMapPage = 1;

// The steps of a commit's writes into the pages the file held (see
// transaction.h); the new pages go out between the first and the second.
constexpr int kMarkInUseStep = 0;
constexpr int kFreeMapLastStep = 5;

// Whether page 1's change only marks pages in use: no bit turned on.
bool onlyClearsBits(std::span<const uint8_t> before, std::span<const uint8_t> after) {
    for (size_t i = 0; i < before.size(); ++i) {
        if ((after[i] & ~before[i]) != 0) return false;
    }
    return true;
}

int writeStep(uint32_t number, std::span<const uint8_t> before, const std::vector<uint8_t>& page,
              const FormatLayout& layout) {
    ByteView bytes(page, ViewLabel::page(number));
    if (number == kFreeMapPage) return onlyClearsBits(before, page) ? kMarkInUseStep : kFreeMapLastStep;
    switch (bytes.u8(0)) {
        case page_type::kData:
            return bytes.u32(layout.dataOwnerOffset) != 0 ? 1 : 3;  // rows, or usage map rows
        case page_type::kIndexNode:
        case page_type::kIndexLeaf:
            return 2;
        case page_type::kTableDefinition:
            return 4;
        default:
            return 3;  // usage map pages
    }
}

}  // namespace

WriteTransaction::WriteTransaction(PageFile& file, const FormatLayout& layout, CommitFlush flush)
    : file_(file),
      layout_(layout),
      flush_(flush),
      originalLength_(file.fileSize()),
      originalCount_(file.pageCount()),
      nextPage_(file.pageCount()) {
    if (!file.writable()) throw UsageError("the file is open read-only");
}

WriteTransaction::~WriteTransaction() {
    if (open_) {
        try {
            rollback();
        } catch (const JetError&) {
            // Nothing more can be done here; the file still holds its rows.
        }
    }
}

void WriteTransaction::checkPage(uint32_t page) const {
    if (page >= nextPage_) {
        throw FormatError("page " + std::to_string(page) + " lies past the end of the file (" +
                          std::to_string(nextPage_) + " pages)");
    }
}

Page WriteTransaction::read(uint32_t page) {
    checkPage(page);
    auto found = dirty_.find(page);
    if (found != dirty_.end()) return Page(page, found->second.bytes);
    return file_.page(page);
}

MutablePage WriteTransaction::modify(uint32_t page) {
    checkPage(page);
    auto found = dirty_.find(page);
    if (found != dirty_.end()) return MutablePage(page, found->second.bytes);
    Page current = file_.page(page);
    Bytes copy = std::make_shared<std::vector<uint8_t>>(current.bytes().begin(), current.bytes().end());
    // The handle keeps the bytes the file holds: the page cache replaces
    // its entry on a write instead of changing it.
    dirty_[page] = Changed{copy, std::move(current)};
    if (page >= originalCount_) ++dirtyNewPages_;
    return MutablePage(page, copy);
}

MutablePage WriteTransaction::replace(uint32_t page) {
    checkPage(page);
    auto found = dirty_.find(page);
    if (found != dirty_.end()) return MutablePage(page, found->second.bytes);
    Bytes fresh = blankPage();
    dirty_[page] = Changed{fresh, Page()};
    if (page >= originalCount_) ++dirtyNewPages_;
    return MutablePage(page, fresh);
}

uint32_t WriteTransaction::allocate() {
    if (dirtyNewPages_ >= kNewPagesHeldInMemory) spillNewPages();
    uint32_t page = nextPage_++;
    dirty_[page] = Changed{blankPage(), Page()};
    ++dirtyNewPages_;
    return page;
}

WriteTransaction::Bytes WriteTransaction::blankPage() {
    if (blank_.empty()) return std::make_shared<std::vector<uint8_t>>(pageSize(), 0);
    Bytes page = std::move(blank_.back());
    blank_.pop_back();
    std::fill(page->begin(), page->end(), 0);
    return page;
}

bool WriteTransaction::spillNewPages() {
    if (dirty_.lower_bound(originalCount_) == dirty_.end()) return false;
    // The file grows: the journal keeps its length first.
    if (!journaled_) {
        journaled_ = true;
        file_.journalCommit(originalLength_, {}, flush_);
    }
    // Runs of consecutive pages go out together.
    std::vector<std::span<const uint8_t>> run;
    uint32_t runFirst = 0;
    for (auto it = dirty_.lower_bound(originalCount_); it != dirty_.end(); ++it) {
        if (!run.empty() && it->first != runFirst + run.size()) {
            file_.writePages(runFirst, run);
            run.clear();
        }
        if (run.empty()) runFirst = it->first;
        run.push_back(*it->second.bytes);
    }
    if (!run.empty()) file_.writePages(runFirst, run);
    // A page whose handle is still held may change again: it stays, to be
    // written once more.
    dirtyNewPages_ = 0;
    for (auto it = dirty_.lower_bound(originalCount_); it != dirty_.end();) {
        if (it->second.bytes.use_count() > 1) {
            ++dirtyNewPages_;
            ++it;
        } else {
            if (blank_.size() < kNewPagesHeldInMemory) blank_.push_back(std::move(it->second.bytes));
            it = dirty_.erase(it);
        }
    }
    return true;
}

void WriteTransaction::commit() {
    std::vector<Pending> order;
    size_t written = 0;
    try {
        order = changedPages();
        const bool grows = dirtyNewPages_ > 0 || file_.pageCount() > originalCount_;
        if (!order.empty() || grows) {
            std::vector<JournalPage> before;
            before.reserve(order.size());
            for (const Pending& p : order) before.push_back({p.number, p.page->before.bytes()});
            journaled_ = true;  // a journal written part way is invalidated too
            file_.journalCommit(originalLength_, before, flush_);
            size_t marks = 0;
            while (marks < order.size() && order[marks].step == kMarkInUseStep) ++marks;
            writeInOrder(order, 0, marks, written);
            spillNewPages();
            if (flush_ == CommitFlush::EachCommit) file_.flush();
            writeInOrder(order, marks, order.size(), written);
            if (flush_ == CommitFlush::EachCommit) file_.flush();
            file_.endCommit(flush_);
            journaled_ = false;
        }
    } catch (const IoError& e) {
        undo(order, written, e.what());
        throw;
    }
    forget();
    originalCount_ = nextPage_ = file_.pageCount();
    originalLength_ = file_.fileSize();
}

std::vector<WriteTransaction::Pending> WriteTransaction::changedPages() {
    // New pages are left out: the spill writes them as they are.
    std::vector<Pending> order;
    for (auto& [number, changed] : dirty_) {
        if (number >= originalCount_) continue;
        if (changed.before.bytes().empty()) changed.before = file_.page(number);
        const std::span<const uint8_t> before = changed.before.bytes();
        if (std::equal(before.begin(), before.end(), changed.bytes->begin(), changed.bytes->end())) continue;
        order.push_back({writeStep(number, before, *changed.bytes, layout_), number, &changed});
    }
    std::sort(order.begin(), order.end(), [](const Pending& a, const Pending& b) {
        return a.step != b.step ? a.step < b.step : a.number < b.number;
    });
    return order;
}

void WriteTransaction::writeInOrder(const std::vector<Pending>& order, size_t first, size_t end,
                                    size_t& written) {
    // Pages of one step have no order among them: neighbours go out in one
    // write. Each is counted as written (to be put back on a refusal)
    // before its write starts, as a refused write may have changed part of
    // it.
    std::vector<std::span<const uint8_t>> run;
    while (first < end) {
        size_t last = first + 1;
        while (last < end && order[last].step == order[first].step &&
               order[last].number == order[last - 1].number + 1) {
            ++last;
        }
        run.clear();
        for (size_t i = first; i < last; ++i) run.push_back(*order[i].page->bytes);
        written = last;
        if (run.size() == 1) {
            file_.writePage(order[first].number, run.front());
        } else {
            file_.writePages(order[first].number, run);
        }
        first = last;
    }
}

void WriteTransaction::undo(const std::vector<Pending>& order, size_t written, const std::string& cause) {
    bool undone = true;
    for (size_t i = written; i-- > 0;) {
        try {
            file_.writePage(order[i].number, order[i].page->before.bytes());
        } catch (const JetError&) {
            undone = false;  // keep restoring the others
        }
    }
    try {
        if (file_.pageCount() > originalCount_) file_.truncatePages(originalCount_);
        if (undone && journaled_) {
            file_.flush();
            file_.endCommit(flush_);
        }
    } catch (const JetError&) {
        undone = false;
    }
    if (!undone && journaled_) file_.leaveCommitToNextOpen(cause);
    journaled_ = false;
    forget();
    nextPage_ = originalCount_;
}

void WriteTransaction::rollback() {
    undo({}, 0, "a transaction given up");
}

void WriteTransaction::forget() {
    dirty_.clear();
    dirtyNewPages_ = 0;
    open_ = false;
}

}  // namespace jet::wr
