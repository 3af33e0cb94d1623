// Article records taken from large blocks: one allocation for hundreds of them, laid out in the
// order they were made (the listing and the screens walk them in nearly that order).
#pragma once
#include "main/REVUVA.h"

namespace acbpool {

// A new record moved from `from`; NULL when memory ran out.
ACB* Make(ACB&& from);
// Destroys a record. One that was not made here (a plain `new ACB`) is deleted.
void Release(ACB* a);

}  // namespace acbpool
