// The leaf entries of an index tree in key order: down the first entries
// of the node pages to the first leaf, then along the leaves' next-page
// links. A node names its last child by its tail page rather than by an
// entry (as Access writes them; older files of ours name every child by
// an entry and leave the tail 0); the tail leaf is chained like the others.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "jet/format.h"
#include "read/index_page.h"

namespace jet {

class PageFile;

// Reads a page by number (a file's, or a write transaction's).
using PageReader = std::function<Page(uint32_t)>;

class IndexLeafWalk {
public:
    IndexLeafWalk(PageFile& file, const FormatLayout& layout, uint32_t rootPage);
    // Over pages read by read, of a file of pageCount pages.
    IndexLeafWalk(PageReader read, uint32_t pageCount, const FormatLayout& layout,
                  uint32_t rootPage);

    // The next leaf page; nothing past the last. Raises FormatError for a
    // page that is not an index page, or a loop in the tree or the chain.
    std::optional<IndexPage> nextLeaf();

private:
    uint32_t firstLeaf(uint32_t root);
    IndexPage readPage(uint32_t number);

    PageReader read_;
    uint32_t pageCount_;
    const FormatLayout* layout_;
    uint32_t rootPage_;
    uint32_t next_ = 0;  // 0: the chain has ended
    bool started_ = false;
    std::set<uint32_t> seen_;
};

}  // namespace jet
