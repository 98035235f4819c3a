#pragma once
// The base map's chip object on an in-process simulated board (registers reached as over the
// bus), and a worker stand-in that answers the browser's read and write lists the way the
// background worker does: raw reads, writes in order, answers delivered later by the event loop.

#include <QObject>
#include <QTimer>

#include "browser/browser_types.h"
#include "engine/tarvic.h"
#include "maps/variants.h"
#include "sim/simulated_board.h"

namespace tarvic::test {

class sim_chip {
    static sim::board_options kp0() {
        sim::board_options options;
        options.edition = "KP0";
        return options;
    }

  public:
    sim_chip()
        : chip(
              variants::find_module("Tarvic_BASE"),
              [this](int, int code) -> value {
                  const auto word = board.read_register(static_cast<std::uint8_t>(code));
                  return word ? value(static_cast<std::int64_t>(*word))
                              : value("no answer from the board");
              },
              [this](int, int code, std::uint16_t word) {
                  ++writes;
                  board.write_register(static_cast<std::uint8_t>(code), word);
              }) {}

    std::uint16_t reg(int code) { return *board.read_register(static_cast<std::uint8_t>(code)); }

    sim::simulated_board board{kp0()};
    int writes = 0;
    Tarvic chip;
};

class chip_relay : public QObject {
    Q_OBJECT

  public:
    explicit chip_relay(const Tarvic& chip) : chip_(chip) {}

    void read_channel_list(const read_list& names) {
        ++reads;
        QTimer::singleShot(0, this, [this, names] {
            ++answered;
            emit channel_data_ready(chip_.read_bitfield_list(names, false));
        });
    }
    void write_channel_list(const write_list& pairs) {
        for (const auto& [name, raw] : pairs) {
            chip_.unformatted_bf_write(name, raw);
        }
    }

    int reads = 0;
    int answered = 0;

  signals:
    void channel_data_ready(const tarvic::channel_data_map& data);

  private:
    const Tarvic& chip_;
};

}  // namespace tarvic::test
