/*
 * Drives background_worker through the traffic functions of a fake chip and checks what reaches
 * the chip, in what order, and which answers come back. Reads, writes and dumps are posted to a
 * queue. Calling stop() before start() keeps every post waiting until restart(), so a test can
 * build a queue and then let it run. Answers arrive as Qt signals caught by thread_spy. close()
 * makes the waiting writes and skips reads, and tests call it before looking at answers made on
 * the worker's thread. Failed writes reach write_failed and the console, in words from
 * write_failure_words.
 */
#include "browser/background_worker.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>

#include "browser/write_failure_words.h"
#include "core/console.h"
#include "engine/engine_errors.h"
#include "link/link_errors.h"
#include "link/serial_port.h"
#include "link/structtuple.h"
#include "shell_fixture.h"
#include "thread_spy.h"

namespace tarvic {
namespace {

// Chip traffic that records what the worker did; a read can be held at a gate, a write can fail.
struct fake_chip {
    // Guards done, since traffic runs on the worker's thread while history() is read from the
    // test's thread.
    std::mutex mutex;
    std::vector<std::string> done;
    // Each read takes one permit first; a test that acquires all 1000 holds every read inside
    // traffic until it releases some.
    QSemaphore gate{1000};
    // Called before the write is recorded, so a write that throws never shows in done.
    std::function<void(const std::string&)> fail_write;
    // Called after the gate, so it throws from inside a read the worker has already taken.
    std::function<void()> fail_read;

    worker_traffic traffic() {
        // Each read answers 7 for every name; repeated names collapse into one map entry, while
        // joined keeps the names in the order they were passed.
        return {[this](const read_list& names) {
                    gate.acquire();
                    if (fail_read) {
                        fail_read();
                    }
                    channel_data_map answer;
                    std::string joined = "read";
                    for (const auto& name : names) {
                        answer[name] = 7;
                        joined += " " + name;
                    }
                    record(joined);
                    return answer;
                },
                [this](const std::string& name, const value& raw) {
                    if (fail_write) {
                        fail_write(name);
                    }
                    record("write " + name + "=" + to_text(raw));
                }};
    }
    void record(const std::string& what) {
        std::lock_guard lock(mutex);
        done.push_back(what);
    }
    std::vector<std::string> history() {
        std::lock_guard lock(mutex);
        return done;
    }
};

using testing::console_capture;
using testing::thread_spy;

TEST(BackgroundWorker, PostingWhileStoppedNeverBlocksAndKeepsEveryWriteInOrder) {
    fake_chip chip;
    background_worker worker(chip.traffic());
    // Stopping before start leaves the worker paused, so every post below waits until restart.
    worker.stop();
    worker.start();
    thread_spy<channel_data_map> answers(&worker, &background_worker::channel_data_ready);

    worker.read_channel_list({"vin", "vbat"});
    worker.read_channel_list({"vbat", "vin", "vin"});  // the same set: merged
    worker.read_channel_list({"vbat"});                // a subset: posted
    worker.write_channel_list({{"vin_lo_alert_limit", 0}});
    worker.read_channel_list({"vin", "vbat"});  // must see the write: posted behind it
    for (int i = 1; i < 20; ++i) {              // far more than the nominal five waiting
        worker.write_channel_list({{"vin_lo_alert_limit", i}});
    }
    // Trace: the first read, the read of vbat, the first write, the read behind it and 19 more
    // writes; the second post merged into the first, so 4 + 19 = 23.
    EXPECT_EQ(worker.waiting(), 23u);

    worker.restart();
    // Three reads emit answers; the merged pair answers only once.
    ASSERT_TRUE(answers.wait_for(3));
    // close lets the remaining writes finish before the history is read.
    worker.close();
    std::vector<std::string> expected = {"read vin vbat", "read vbat", "write vin_lo_alert_limit=0",
                                         "read vin vbat"};
    for (int i = 1; i < 20; ++i) {
        expected.push_back("write vin_lo_alert_limit=" + std::to_string(i));
    }
    EXPECT_EQ(chip.history(), expected);
}

TEST(BackgroundWorker, OnlyWaitingReadsAreComparedNotTheOneInProgress) {
    fake_chip chip;
    // With all permits taken, the first read blocks inside traffic and leaves the queue empty.
    chip.gate.acquire(1000);
    background_worker worker(chip.traffic());
    worker.start();
    thread_spy<channel_data_map> answers(&worker, &background_worker::channel_data_ready);
    worker.read_channel_list({"vin"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.waiting() == 0; }, 5000));
    // Merging compares only with requests still waiting; the read blocked in traffic is not among
    // them.
    worker.read_channel_list({"vin"});  // equal to the read in progress: still posted
    EXPECT_EQ(worker.waiting(), 1u);
    // Two permits: one for the blocked read and one for the read posted after it.
    chip.gate.release(2);
    ASSERT_TRUE(answers.wait_for(2));
}

TEST(BackgroundWorker, StopTakesEffectAfterTheRequestInProgressAndRestartIsNeverLost) {
    fake_chip chip;
    chip.gate.acquire(1000);
    background_worker worker(chip.traffic());
    worker.start();
    thread_spy<channel_data_map> answers(&worker, &background_worker::channel_data_ready);
    worker.read_channel_list({"vin"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.waiting() == 0; }, 5000));
    // stop() while the read of vin is blocked: that read finishes, and then the worker pauses.
    worker.stop();
    worker.read_channel_list({"vbat"});
    chip.gate.release(1000);
    ASSERT_TRUE(answers.wait_for(1));
    EXPECT_EQ(worker.waiting(), 1u);  // the worker paused after the read in progress

    // Repeated 200 times so that a lost restart would show as a worker left stopped.
    for (int i = 0; i < 200; ++i) {  // a restart right after a stop always takes effect
        worker.stop();
        worker.restart();
    }
    // The count is cumulative: the vin answer plus the vbat read that waited through the pause.
    ASSERT_TRUE(answers.wait_for(2));
    EXPECT_TRUE(worker.running());
}

TEST(BackgroundWorker, CloseWritesWhatWaitsAndSkipsReads) {
    fake_chip chip;
    background_worker worker(chip.traffic());
    worker.stop();
    worker.start();
    worker.read_channel_list({"vin"});
    worker.write_channel_list({{"en_vin_lo_alert", 1}});
    // The waiting read of vin is dropped; only the write reaches the chip.
    worker.close();
    EXPECT_EQ(chip.history(), std::vector<std::string>{"write en_vin_lo_alert=1"});
}

TEST(BackgroundWorker, AFailedReadMapsEveryNameToTheSameError) {
    fake_chip chip;
    chip.fail_read = [] { throw receive_timeout("No timely response packet from demoboard"); };
    background_worker worker(chip.traffic());
    worker.start();
    thread_spy<channel_data_map> answers(&worker, &background_worker::channel_data_ready);
    // Three names but two distinct: the map holds vin and vbat, both pointing to one shared error
    // object.
    worker.read_channel_list({"vin", "vbat", "vin"});
    ASSERT_TRUE(answers.wait_for(1));
    worker.close();  // the answer was made on the worker's thread: it is done with it
    const auto map = std::get<0>(answers.at(0));
    ASSERT_EQ(map.size(), 2u);
    ASSERT_TRUE(map.at("vin").is_error());
    EXPECT_STREQ(map.at("vin").error()->kind(), "receive_timeout");
    EXPECT_EQ(map.at("vin").error(), map.at("vbat").error());
}

TEST(BackgroundWorker, EachDumpAnswerCarriesItsOwnTarget) {
    fake_chip chip;
    background_worker worker(chip.traffic());
    worker.stop();
    worker.start();
    thread_spy<dump_answer> answers(&worker, &background_worker::dump_data_ready);
    // The dump lists a channel and a register; its answer maps both, keyed by name, to 7.
    worker.dump_channel_list({{"vin", "VIN_REG"}, "first.txt"});
    worker.read_channel_list({"vin"});
    // A read between the two dumps does not mix their targets: each answer keeps the file it was
    // posted with.
    worker.dump_channel_list({{"vbat"}, "second.txt"});
    worker.restart();
    ASSERT_TRUE(answers.wait_for(2));
    worker.close();
    const auto first = std::get<0>(answers.at(0));
    const auto second = std::get<0>(answers.at(1));
    EXPECT_EQ(first.target, "first.txt");
    EXPECT_EQ(first.data, (channel_data_map{{"VIN_REG", 7}, {"vin", 7}}));
    EXPECT_EQ(second.target, "second.txt");
    EXPECT_EQ(second.data, (channel_data_map{{"vbat", 7}}));
}

// A refusal of the board is reported as the failed write it is; only what is none of the
// board's own failures is "unexpected".
TEST(BackgroundWorker, AFailedWriteAbandonsTheRestOfItsListAndTheWorkerGoesOn) {
    // raise throws the failure, advice is the console text expected, and unexpected marks the
    // kinds printed as an unexpected exception.
    struct case_t {
        std::function<void()> raise;
        std::string advice;
        bool unexpected = false;
    };
    // Port and connection failures give advice about the board, and i2c, PEC and receive timeouts
    // name the failed write. A plain timeout reads as unconfirmed. link_value_error and
    // std::runtime_error fall through as unexpected, the latter printed as exception('map::at').
    const std::vector<case_t> cases = {
        {[] { throw port_error("device reports readiness to read but returned no data"); },
         "I don't see any QLV/NVQ demoboards connected right now. \n    Please plug one in and "
         "retry your write."},
        {[] { throw port_error("could not open port COM3: Access is denied."); },
         "Another program (e.g. another GUI instance?) is already connected to the demoboard.\n"
         "    Please exit that program and retry your write"},
        {[] {
             throw port_busy("/dev/ttyACM0",
                             "port is busy: /dev/ttyACM0: Resource temporarily unavailable");
         },
         "Another program (e.g. another GUI instance?) is already connected to the demoboard.\n"
         "    Please exit that program and retry your write"},
        {[] { throw no_serial_object("No serial connection"); },
         "I don't see any QLV/NVQ demoboards connected right now. \n    Please plug one in and "
         "retry your write."},
        {[] { throw write_timeout_error("Write timeout"); }, "No connection to QLV/NVQ demoboard."},
        {[] { throw i2c_error("i2c NACK or error"); },
         "Write of second failed: i2c_error('i2c NACK or error')"},
        {[] { throw PEC_error("PEC error"); }, "Write of second failed: PEC_error('PEC error')"},
        {[] { throw receive_timeout("No timely response packet from demoboard"); },
         "Write of second failed: receive_timeout('No timely response packet from demoboard')"},
        {[] { throw timeout("No timely response packet from demoboard"); },
         "Write of second unconfirmed: the board did not answer in time"},
        {[] { throw link_value_error("value too big for its field"); },
         "Unexpected exception in background_worker.run():\n  link_value_error('value too big "
         "for its field')",
         true},
        {[] { throw std::runtime_error("map::at"); },
         "Unexpected exception in background_worker.run():\n  exception('map::at')", true},
    };
    for (const auto& c : cases) {
        fake_chip chip;
        // Only the write of second throws: first is written and recorded, and third in the same
        // list is abandoned.
        chip.fail_write = [&](const std::string& name) {
            if (name == "second") {
                c.raise();
            }
        };
        console_capture console;
        background_worker worker(chip.traffic());
        worker.start();
        thread_spy<channel_data_map> answers(&worker, &background_worker::channel_data_ready);
        worker.write_channel_list({{"first", 1}, {"second", 2}, {"third", 3}});
        // A read posted after the failed list still runs, which shows the worker went on.
        worker.read_channel_list({"vin"});
        ASSERT_TRUE(answers.wait_for(1));
        EXPECT_EQ(chip.history(), (std::vector<std::string>{"write first=1", "read vin"}));
        EXPECT_TRUE(console.contains(c.advice)) << console.all();
        EXPECT_EQ(console.contains("Unexpected exception"), c.unexpected) << console.all();
    }
}

TEST(BackgroundWorker, EveryReadAndDumpIsAnsweredWhateverTheReadThrows) {
    // Three kinds of failure: a std::exception, bad_alloc, and an int that derives from nothing.
    const std::vector<std::function<void()>> failures = {
        [] { throw std::runtime_error("map::at"); },
        [] { throw std::bad_alloc(); },
        [] { throw 42; },
    };
    for (const auto& fail : failures) {
        fake_chip chip;
        chip.fail_read = fail;
        background_worker worker(chip.traffic());
        worker.start();
        thread_spy<channel_data_map> reads(&worker, &background_worker::channel_data_ready);
        thread_spy<dump_answer> dumps(&worker, &background_worker::dump_data_ready);
        worker.read_channel_list({"vin"});
        worker.dump_channel_list({{"vbat"}, "dump.txt"});
        // Both answers must arrive even though the read function threw something other than a link
        // failure.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return reads.count() == 1 && dumps.count() == 1; }, 5000));
        worker.close();  // the answers were made on the worker's thread: it is done with them
        const auto read = std::get<0>(reads.at(0));
        ASSERT_TRUE(read.at("vin").is_error());
        // Whatever was thrown, the error value carries the generic kind "error".
        EXPECT_STREQ(read.at("vin").error()->kind(), "error");
        const auto dump = std::get<0>(dumps.at(0));
        EXPECT_EQ(dump.target, "dump.txt");
        EXPECT_TRUE(dump.data.at("vbat").is_error());
    }
}

// A write whose answer never came may have reached the chip; a refusal, or a read before the
// write that was not answered, left the chip as it was. The user reads what happened in words; the
// console keeps the failure's kind and the link's own text.
TEST(BackgroundWorker, AFailedWriteIsAnnouncedWithItsFieldAndReason) {
    struct case_t {
        std::function<void()> raise;
        // said is the sentence emitted with the field; printed is the console line, which the test
        // expects to end in a newline.
        QString said;
        std::string printed;
        QString reason;  // the same, for a page that names the field in its own words
    };
    const std::string unconfirmed =
        "Write of vin_lo_alert_limit unconfirmed: the board did not answer in time, so the chip "
        "may hold the new value; the next read shows which.";
    const std::vector<case_t> cases = {
        {[] { throw i2c_error("i2c NACK or error"); },
         "Write of vin_lo_alert_limit failed: the chip refused the write (NACK)",
         "Write of vin_lo_alert_limit failed: i2c_error('i2c NACK or error')",
         "the chip refused the write (NACK)"},
        {[] { throw timeout("No timely response packet from demoboard"); },
         QString::fromStdString(unconfirmed), unconfirmed,
         "the write went unanswered; the next read shows whether the chip took it"},
        {[] { throw receive_timeout("No timely response packet from demoboard"); },
         "Write of vin_lo_alert_limit failed: the board did not answer the read before the write "
         "in time, so nothing was written",
         "Write of vin_lo_alert_limit failed: receive_timeout('No timely response packet from "
         "demoboard')",
         "the board did not answer the read before the write in time, so nothing was written"},
        // Not a refusal of the board: printed as the worker's traceback.
        {[] { throw no_serial_object("No serial connection"); },
         "Write of vin_lo_alert_limit failed: no board is connected",
         "Traceback: write of vin_lo_alert_limit failed: no_serial_object('No serial "
         "connection')",
         "no board is connected"},
    };
    for (const auto& c : cases) {
        fake_chip chip;
        // Every write fails, so the single pair is reported once through write_failed.
        chip.fail_write = [&](const std::string&) { c.raise(); };
        console_capture console;
        background_worker worker(chip.traffic());
        worker.start();
        // write_failed carries the field, the sentence and the bare reason, in that order.
        thread_spy<QString, QString, QString> failed(&worker, &background_worker::write_failed);
        worker.write_channel_list({{"vin_lo_alert_limit", 3}});
        ASSERT_TRUE(failed.wait_for(1));
        worker.close();  // done with the console it prints to
        EXPECT_EQ(std::get<0>(failed.at(0)), "vin_lo_alert_limit");
        EXPECT_EQ(std::get<1>(failed.at(0)), c.said);
        EXPECT_EQ(std::get<2>(failed.at(0)), c.reason);
        EXPECT_TRUE(console.contains(c.printed + "\n")) << console.all();
    }
}

// While writes are refused (a data-logger run), a write is turned away at once, each of its pairs
// announced after the poster has gone on, and none reaches the chip; reads wait as before, and a
// write is taken again once writes are accepted.
TEST(BackgroundWorker, ARefusedWriteIsAnnouncedAtOnceAndNeverMade) {
    fake_chip chip;
    console_capture console;
    background_worker worker(chip.traffic());
    worker.stop();
    worker.start();
    thread_spy<QString, QString, QString> failed(&worker, &background_worker::write_failed);
    // The reason given here completes both texts, "refused while" and "not written while".
    worker.refuse_writes("the run has the board");
    worker.write_channel_list({{"en_vin_lo_alert", 1}, {"vin_lo_alert_limit", 3}});
    worker.read_channel_list({"vin"});
    // Only the read waits: the refused write was never queued.
    EXPECT_EQ(worker.waiting(), 1u);
    EXPECT_EQ(failed.count(), 0u);  // told from the event loop, not inside the post
    // Two signals, one for each pair of the refused write, arrive once the event loop runs.
    ASSERT_TRUE(failed.wait_for(2));
    EXPECT_EQ(std::get<0>(failed.at(1)), "vin_lo_alert_limit");
    EXPECT_EQ(std::get<1>(failed.at(1)),
              "Write of vin_lo_alert_limit refused while the run has the board");
    EXPECT_EQ(std::get<2>(failed.at(1)), "not written while the run has the board");
    EXPECT_TRUE(console.contains("Write of en_vin_lo_alert refused while the run has the board\n"));

    worker.accept_writes();
    // Writes are accepted again, so this write is queued and made by close, while the read of vin
    // waiting since the refusal is dropped.
    worker.write_channel_list({{"vin_lo_alert_limit", 4}});
    worker.close();  // makes the writes that wait, and no read
    EXPECT_EQ(chip.history(), (std::vector<std::string>{"write vin_lo_alert_limit=4"}));
    EXPECT_EQ(failed.count(), 2u);
}

// Every kind of failure that a write can meet on its way to the chip, told in words; a failure
// whose own text is already in words keeps it.
TEST(WriteFailureWords, EveryKindOfLinkFailureIsToldInWords) {
    using std::make_shared;
    // Each failure kind maps to its words. port_error and the link's own complaints append the
    // failure's text, and value_error is passed on unchanged.
    const std::vector<std::pair<error_ptr, std::string>> cases = {
        {make_shared<i2c_error>("i2c NACK or error"), "the chip refused the write (NACK)"},
        {make_shared<PEC_error>("PEC failure"),
         "the write was damaged on its way to the chip (PEC error)"},
        {make_shared<command_not_implemented>("didn't recognize our write_word_v2 command"),
         "the board's firmware does not know the write command"},
        {make_shared<SMBus_Exception>("Unexpected status 9 in reply to our write_word_v2"),
         "the board answered with a status this program does not know"},
        {make_shared<NotEnoughBytes>("not enough bytes"),
         "the board answered with a damaged packet"},
        {make_shared<receive_timeout>("No timely response packet from demoboard"),
         "the board did not answer the read before the write in time, so nothing was written"},
        {make_shared<send_timeout>("send"), "the request could not be sent to the board in time"},
        {make_shared<timeout>("No timely response packet from demoboard"),
         "the board did not answer in time"},
        {make_shared<Tramlet_Exception>("bad"), "the board's answer could not be read"},
        {make_shared<write_timeout_error>("Write timeout on /dev/ttyACM0"),
         "the board's port did not take the request in time"},
        {make_shared<port_busy>("/dev/ttyACM0",
                                "port is busy: /dev/ttyACM0: Resource temporarily unavailable"),
         "another program holds the board's port"},
        {make_shared<port_error>("port /dev/ttyACM0 is gone"),
         "the board's port failed: port /dev/ttyACM0 is gone"},
        {make_shared<no_serial_object>("No serial connection"), "no board is connected"},
        {make_shared<no_board_connected>("none"), "no board is connected"},
        {make_shared<communication_error>("lost"), "the link to the board failed"},
        {make_shared<assertion_failure>("data16 value 70000 does not fit 16 bits"),
         "the link cannot send it: data16 value 70000 does not fit 16 bits"},
        {make_shared<link_value_error>("argument out of range"),
         "the link cannot send it: argument out of range"},
        {make_shared<not_implemented_error>("write_byte with PEC is not implemented"),
         "the link cannot send it: write_byte with PEC is not implemented"},
        {make_shared<value_error>("Cannot write 1.5 to vin: a whole number is required"),
         "Cannot write 1.5 to vin: a whole number is required"},
    };
    for (const auto& [failure, words] : cases) {
        // The failure's kind is printed when its words differ.
        EXPECT_EQ(write_failure_words(*failure), words) << failure->kind();
    }
}

TEST(BackgroundWorker, CloseGivesUpOnWaitingWritesAfterItsBoundAndNamesThem) {
    fake_chip chip;
    std::atomic<int> seconds{0};
    // Each write takes two seconds, as against a board that is gone.
    chip.fail_write = [&](const std::string&) { seconds += 2; };
    console_capture console;
    background_worker worker(chip.traffic());
    // close measures its bound on this clock, not on real time.
    worker.set_clock(
        [&] { return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds)); });
    worker.stop();
    worker.start();
    worker.write_channel_list({{"first", 1}});
    worker.write_channel_list({{"second", 2}, {"third", 3}});
    worker.write_channel_list({{"fourth", 4}});
    // Trace: first runs from 0 to 2 s and second from 2 to 4 s; close then gives up on third and
    // fourth, even though third shares a list with second.
    worker.close();
    EXPECT_EQ(chip.history(), (std::vector<std::string>{"write first=1", "write second=2"}));
    // The pairs not written are named in the order they were posted.
    EXPECT_TRUE(console.contains(
        "Not written, the board did not answer in time before closing: third, fourth"))
        << console.all();
}

}  // namespace
}  // namespace tarvic
