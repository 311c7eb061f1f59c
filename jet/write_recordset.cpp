// The write operations of Recordset. Placeholders until the writing side of
// the engine fills them in.
#include "jet/recordset.h"

namespace jet {

Status Recordset::deleteCurrent() { return recordsetError("Delete", "not supported yet"); }

Status Recordset::addNew() { return recordsetError("AddNew", "not supported yet"); }

Status Recordset::setField(std::string_view column, Value) {
    return recordsetError("setting field '" + std::string(column) + "'", "not supported yet");
}

Status Recordset::update() { return recordsetError("Update", "not supported yet"); }

}  // namespace jet
