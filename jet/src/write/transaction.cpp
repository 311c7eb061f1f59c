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

// Order of writing the changed pages of the file: rows first, then what
// links pages, then the definitions, the free-page map last.
int writeRank(uint32_t number, const std::vector<uint8_t>& page, const FormatLayout& layout) {
    ByteView bytes(page, ViewLabel::page(number));
    if (number == kFreeMapPage) return 3;
    if (bytes.u8(0) == page_type::kTableDefinition) return 2;
    if (bytes.u8(0) == page_type::kData && bytes.u32(layout.dataOwnerOffset) != 0) return 0;
    return 1;
}

}  // namespace

WriteTransaction::WriteTransaction(PageFile& file, const FormatLayout& layout)
    : file_(file), layout_(layout), originalCount_(file.pageCount()), nextPage_(file.pageCount()) {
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
    // Runs of consecutive pages go out together.
    bool wrote = false;
    std::vector<std::span<const uint8_t>> run;
    uint32_t runFirst = 0;
    for (auto it = dirty_.lower_bound(originalCount_); it != dirty_.end(); ++it) {
        if (!run.empty() && it->first != runFirst + run.size()) {
            file_.writePages(runFirst, run);
            run.clear();
        }
        if (run.empty()) runFirst = it->first;
        run.push_back(*it->second.bytes);
        wrote = true;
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
    return wrote;
}

void WriteTransaction::commit() {
    try {
        // New pages reach the file before any page that links them. Only
        // then is a flush between the two kinds of write needed: with no
        // new page, nothing written later can name a page that is not
        // there yet, so one flush at the end keeps the same guarantee.
        if (spillNewPages()) file_.flush();
    } catch (const IoError&) {
        rollback();
        throw;
    }
    writeChangedPages();
    dirty_.clear();
    dirtyNewPages_ = 0;
    originalCount_ = nextPage_ = file_.pageCount();
    open_ = false;
}

void WriteTransaction::writeChangedPages() {
    // The pages the file held that differ from it now, by their step and
    // number. New pages are left out: the spill has just written them as
    // they are, and nothing changed them since.
    struct Pending {
        int rank;
        uint32_t number;
        Changed* page;
    };
    std::vector<Pending> order;
    for (auto& [number, changed] : dirty_) {
        if (number >= originalCount_) continue;
        if (changed.before.bytes().empty()) changed.before = file_.page(number);
        const std::span<const uint8_t> before = changed.before.bytes();
        if (std::equal(before.begin(), before.end(), changed.bytes->begin(), changed.bytes->end())) continue;
        order.push_back({writeRank(number, *changed.bytes, layout_), number, &changed});
    }
    std::sort(order.begin(), order.end(), [](const Pending& a, const Pending& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.number < b.number;
    });
    // Pages of one step have no order among them: neighbours go out in one
    // write. Each is counted as written (to be put back on a refusal)
    // before its write starts, as a refused write may have changed part of
    // it.
    std::vector<const Pending*> written;
    try {
        std::vector<std::span<const uint8_t>> run;
        for (size_t first = 0; first < order.size();) {
            size_t end = first + 1;
            while (end < order.size() && order[end].rank == order[first].rank &&
                   order[end].number == order[end - 1].number + 1) {
                ++end;
            }
            run.clear();
            for (size_t i = first; i < end; ++i) {
                written.push_back(&order[i]);
                run.push_back(*order[i].page->bytes);
            }
            if (run.size() == 1) {
                file_.writePage(order[first].number, run.front());
            } else {
                file_.writePages(order[first].number, run);
            }
            first = end;
        }
        file_.flush();
    } catch (const IoError&) {
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            try {
                file_.writePage((*it)->number, (*it)->page->before.bytes());
            } catch (const JetError&) {
                // keep restoring the others
            }
        }
        try {
            file_.flush();
        } catch (const JetError&) {
        }
        rollback();
        throw;
    }
}

void WriteTransaction::rollback() {
    dirty_.clear();
    dirtyNewPages_ = 0;
    open_ = false;
    nextPage_ = originalCount_;
    if (file_.pageCount() > originalCount_) file_.truncatePages(originalCount_);
}

}  // namespace jet::wr
