// The board-settings file. Property: a file is read or refused with std::runtime_error alone; the
// values read are ones the board-settings window holds (0.1 to 9999 with one decimal), and
// written and read again they come back exactly.
#include <QTemporaryDir>
#include <cmath>
#include <fstream>

#include "fuzz_check.h"
#include "shell/board_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvic;
    static QTemporaryDir folder;
    const QString path = folder.filePath("BoardSettings.csv");
    {
        std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::optional<sense_resistors> values;
    try {
        values = read_board_settings(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    fuzz::require(values.has_value(), "an existing file has values or is refused");
    for (double v : {values->iin_milliohm, values->ibat_milliohm})
        fuzz::require(
            v >= smallest_resistor && v <= largest_resistor && std::round(v * 10) / 10 == v,
            "a resistance is one the window holds");
    write_board_settings(path, *values);
    auto again = read_board_settings(path);
    fuzz::require(again && again->iin_milliohm == values->iin_milliohm &&
                      again->ibat_milliohm == values->ibat_milliohm,
                  "written values read back exactly");
    return 0;
}
