// Stands in for the board's firmware programming tool in tests: records how it was started, its
// working folder and then each argument on a line of its own, in "started.txt" beside itself,
// after saying on standard error that it started.

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(argv[0]).parent_path();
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
