// map_export MODULE: prints the register map of MODULE ("Tarvic_BASE", "Tarvic_KP0", ..., or the
// older base map "board_io.Tarvic_BASE") as JSON lines. Exit code 2 for a wrong call or an unknown
// module.

#include <exception>
#include <iostream>

#include "map_export.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: map_export MODULE_NAME\n";
        return 2;
    }
    try {
        return tarvic::map_export::export_module(argv[1], std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "map_export: " << e.what() << "\n";
        return 1;
    }
}
