// Logging categories of the platform, off by default; switched on with
// QT_LOGGING_RULES, for example "velko.activation.debug=true" or "velko.*=true".
#pragma once

#include <QLoggingCategory>

namespace pmtrace {

const QLoggingCategory& messages();     // velko.messages: messages sent and posted
const QLoggingCategory& activation();   // velko.activation: activation and the input focus
const QLoggingCategory& positions();    // velko.positions: placements asked and reported
const QLoggingCategory& store();        // velko.store: the notes file read and written

}  // namespace pmtrace
