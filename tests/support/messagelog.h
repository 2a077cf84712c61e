// Messages as a window procedure saw them, and tables of expected messages
// compared with them in order, so that a test states the sequence it wants.
#pragma once

#include "platform/pmtypes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

struct SeenMessage {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

// One line of a table: the message and, where given, its parameters as
// numbers and the window it went to (an unset one matches anything).
struct ExpectedMessage {
    ULONG msg;
    std::optional<ULONG> mp1 = std::nullopt;
    std::optional<ULONG> mp2 = std::nullopt;
    std::optional<HWND> hwnd = std::nullopt;
};

class MessageLog {
public:
    void record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { seen_.push_back({hwnd, msg, mp1, mp2}); }
    void clear() { seen_.clear(); }
    const std::vector<SeenMessage>& all() const { return seen_; }
    // The messages of these numbers, in the order they came.
    std::vector<SeenMessage> only(std::initializer_list<ULONG> msgs) const;
    int count(HWND hwnd, ULONG msg) const;
    // The last message msg that hwnd got, or null.
    const SeenMessage* last(HWND hwnd, ULONG msg) const;

private:
    std::vector<SeenMessage> seen_;
};

// Whether seen is exactly the table, line by line; the failure shows both.
::testing::AssertionResult isSequence(const std::vector<SeenMessage>& seen, const std::vector<ExpectedMessage>& want);
