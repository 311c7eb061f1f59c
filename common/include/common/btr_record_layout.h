// The record layout of an old installation's market-data index,
// DataTables\Q_IDX1.BTR: a file of fixed records of 341 bytes without a
// header, each naming a market-data folder ("X:\...\", with its trailing
// backslash) in a path field of 255 bytes at offset 31, in Windows-1252.
// The other fields of a record are carried along unread.
//
// The path field's two rules:
// - as written: the path, blank-padded to the field's length (cut at it);
// - as read: the path ends before the trailing blanks, or at a zero byte.
#pragma once

#include <cstddef>

namespace common::btr {

// The index, from an installation's folder (ended by a backslash).
inline constexpr char kIndexFile[] = "DataTables\\Q_IDX1.BTR";

inline constexpr std::size_t kRecordLength = 341;
inline constexpr std::size_t kPathOffset = 31;
inline constexpr std::size_t kPathLength = 255;

// What fills the path field after the path, as written.
inline constexpr char kPathPadding = ' ';
// Where a path read from the field may end before its blanks.
inline constexpr char kPathEnd = '\0';

}  // namespace common::btr
