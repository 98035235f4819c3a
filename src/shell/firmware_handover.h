#pragma once
// Handing the board over to its firmware programming tool, a program of its own: the board's
// port is closed between two transactions and the link does not open it again while the tool may
// have it; should the tool not start, the board is taken back.

#include <QString>
#include <optional>

namespace tarvic {

// Closes the board's port under the link's transaction lock; until reclaim_board_port no read or
// write of the link opens it again.
void release_board_port();
// Ends release_board_port: the link's next operation opens the board again.
void reclaim_board_port();

// Starts the tool itself, detached, without arguments and in its own folder; no shell ever reads
// the path. Returns nothing when it started, else the reason it did not.
std::optional<QString> start_programming_tool(const QString& program);

}  // namespace tarvic
