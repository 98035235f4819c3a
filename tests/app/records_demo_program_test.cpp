// tarvic-records-demo: its steps and the printed forms of their values.
#include <gtest/gtest.h>

#include "child_program.h"

namespace {

// The demo's whole output must match exactly, so any change to a printed form, a step or their
// order fails the test.
TEST(RecordsDemo, PrintsEveryStepWithItsValue) {
    tarvic::testing::child_program demo(TARVIC_RECORDS_DEMO, {});
    // The same sample is read twice: once as tramlet_packet, whose round trip through to_bytes
    // must give it back, and once as time_pkt, whose first field holds the same 20822 that
    // tramlet_packet shows as sop.
    EXPECT_EQ(demo.read_rest(),
              "tramlet_packet: class tramlet_packet('>', [('sop', 'H'), ('src_id', 'H'), "
              "('dest_id', 'H'), ('length', 'H'), ('dataAndCRC16', None)])\n"
              "Executed statement:\n"
              "    auto p = tramlet_packet->from_bytes(sample)\n"
              "p: tramlet_packet(sop=20822, src_id=32769, dest_id=32, length=10, "
              "dataAndCRC16=b'\\r\\x01h\\x1a\\x00\\x15\\x00\\x00\\x00\\x07\\x85|')\n"
              "p.to_bytes(): b'QV\\x80\\x01\\x00 \\x00\\n\\r\\x01h\\x1a\\x00\\x15\\x00\\x00\\x00"
              "\\x07\\x85|'\n"
              "p.to_bytes() == sample: true\n"
              "\n"
              "Executed statement:\n"
              "    std::cout << '\\n'\n"
              "Executed statement:\n"
              "    auto t = time_pkt->make({32769, 7, 1500000, 1, 13, byte_string{'A', 'B'}})\n"
              "Executed statement:\n"
              "    auto tb = t.to_bytes()\n"
              "Executed statement:\n"
              "    auto t2 = time_pkt->from_bytes(tb)\n"
              "t2 == t: true\n"
              "time_pkt->from_bytes(sample): time_pkt(src_ID=20822, trans_ID=2147549216, "
              "microsecs=658689, verb=104, noun=26, "
              "extrabytes=b'\\x00\\x15\\x00\\x00\\x00\\x07\\x85|')\n");
    // The exit code is checked only after the whole output has been read.
    EXPECT_EQ(demo.exit_code(), 0);
}

}  // namespace
