/*
 * Tests how the TARVIC_EXTRA_PORTS text is parsed into port_info records, and that
 * native_port_system adds those records to the ports it lists.
 */
#include <gtest/gtest.h>

#include "link/serial_port.h"

namespace {

using tarvic::port_info;

// Items are split on ';', with spaces trimmed and empty items skipped. The ids are hex, with or
// without 0x, in path=vid:pid form. A five-digit id, a non-hex id, an empty path, a missing '=' or
// a missing ':' rejects the item, and good items beside it are still kept.
TEST(ExtraPorts, ParsesGoodItemsAndRejectsBadOnes) {
    struct item_case {
        std::string text;
        std::vector<port_info> ports;
        std::vector<std::string> rejected;
    };
    const std::vector<item_case> cases = {
        {"", {}, {}},
        {"/dev/pts/5=1272:8005", {{"/dev/pts/5", 0x1272, 0x8005}}, {}},
        {" /dev/a=0x1272:0X8005 ; /dev/b=1:2;", {{"/dev/a", 0x1272, 0x8005}, {"/dev/b", 1, 2}}, {}},
        {"/dev/a=1272", {}, {"/dev/a=1272"}},
        {"/dev/a=12720:1;/dev/b=zz:1;=1:2;/dev/c",
         {},
         {"/dev/a=12720:1", "/dev/b=zz:1", "=1:2", "/dev/c"}},
        {"/dev/ok=a:b;bad", {{"/dev/ok", 0xa, 0xb}}, {"bad"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rejected;
        EXPECT_EQ(tarvic::parse_extra_ports(c.text, &rejected), c.ports) << c.text;
        EXPECT_EQ(rejected, c.rejected) << c.text;
    }
}

TEST(ExtraPorts, NativeListIncludesDeclaredPorts) {
    // The variable is set before the list is built. The junk item is rejected without losing the
    // declared port.
    setenv("TARVIC_EXTRA_PORTS", "/dev/pts/77=1272:8005;junk", 1);
    tarvic::native_port_system ports;
    auto listed = ports.list_ports();
    unsetenv("TARVIC_EXTRA_PORTS");
    EXPECT_NE(std::find(listed.begin(), listed.end(), port_info{"/dev/pts/77", 0x1272, 0x8005}),
              listed.end());
}

}  // namespace
