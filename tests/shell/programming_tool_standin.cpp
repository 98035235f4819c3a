// Stands in for the board's firmware programming tool in tests: records how it was started, its
// working folder and then each argument on a line of its own, in "started.txt" beside itself,
// after saying on standard error that it started. Beforehand it lists, in "descriptors.txt",
// the descriptors beyond its standard ones that it was given, a line each.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "descriptors.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const std::vector<std::string> given = tarvic::testing::descriptors_held();
    const fs::path folder = fs::absolute(argv[0]).parent_path();
    {
        std::ofstream out(folder / "descriptors.txt", std::ios::binary);
        for (const std::string& held : given) {
            out << held << '\n';
        }
    }
    const fs::path part = folder / "started.part";
    {
        std::ofstream out(part, std::ios::binary);
        out << fs::current_path().string() << '\n';
        for (int i = 1; i < argc; ++i) {
            out << argv[i] << '\n';
        }
    }
    std::cerr << "programming tool started" << std::endl;
    fs::rename(part, folder / "started.txt");  // appears whole
    return 0;
}
