// The sixteen columns of an order that the transfer copies, in the order it
// sets them: read by the first name from the old record, written under the
// second into the new one (the engine matches names without regard to case).
#pragma once

#include <array>

namespace shiftwell::migration {

struct OrderColumn {
    const char* readFrom;
    const char* writeTo;
};

inline constexpr std::array<OrderColumn, 16> kOrderColumns{{
    {"CreationDate", "CreationDate"},
    {"Symbol", "symbol"},
    {"Contract", "Contract"},
    {"SystemNumber", "SystemNumber"},
    {"PositionSize", "PositionSize"},
    {"price", "price"},
    {"LatestClose", "LatestClose"},
    {"risk", "risk"},
    {"QuorID", "QuorID"},
    {"AccountID", "AccountID"},
    {"ParentAccountID", "ParentAccountID"},
    {"ActionID", "ActionID"},
    {"PurposeID", "PurposeID"},
    {"TypeID", "TypeID"},
    {"OrderID", "OrderID"},
    {"IsActivePosition", "IsActivePosition"},
}};

}  // namespace shiftwell::migration
