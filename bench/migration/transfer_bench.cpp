// TransferRecords of an old database's orders into a copy of the template,
// in a sandbox machine, through the headless view of `shiftwell
// --unattended` (every list line formatted and written to a stream that
// drops it, so the figure is the transfer's and not the terminal's).
//
//   bench_migration_transfer OLD.mdb TEMPLATE.mdb
//
// Prints the seconds the transfer took; exits 1 when it failed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <iostream>

#include "platform/special_folders.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/run/run_context.h"
#include "shiftwell/unattended/unattended_view.h"
#include "world/sandbox.h"

namespace {

class DroppingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_migration_transfer OLD.mdb TEMPLATE.mdb\n";
        return 2;
    }
    world::Sandbox box = world::Sandbox::create("bench-migration");
    box.makeFolder("C:\\Upgrade");
    box.makeFolder("D:\\Q");
    std::filesystem::copy_file(argv[1], box.host("D:\\Q\\Quorvanta.mdb"));
    std::filesystem::copy_file(argv[2], box.host("D:\\Q\\QuorvantaNew.mdb"));
    auto fs = box.fileSystem();
    fs->setCurrentDirectory("C:\\Upgrade");
    const platform::SpecialFolders special{platform::Settings{}};
    DroppingBuffer dropped;
    std::ostream discard(&dropped);
    shiftwell::UnattendedView view(discard, discard);
    shiftwell::RunContext context(*fs, special, "C:\\Upgrade", view);
    context.m_AppPath = "C:\\Upgrade\\";
    context.m_InstPath = "D:\\Q\\";
    shiftwell::migration::Migration migration(context);

    const auto start = std::chrono::steady_clock::now();
    const bool failed = migration.TransferRecords();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed || migration.m_DbOpenFl) {
        std::cerr << "bench_migration_transfer: the transfer failed\n";
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}
