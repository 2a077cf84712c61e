// Recorded messages and their comparison with a table.
#include "support/messagelog.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The # flag puts 0x before the digits except for zero: 32 gives "0x20", 0 gives plain "0".
std::string hex(ULONG v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%#lx", static_cast<unsigned long>(v));
    return buf;
}

// Goes through uintptr_t because a pointer cannot be cast straight to a narrower integer; bits
// beyond a ULONG are dropped, so table and message compare as the same type.
ULONG number(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp)); }

// The message number must be equal in every case. An unset optional skips its test, while one that
// holds 0 still demands a zero parameter.
bool matches(const SeenMessage& s, const ExpectedMessage& e)
{
    return s.msg == e.msg && (!e.mp1 || number(s.mp1) == *e.mp1) && (!e.mp2 || number(s.mp2) == *e.mp2)
        && (!e.hwnd || s.hwnd == *e.hwnd);
}

std::string line(const SeenMessage& s)
{
    return "msg " + hex(s.msg) + " mp1 " + hex(number(s.mp1)) + " mp2 " + hex(number(s.mp2)) + " to "
        + std::to_string(s.hwnd);
}

std::string line(const ExpectedMessage& e)
{
    return "msg " + hex(e.msg) + " mp1 " + (e.mp1 ? hex(*e.mp1) : "any") + " mp2 " + (e.mp2 ? hex(*e.mp2) : "any")
        + " to " + (e.hwnd ? std::to_string(*e.hwnd) : "any");
}

}  // namespace

// Returns copies, so the result outlives a later clear() and can go straight to isSequence.
std::vector<SeenMessage> MessageLog::only(std::initializer_list<ULONG> msgs) const
{
    std::vector<SeenMessage> out;
    for (const SeenMessage& s : seen_)
        if (std::find(msgs.begin(), msgs.end(), s.msg) != msgs.end())
            out.push_back(s);
    return out;
}

int MessageLog::count(HWND hwnd, ULONG msg) const
{
    return static_cast<int>(std::count_if(seen_.begin(), seen_.end(),
                                          [&](const SeenMessage& s) { return s.hwnd == hwnd && s.msg == msg; }));
}

// Searches from the newest end. The pointer leads into seen_ itself, so a later record() or
// clear() can leave it dangling; use it before more messages are pumped.
const SeenMessage* MessageLog::last(HWND hwnd, ULONG msg) const
{
    for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
        if (it->hwnd == hwnd && it->msg == msg)
            return &*it;
    return nullptr;
}

::testing::AssertionResult isSequence(const std::vector<SeenMessage>& seen, const std::vector<ExpectedMessage>& want)
{
    bool same = seen.size() == want.size();
    // Equal sizes are a condition of entering the loop, which keeps want[i] in range; the first
    // mismatch ends it.
    for (size_t i = 0; same && i < seen.size(); ++i)
        same = matches(seen[i], want[i]);
    if (same)
        return ::testing::AssertionSuccess();
    // Both lists are printed whole, not just the first mismatch, so that a missing or extra
    // message shows up as a shift between them.
    auto failure = ::testing::AssertionFailure();
    failure << "expected " << want.size() << " messages:\n";
    for (const ExpectedMessage& e : want)
        failure << "  " << line(e) << "\n";
    failure << "seen " << seen.size() << ":\n";
    for (const SeenMessage& s : seen)
        failure << "  " << line(s) << "\n";
    return failure;
}
