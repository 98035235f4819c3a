#pragma once
// A program with a window (tarvic-gui, tarvic-register-browser) run headless as a child process,
// in a folder of its own (its working folder and TARVIC_HOME), on a simulated board of its own,
// with the soak driver loaded to act as its user: what the test writes to the child's input is
// the driver's commands.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_program.h"
#include "forked_child.h"

namespace tarvic::testing {

class program_on_board {
  public:
    program_on_board(const char* path, const char* edition)
        : board_(TARVIC_BOARD_SIM, {"--edition", edition}) {
        const std::string pty = board_.read_line();
        if (pty.empty()) {
            throw std::runtime_error("the simulated board named no terminal");
        }
        char folder_name[] = "/tmp/program_on_board_XXXXXX";
        if (!::mkdtemp(folder_name)) {
            throw std::runtime_error("no folder for the program");
        }
        folder_ = folder_name;
        // Built before the fork: the child only changes folder and starts the program. The
        // test's own values stand in place of any the developer exported.
        env_ = child_environment({
            "TARVIC_EXTRA_PORTS=" + pty + "=1272:8005",
            "TARVIC_HOME=" + folder_.string(),
            "QT_QPA_PLATFORM=offscreen",
            std::string("QT_PLUGIN_PATH=") + TARVIC_SOAK_PLUGINS,
            "QT_QPA_GENERIC_PLUGINS=tarvic-soak-driver",
        });
        args_ = {path};
        const auto argv = exec_pointers(args_);
        const auto envp = exec_pointers(env_);
        running_ = std::make_unique<forked_child>([&] {
            if (::chdir(folder_.c_str()) == 0) {
                ::execve(path, argv.data(), envp.data());
            }
            ::_exit(127);
        });
    }
    ~program_on_board() {
        running_.reset();
        std::filesystem::remove_all(folder_);
    }
    program_on_board(const program_on_board&) = delete;
    program_on_board& operator=(const program_on_board&) = delete;

    forked_child& program() { return *running_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    child_program board_;
    std::filesystem::path folder_;
    std::vector<std::string> env_;
    std::vector<std::string> args_;
    std::unique_ptr<forked_child> running_;
};

}  // namespace tarvic::testing
