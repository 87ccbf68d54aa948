#pragma once

namespace lumo {

// Called first in main(), before any window or library is used: finishes
// or takes back an update whose update program was cut off (killed while
// it waited for the client, or in the middle of its moves), so that the
// client never runs from a half-replaced set and the user is told at this
// start what became of the update (the updater's notice). When files were
// changed, the program is started afresh in this process (exec) from what
// is now installed; it returns only when nothing was to be done, or the
// new start cannot be made.
void finishInterruptedUpdate(char** argv);

} // namespace lumo
