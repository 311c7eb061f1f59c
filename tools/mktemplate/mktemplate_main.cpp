// mktemplate: writes the new-layout template database.
//
//   mktemplate FILE     (FILE is replaced as a whole, or left as it was)
#include <iostream>
#include <string>

#include "jet/create_database.h"
#include "layouts/quorvanta_layouts.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: mktemplate FILE\n"
                     "  writes the new-layout template QuorvantaNew.mdb to FILE\n";
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    const jet::Status created = jet::createDatabase(argv[1], layouts::newLayoutSchema());
    if (!created) {
        std::cerr << "mktemplate: " << created.error().message() << "\n";
        return 1;
    }
    return 0;
}
