#include "write/bulk_append.h"

namespace jet::wr {

namespace {

const TableDefinition& writable(const TableDefinition& definition) {
    refuseUnwritableTable(definition);
    return definition;
}

}  // namespace

BulkAppend::BulkAppend(PageFile& file, const FormatLayout& layout, TableDefinition definition)
    : definition_(std::move(definition)),
      tx_(file, layout),
      appender_(tx_, writable(definition_), readLongValueMaps(tx_, definition_)),
      indexes_(tx_, definition_),
      record_(definition_.columns.size()) {}

void BulkAppend::store() { indexes_.add(record_, appender_.append(record_)); }

void BulkAppend::finish() {
    indexes_.finish();
    appender_.finish();
    tx_.commit();
}

}  // namespace jet::wr
