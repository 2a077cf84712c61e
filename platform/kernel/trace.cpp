// The logging categories, and the tracing the application reaches through
// the API header.
#include "kernel/trace.h"
#include "pmtrace.h"

#include <cstdarg>
#include <cstdio>

namespace pmtrace {

// Defines the logging categories with a warning threshold, so debug output stays off until a rule
// enables it, and hands them out through accessors. Store tracing can also be written printf style
// with traceStore, which checks the category first and so formats nothing while it is off.
Q_LOGGING_CATEGORY(messagesCategory, "velko.messages", QtWarningMsg)
Q_LOGGING_CATEGORY(activationCategory, "velko.activation", QtWarningMsg)
Q_LOGGING_CATEGORY(positionsCategory, "velko.positions", QtWarningMsg)
Q_LOGGING_CATEGORY(storeCategory, "velko.store", QtWarningMsg)

const QLoggingCategory& messages() { return messagesCategory(); }
const QLoggingCategory& activation() { return activationCategory(); }
const QLoggingCategory& positions() { return positionsCategory(); }
const QLoggingCategory& store() { return storeCategory(); }

bool storeTraced() { return storeCategory().isDebugEnabled(); }

void traceStore(const char* format, ...)
{
    if (!storeCategory().isDebugEnabled())
        return;
    // A longer text is cut to 511 bytes and its terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCDebug(storeCategory, "%s", text);
}

}  // namespace pmtrace
