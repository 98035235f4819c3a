#pragma once
// A debugging aid: a call placed in the code while hunting a fault stops there in the debugger.

namespace tarvic {

// Stops the calling thread in the debugger attached to the process, which can then be continued.
// Without a debugger it returns at once and changes nothing.
void enter_debugger();

}  // namespace tarvic
