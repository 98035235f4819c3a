#include "link/robust_serial.h"

#include <gtest/gtest.h>

#include "fake_port.h"
#include "link/link_errors.h"

namespace tarvic {
namespace {

using testing::bytes;
using testing::fake_port;

// A connect function that hands out the prepared ports in turn, then nothing.
struct connector {
    std::vector<std::shared_ptr<fake_port>> ports;
    std::vector<bool> raise;  // per call: throw port_error instead
    int calls = 0;
    robust_serial::connect_function function() {
        return [this](std::shared_ptr<serial_port>) -> std::shared_ptr<serial_port> {
            auto n = static_cast<std::size_t>(calls++);
            if (n < raise.size() && raise[n])
                throw port_error("port is busy");
            return n < ports.size() ? ports[n] : nullptr;
        };
    }
    std::shared_ptr<fake_port> add(const std::string& name) {
        auto p = std::make_shared<fake_port>();
        p->device = name;
        ports.push_back(p);
        return p;
    }
};

TEST(RobustSerial, PortNameIsRecordedByTheFirstOperation) {
    connector c;
    auto p = c.add("COM3");
    robust_serial s(c.function());
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(s.port(), "");
    p->feed({1});
    EXPECT_EQ(s.read(1), (bytes{1}));
    EXPECT_EQ(s.port(), "COM3");
}

// Lent to the firmware programming tool, the port must stay closed: a write still waiting must
// not take the board back from the tool.
TEST(RobustSerial, AReleasedPortStaysClosedUntilReclaimed) {
    connector c;
    auto first = c.add("COM3");
    auto second = c.add("COM4");
    robust_serial s(c.function());
    s.release_port();
    EXPECT_FALSE(first->is_open());
    EXPECT_THROW(s.write(bytes{7}), no_serial_object);
    EXPECT_FALSE(s.reconnect());
    EXPECT_EQ(c.calls, 1);  // nothing asked for a port while it was lent
    s.reclaim_port();
    EXPECT_EQ(s.write(bytes{7}), 1u);
    EXPECT_EQ(second->writes.size(), 1u);
}

TEST(RobustSerial, PortClosedFromOutsideIsReplacedBeforeTheWrite) {
    connector c;
    auto first = c.add("COM3");
    auto second = c.add("COM4");
    robust_serial s(c.function());
    s.set_read_timeout(port_duration(0.02));
    s.set_write_timeout(port_duration(0.3));
    first->close();
    EXPECT_EQ(s.write(bytes{7}), 1u);
    EXPECT_EQ(second->writes.size(), 1u);
    EXPECT_EQ(s.port(), "COM4");
    // The new port got the remembered time-outs: no port of the link blocks for ever.
    EXPECT_EQ(second->timeouts.read, port_duration(0.02));
    EXPECT_EQ(second->timeouts.write, port_duration(0.3));
}

TEST(RobustSerial, PortErrorReconnectsOnceAndRepeatsTheOperation) {
    connector c;
    auto first = c.add("COM3");
    auto second = c.add("COM4");
    robust_serial s(c.function());
    first->write_timeouts = 1;
    EXPECT_EQ(s.write(bytes{1, 2}), 2u);
    EXPECT_EQ(c.calls, 2);
    EXPECT_EQ(first->write_calls, 1);
    EXPECT_FALSE(first->is_open());
    EXPECT_EQ(second->write_calls, 1);
}

TEST(RobustSerial, WithoutANewBoardTheFirstPortErrorReachesTheCaller) {
    connector c;
    auto first = c.add("COM3");
    robust_serial s(c.function());
    first->gone = true;
    try {
        s.read(1);
        FAIL();
    } catch (const port_error& e) {
        EXPECT_STREQ(e.what(), "port COM3 is gone");
    }
    EXPECT_THROW(s.read(1), no_serial_object);
}

TEST(RobustSerial, WithoutAnyPortTimeoutsAnswerFromMemory) {
    connector c;
    c.raise = {true};
    robust_serial s(c.function());  // the port error of the first scan is not raised
    EXPECT_FALSE(s.read_timeout());
    s.set_read_timeout(port_duration(0.1));
    EXPECT_EQ(s.read_timeout(), port_duration(0.1));
    try {
        s.write(bytes{1});
        FAIL();
    } catch (const no_serial_object& e) {
        EXPECT_STREQ(e.what(), "No serial connection");
    }
    EXPECT_THROW(s.set_read_timeout(port_duration(-1)), assertion_failure);
    EXPECT_THROW(s.set_read_timeout(std::nullopt), assertion_failure);
}

TEST(RobustSerial, ConnectFunctionErrorReachesTheCaller) {
    connector c;
    c.raise = {false, true};
    robust_serial s(c.function());
    EXPECT_THROW(s.bytes_waiting(), port_error);
}

}  // namespace
}  // namespace tarvic
