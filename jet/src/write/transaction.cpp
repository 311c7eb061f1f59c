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
    if (!file.writable()) throw IoError("the file is open read-only");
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
    if (found != dirty_.end()) return Page(page, found->second);
    return file_.page(page);
}

MutablePage WriteTransaction::modify(uint32_t page) {
    checkPage(page);
    auto found = dirty_.find(page);
    if (found != dirty_.end()) return MutablePage(page, found->second);
    Page current = file_.page(page);
    Bytes copy = std::make_shared<std::vector<uint8_t>>(current.bytes().begin(), current.bytes().end());
    dirty_[page] = copy;
    if (page >= originalCount_) ++dirtyNewPages_;
    return MutablePage(page, copy);
}

MutablePage WriteTransaction::replace(uint32_t page) {
    checkPage(page);
    auto found = dirty_.find(page);
    if (found != dirty_.end()) return MutablePage(page, found->second);
    Bytes fresh = blankPage();
    dirty_[page] = fresh;
    if (page >= originalCount_) ++dirtyNewPages_;
    return MutablePage(page, fresh);
}

uint32_t WriteTransaction::allocate() {
    if (dirtyNewPages_ >= kNewPagesHeldInMemory) spillNewPages();
    uint32_t page = nextPage_++;
    dirty_[page] = blankPage();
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

void WriteTransaction::spillNewPages() {
    // Runs of consecutive pages go out together.
    std::vector<std::span<const uint8_t>> run;
    uint32_t runFirst = 0;
    for (auto it = dirty_.lower_bound(originalCount_); it != dirty_.end(); ++it) {
        if (!run.empty() && it->first != runFirst + run.size()) {
            file_.writePages(runFirst, run);
            run.clear();
        }
        if (run.empty()) runFirst = it->first;
        run.push_back(*it->second);
    }
    if (!run.empty()) file_.writePages(runFirst, run);
    // A page whose handle is still held may change again: it stays, to be
    // written once more.
    dirtyNewPages_ = 0;
    for (auto it = dirty_.lower_bound(originalCount_); it != dirty_.end();) {
        if (it->second.use_count() > 1) {
            ++dirtyNewPages_;
            ++it;
        } else {
            if (blank_.size() < kNewPagesHeldInMemory) blank_.push_back(std::move(it->second));
            it = dirty_.erase(it);
        }
    }
}

void WriteTransaction::commit() {
    try {
        spillNewPages();
        file_.flush();
    } catch (const IoError&) {
        rollback();
        throw;
    }
    std::vector<uint32_t> order;
    for (const auto& [number, bytes] : dirty_) order.push_back(number);
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return writeRank(a, *dirty_[a], layout_) < writeRank(b, *dirty_[b], layout_);
    });
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> written;
    try {
        for (uint32_t number : order) {
            Page before = file_.page(number);
            written.emplace_back(number, std::vector<uint8_t>(before.bytes().begin(), before.bytes().end()));
            file_.writePage(number, *dirty_[number]);
        }
        file_.flush();
    } catch (const IoError&) {
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            try {
                file_.writePage(it->first, it->second);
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
    dirty_.clear();
    dirtyNewPages_ = 0;
    originalCount_ = nextPage_ = file_.pageCount();
    open_ = false;
}

void WriteTransaction::rollback() {
    dirty_.clear();
    dirtyNewPages_ = 0;
    open_ = false;
    nextPage_ = originalCount_;
    if (file_.pageCount() > originalCount_) file_.truncatePages(originalCount_);
}

}  // namespace jet::wr
