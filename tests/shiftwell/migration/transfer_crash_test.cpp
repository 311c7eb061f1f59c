// A transfer killed in the middle leaves the new database as the fresh
// template, which Access tools still open, and the next run starts again
// from the template and completes.
#include <csignal>

#include "migration_test_support.h"

namespace migtest {
namespace {

using TransferCrash = MigrationSandbox;

std::vector<world::Record> manyOrders(int count) {
    std::vector<world::Record> orders;
    for (int i = 0; i < count; ++i) {
        world::Record order = world::worldOrders(1)[static_cast<std::size_t>(i % 6)];
        for (auto& [column, value] : order) {
            if (column == "OrderID") value = jet::Value::longInteger(i + 1);
        }
        orders.push_back(std::move(order));
    }
    return orders;
}

TEST_F(TransferCrash, AKillInTheMiddleLeavesTheTemplate) {
    writeOldOrders(manyOrders(300));
    placeTemplate();
    const auto oldBytes = bytes(kOldDb);

    EXPECT_EXIT(
        {
            int copied = 0;
            view.onDoEvents = [&copied] {
                if (++copied == 150) std::raise(SIGKILL);
            };
            migration->TransferRecords();
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(bytes(kNewDb), bytes(kTemplate));
    EXPECT_EQ(bytes(kOldDb), oldBytes);
    const Exported left = mdbExport(box.host(kNewDb), "Orders");
    EXPECT_EQ(left.status, 0);
    EXPECT_TRUE(left.rows.empty());

    // The next run: validateMDB and the transfer again.
    ASSERT_FALSE(migration->validateMDB());
    ASSERT_FALSE(migration->TransferRecords());
    EXPECT_FALSE(box.exists("D:\\Q\\QuorvantaNew.mdb.transfer"));
    expectSameOrders(box.host(kOldDb), box.host(kNewDb));
}

}  // namespace
}  // namespace migtest
