#pragma once
// The dump file: every entry of a channel-data map as a line "name: value" followed by CR LF, in
// ascending character order of the names (so the upper-case whole registers come before the
// lower-case bit fields); a value is its raw number in decimal or the text of its error object.
// Nothing else: no header, no units. The application and the stand-alone register browser both
// write this layout.

#include <QString>
#include <stdexcept>
#include <string>

#include "browser/browser_types.h"

namespace tarvic {

// What a dump file holds for the map.
std::string dump_text(const channel_data_map& data);

// A dump file that could not be written; the text names the file and the reason.
class dump_file_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes the map to the file whole or not at all: a failure leaves any earlier file of that name
// as it was and raises dump_file_error.
void write_dump_file(const QString& path, const channel_data_map& data);

}  // namespace tarvic
