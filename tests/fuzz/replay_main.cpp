// Runs a fuzz target over every file of the corpora named on the command line, or of its own seed
// corpus when none is named, as ctest does with every build; a failed property aborts with the
// file's name printed first.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> corpora(argv + 1, argv + argc);
    if (corpora.empty())
        corpora.emplace_back(TARVIC_SEED_CORPUS);
    int replayed = 0;
    for (const auto& corpus : corpora) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(corpus)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::fprintf(stderr, "%s\n", file.c_str());
            std::ifstream in(file, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;  // an empty corpus is a mistake, not a pass
}
