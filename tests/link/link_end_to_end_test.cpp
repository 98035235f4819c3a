// The whole client over the tarvic-board-sim program on a pseudo-terminal, found through
// TARVIC_EXTRA_PORTS like a USB board.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "link/evb7315_connect.h"
#include "link/link_errors.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"

namespace tarvic {
namespace {

// Runs the board program; its first line of output is the terminal's path.
class board_sim_process {
  public:
    explicit board_sim_process(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(TARVIC_BOARD_SIM)};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TARVIC_BOARD_SIM, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~board_sim_process() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::close(out_);
    }

    // The first line of output, waiting at most five seconds for it.
    std::string first_line() {
        std::string line;
        char c = 0;
        while (line.empty() || line.back() != '\n') {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0 || ::read(out_, &c, 1) != 1)
                break;
            line += c;
        }
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST(LinkEndToEnd, ReadsAndWritesTheChipOverAPseudoTerminal) {
    board_sim_process sim({"--edition", "WQ2"});
    auto path = sim.first_line();
    ASSERT_FALSE(path.empty());
    ::setenv("TARVIC_EXTRA_PORTS", (path + "=1272:8005").c_str(), 1);
    board_serial_info record;
    auto wrapper = std::make_shared<robust_serial>(board_connect_function(record));
    SMBus_Tramlet_interface link(wrapper);
    ::unsetenv("TARVIC_EXTRA_PORTS");

    EXPECT_EQ(record.edition_code(), "WQ2");
    EXPECT_EQ(link.write_word(0x68, 0x1A, 0x0015), 0x0015);
    EXPECT_EQ(link.read_word(0x68, 0x1A), 0x0015);
    auto words = link.read_word_list(0x68, {0x1A, 0x1F, 0x00});
    EXPECT_EQ(std::get<int>(words.at(0x1A)), 0x0015);
    EXPECT_TRUE(std::holds_alternative<error_ptr>(words.at(0x00)));  // no register there
    EXPECT_FALSE(link.read_smbalert());
    EXPECT_EQ(wrapper->port(), path);
}

}  // namespace
}  // namespace tarvic
