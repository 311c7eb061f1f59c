// The structure of one index tree, every page of it from the root: each
// node entry against the child it names (the child's last entry is the
// node entry; the children's entries follow one another in order), the
// tail page (a node's last child, named by no entry; 0 on a leaf, and on a
// node whose entries name every child), every leaf at one depth, the
// previous and next pages along each level, and the index's usage map
// against the pages the tree holds. The leaf entries against the table's
// rows are index_expectations.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format.h"

namespace jet {

class PageFile;

// Appends one finding per fault, each starting with prefix. mapPages: the
// pages the index's usage map lists, ascending.
void checkIndexTree(PageFile& file, const FormatLayout& layout, uint32_t root,
                    const std::vector<uint32_t>& mapPages, const std::string& prefix,
                    std::vector<std::string>& findings);

}  // namespace jet
