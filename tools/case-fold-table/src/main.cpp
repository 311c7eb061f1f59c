// generate-case-fold-table [FILE]: writes the table to FILE, else to stdout.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "case_fold_table/table_source.h"

int main(int argc, char** argv) {
    // More than one argument is a usage error with status 2; no argument writes to standard
    // output.
    if (argc > 2) {
        std::cerr << "usage: generate-case-fold-table [FILE]\n";
        return 2;
    }
    const std::string text = case_fold_table::tableSource();
    if (argc == 1) {
        std::cout << text;
        return std::cout ? 0 : 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    // Closing flushes the file, so a failed write shows in the stream state checked next.
    out.close();
    if (!out) {
        std::cerr << "generate-case-fold-table: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
