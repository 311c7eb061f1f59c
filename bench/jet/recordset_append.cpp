// Appends N records to the Orders table of FILE the way the record transfer
// does: through a recordset, AddNew, a value per column, Update (one write
// transaction each). Prints the seconds it took.
// Usage: jet_bench_recordset_append FILE N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jet/database.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jet_bench_recordset_append FILE N\n");
        return 2;
    }
    const long rows = std::strtol(argv[2], nullptr, 10);
    auto database = jet::Database::open(argv[1], jet::OpenMode::ReadWrite);
    if (!database) {
        std::fprintf(stderr, "%s\n", database.error().message().c_str());
        return 1;
    }
    auto recordset = (*database)->openRecordset("Orders", jet::LockType::Optimistic);
    if (!recordset) {
        std::fprintf(stderr, "%s\n", recordset.error().message().c_str());
        return 1;
    }
    const char* longColumns[] = {"SystemNumber", "PositionSize", "QuorID",   "AccountID",
                                 "ParentAccountID", "ActionID", "PurposeID", "TypeID", "OrderID"};
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < rows; ++i) {
        jet::Status status = recordset->addNew();
        auto set = [&](const char* column, jet::Value value) {
            if (status) status = recordset->setField(column, std::move(value));
        };
        set("CreationDate", jet::Value::dateTime({36526.0 + static_cast<double>(i % 9000) / 3.0}));
        set("Symbol", jet::Value::text(i % 2 == 0 ? "ES" : "NQ"));
        set("Contract", jet::Value::text("GC 2000-01 contract " + std::to_string(i % 1000)));
        for (const char* column : longColumns) {
            set(column, jet::Value::longInteger(static_cast<int32_t>(i % 100000)));
        }
        set("price", jet::Value::real(85358.512 + static_cast<double>(i)));
        set("LatestClose", jet::Value::real(3728.306 - static_cast<double>(i)));
        set("risk", jet::Value::real(2393.12));
        set("IsActivePosition", jet::Value::boolean(i % 2 == 0));
        if (status) status = recordset->update();
        if (!status) {
            std::fprintf(stderr, "%s\n", status.error().message().c_str());
            return 1;
        }
    }
    if (jet::Status closed = (*database)->close(); !closed) {
        std::fprintf(stderr, "%s\n", closed.error().message().c_str());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
    return 0;
}
