// qv_make_samples DIST: writes the delivered sample files into DIST.
#include <iostream>

#include "shiftwell/samples/sample_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qv_make_samples DIST_FOLDER\n";
        return 2;
    }
    try {
        samples::writeDeliveredSamples(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "qv_make_samples: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
