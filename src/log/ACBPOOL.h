// Article records taken from large blocks: one allocation for thousands of them, laid out in the
// order they were made (the listing and the screens walk them in nearly that order), each with
// its writer and title right after it, so that a record and its texts are read together.
#pragma once
#include "main/REVUVA.h"

namespace acbpool {

// A new record copied from `from`, with copies of its writer and title kept beside it (each
// followed by a NUL); the record's views point to the copies. NULL when memory ran out.
ACB* Make(const ACB& from);
// Gives up a record and its texts. One that was not made here (a plain `new ACB`) is deleted.
void Release(ACB* a);

}  // namespace acbpool
