// Runs a fuzz target over the inputs named on the command line, each a file or a folder of them
// (a corpus), or over its own seed corpus when none is named, as ctest does with every build. A
// failed property aborts with the input's name printed first; a path that is neither a file nor
// a folder ends the run with a message saying so.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files that a path names, in order: itself, or the files of its folder. Empty, with a
// message, when it is neither.
bool inputs_of(const fs::path& path, std::vector<fs::path>& files) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        files.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) {
        std::fprintf(stderr, "%s: neither a file nor a folder of inputs\n", path.c_str());
        return false;
    }
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(path, error)) {
        if (entry.is_regular_file())
            found.push_back(entry.path());
    }
    if (error) {
        std::fprintf(stderr, "%s: cannot read the folder: %s\n", path.c_str(),
                     error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> paths(argv + 1, argv + argc);
    if (paths.empty())
        paths.emplace_back(TARVIC_SEED_CORPUS);
    std::vector<fs::path> files;
    for (const auto& path : paths) {
        if (!inputs_of(path, files))
            return 2;
    }
    for (const auto& file : files) {
        std::fprintf(stderr, "%s\n", file.c_str());
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return files.empty() ? 1 : 0;  // an empty corpus is a mistake, not a pass
}
