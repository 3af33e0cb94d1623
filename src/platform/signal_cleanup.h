// A file that must not outlive the process: the temporary file the resume file is written to.
// The handlers that end the process on a signal remove it, so no half-written file is left behind.
#pragma once

namespace signal_cleanup {

// Creates the file with mkostemp(pathTemplate) and has it removed should a signal end the process
// before Forget; the signals are held from creation to registration, so none falls in between.
// The descriptor, or -1 with errno set.
int CreateTemporary(char* pathTemplate, int flags);
// The file was renamed or removed as usual: nothing is left to remove.
void Forget();
// From a signal handler (async-signal-safe): removes the file registered, if any.
void RemoveNow();

}  // namespace signal_cleanup
