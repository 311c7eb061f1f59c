// Single-field changes of a Jet file's structural fields, for measuring
// how many of them jettool check names: page headers (type, mark, owner,
// free space, row count, row slots), definitions (chain, length, counts,
// map pointers, index roots), usage maps (kind, first page, one bit),
// index pages (previous, next and tail pages, level, shared prefix, entry
// keys, row and child pointers), the map of free pages (one bit), long
// value pointers (in rows and along chains). Each change replaces the
// bytes at one offset; a change that leaves the bytes as they were is not
// made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jet_bench {

struct Mutation {
    std::string kind;
    size_t offset = 0;
    std::vector<uint8_t> bytes;  // the field's new bytes
};

// At most perKind changes of each kind, spread over the file. An empty
// list when the file cannot be read.
std::vector<Mutation> structuralMutations(const std::vector<uint8_t>& file, size_t perKind);

}  // namespace jet_bench
