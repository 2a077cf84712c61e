// Tracing for the program's own code, off unless QT_LOGGING_RULES switches
// the category on ("velko.store.debug=true").
#pragma once

namespace pmtrace {

// Whether the store's category is on, so that callers can skip the work of
// making a line nobody reads.
bool storeTraced();
// One printf-style line in velko.store (cut at 511 bytes).
void traceStore(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pmtrace
