/*
 * Yields an index tree's leaf pages in key order. Pages come from a PageReader, and the PageFile
 * constructor wraps file.page in one. readPage refuses page numbers past the file's end and any
 * page read a second time, which catches loops in the tree and in the chain. On its first call
 * nextLeaf descends to the first leaf, then follows next-page links until a link of 0.
 */
#include "read/index_tree.h"

#include <string>

#include "read/page_file.h"

namespace jet {

IndexLeafWalk::IndexLeafWalk(PageFile& file, const FormatLayout& layout, uint32_t rootPage)
    : IndexLeafWalk([&file](uint32_t number) { return file.page(number); }, file.pageCount(),
                    layout, rootPage) {}

IndexLeafWalk::IndexLeafWalk(PageReader read, uint32_t pageCount, const FormatLayout& layout,
                             uint32_t rootPage)
    : read_(std::move(read)), pageCount_(pageCount), layout_(&layout), rootPage_(rootPage) {}

IndexPage IndexLeafWalk::readPage(uint32_t number) {
    if (number >= pageCount_) {
        throw FormatError("index page " + std::to_string(number) + " lies past the file's end (" +
                          std::to_string(pageCount_) + " pages)");
    }
    if (!seen_.insert(number).second) {
        throw FormatError("index page " + std::to_string(number) + " is reached twice");
    }
    return IndexPage(read_(number), *layout_);
}

uint32_t IndexLeafWalk::firstLeaf(uint32_t root) {
    uint32_t number = root;
    while (true) {
        IndexPage page = readPage(number);
        if (page.isLeaf()) {
            // The first leaf is removed from the seen set so that nextLeaf can read it again
            // without being taken for a loop.
            seen_.erase(number);
            return number;
        }
        // A node with one child names it only by its tail page.
        if (!page.entries().empty()) {
            number = page.entries().front().childPage;
        } else if (page.tailPage() != 0) {
            number = page.tailPage();
        } else {
            throw FormatError("index node page " + std::to_string(number) + " holds no entry and no tail page");
        }
    }
}

std::optional<IndexPage> IndexLeafWalk::nextLeaf() {
    if (!started_) {
        started_ = true;
        next_ = firstLeaf(rootPage_);
    }
    // A next link of 0 ends the walk; later calls keep returning nothing.
    if (next_ == 0) {
        return std::nullopt;
    }
    IndexPage page = readPage(next_);
    if (!page.isLeaf()) {
        throw FormatError("page " + std::to_string(next_) +
                          " follows a leaf in the index chain but is a node page");
    }
    // Taken before the page is returned, so the following call reads the next leaf in the chain.
    next_ = page.nextPage();
    return page;
}

}  // namespace jet
