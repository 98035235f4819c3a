// The start check of the serial-port library: silent, a warning, or a stop with the reason.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "link/serial_library.h"

namespace tarvic {
namespace {

using testing::console_capture;

// Versions from 6.4 upward pass and print nothing. A two-part version such as "6.4" is read as
// well as a three-part one.
TEST(SerialLibraryCheck, PreferredVersionPassesSilently) {
    for (const char* version : {"6.4", "6.4.2", "6.8.1"}) {
        console_capture console;
        EXPECT_NO_THROW(check_serial_library(std::string(version))) << version;
        EXPECT_TRUE(console.lines.empty()) << version;
    }
}

// 6.2.4 is at least the 6.2 the link needs but below the preferred 6.4. The check prints one
// warning line and returns normally.
TEST(SerialLibraryCheck, UsableOlderVersionWarnsAndGoesOn) {
    console_capture console;
    EXPECT_NO_THROW(check_serial_library(std::string("6.2.4")));
    EXPECT_EQ(console.lines, std::vector<std::string>{
                                 "Warning: Qt Serial Port 6.2.4 found; version 6.4 or newer is "
                                 "preferred."});
}

// Below 6.2, or with a version text that cannot be read, the check throws serial_library_error
// carrying the exact message of the row.
TEST(SerialLibraryCheck, VersionWithoutTheNeededFeaturesStopsTheStart) {
    struct row {
        const char* version;
        const char* message;
    };
    for (auto [version, message] :
         {row{"6.1.3",
              "Qt Serial Port 6.1.3 is too old for the board link; please upgrade it to "
              "6.2 or newer."},
          row{"5.15.8",
              "Qt Serial Port 5.15.8 is too old for the board link; please upgrade it "
              "to 6.2 or newer."},
          row{"",
              "Could not read the version of the Qt Serial Port library (\"\"); please "
              "upgrade it to 6.2 or newer."},
          row{"6.x",
              "Could not read the version of the Qt Serial Port library (\"6.x\"); please "
              "upgrade it to 6.2 or newer."}}) {
        // ADD_FAILURE rather than FAIL, so a row that passes by mistake does not stop the
        // remaining rows from being checked.
        try {
            check_serial_library(std::string(version));
            ADD_FAILURE() << version << " passed";
        } catch (const serial_library_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// std::nullopt stands for a library that is not there. The check prints the reason and then
// throws.
TEST(SerialLibraryCheck, MissingLibrarySaysSoAndStopsTheStart) {
    console_capture console;
    EXPECT_THROW(check_serial_library(std::nullopt), serial_library_error);
    EXPECT_TRUE(
        console.has("The Qt Serial Port library is required by the board link and was not found."));
}

// Called with no argument, the check reads the version of the library linked into this build.
TEST(SerialLibraryCheck, TheLibraryOfThisBuildPasses) {
    console_capture console;
    EXPECT_NO_THROW(check_serial_library());
    EXPECT_TRUE(console.lines.empty());
}

}  // namespace
}  // namespace tarvic
