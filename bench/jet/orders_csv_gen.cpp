// Writes N rows of the orders table (the sixteen columns the record
// transfer copies) in the canonical CSV form, the same rows for the same N.
// Usage: jet_bench_orders_csv N
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jet_bench_orders_csv N\n");
        return 2;
    }
    const long rows = std::strtol(argv[1], nullptr, 10);
    static const char* symbols[] = {"ES", "NQ", "CL", "GC", "ZB", "6E", "YM", "SI", "HG", "ZC"};
    std::printf(
        "CreationDate,Symbol,Contract,SystemNumber,PositionSize,price,LatestClose,risk,QuorID,"
        "AccountID,ParentAccountID,ActionID,PurposeID,TypeID,OrderID,IsActivePosition\n");
    unsigned long long state = 88172645463325252ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (long i = 0; i < rows; ++i) {
        const int day = static_cast<int>(i % 28) + 1;
        const int month = static_cast<int>(i / 28 % 12) + 1;
        const int year = 2000 + static_cast<int>(i / 336 % 25);
        const double price = static_cast<double>(next() % 100000000) / 1000.0;
        const double close = price + static_cast<double>(next() % 20000) / 1000.0 - 10.0;
        const double risk = static_cast<double>(next() % 1000000) / 100.0;
        std::printf("\"%04d-%02d-%02d %02ld:%02ld:00\",\"%s\",\"%s %04d-%02d contract\",%ld,%ld,%.16g,%.16g,%.16g,"
                    "%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld\n",
                    year, month, day, i % 24, i % 60, symbols[i % 10], symbols[(i + 3) % 10], year, month,
                    i % 50 + 1, static_cast<long>(next() % 200) - 100, price, close, risk, i + 1, i % 97 + 1,
                    i % 13, i % 5, i % 7, i % 3, 1000000 + i, i % 2);
    }
    return std::ferror(stdout) ? 1 : 0;
}
