// Steady typing on the real program under a real X server: every key is on
// the disk at most ten seconds (and a save) after it was typed, also while
// the user types without a pause, and three seconds after the typing stops;
// measured by killing the program (SIGKILL, no save on the way out) at
// moments taken from a table and reading velko.not.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QElapsedTimer>

#include <csignal>
#include <thread>
#include <vector>

namespace {

constexpr int keyPeriodMs = 62;      // 16 keys a second
constexpr int latestMs = 10000;      // a change is on the disk by then...
constexpr int quietMs = 3000;        // ...or this long after the last change
// The key's way to the program, and the save itself.
constexpr int slackMs = 1500;

struct Round {
    int typeMs;   // how long the keys go on
    int killMs;   // when the program is killed, from the first key
};

void PrintTo(const Round& r, std::ostream* os) { *os << "type " << r.typeMs << " ms, kill at " << r.killMs << " ms"; }

class X11Autosave : public X11Test {
protected:
    void startOnOneNote()
    {
        writeFile("velko.not", NotesFileBuilder()
                                   .signature()
                                   .appearance(AppearanceFields{})
                                   .note(1, plainNote(300, 300, 300, 200), "typed:")
                                   .bytes());
        startVelko({"^Note #1$"});
        note_ = frame("^Note #1$");
        click(note_, 150, 100);
        ASSERT_TRUE(waitFor([&] { return isActive(note_); }));
        key("ctrl+End");
    }

    // One "x" every keyPeriodMs until typeMs, then nothing until killMs,
    // then SIGKILL. Returns when each key reached the server, from the first.
    std::vector<qint64> typeAndKill(int typeMs, int killMs, const QString& keyName = "x")
    {
        std::vector<qint64> sent;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < killMs) {
            qint64 slot = qint64(sent.size()) * keyPeriodMs;
            if (slot < typeMs && clock.elapsed() >= slot) {
                run("xdotool", {"key", keyName});
                sent.push_back(clock.elapsed());
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid_t(velko_->processId()), SIGKILL);
        EXPECT_TRUE(velko_->waitForFinished(10000));
        killedAt_ = clock.elapsed();
        return sent;
    }

    // The x's after "typed:" in the note as velko.not holds it.
    int savedKeys() const
    {
        QByteArray notes = readFile("velko.not");
        int at = notes.indexOf("typed:");
        if (at < 0)
            return -1;
        int n = 0;
        for (int i = at + 6; i < notes.size() && notes[i] == 'x'; ++i)
            ++n;
        return n;
    }

    // The keys that must have been saved by the time of the kill.
    int keysDue(const std::vector<qint64>& sent) const
    {
        int due = 0;
        for (qint64 t : sent)
            if (t + latestMs + slackMs < killedAt_)
                ++due;
        if (!sent.empty() && sent.back() + quietMs + slackMs < killedAt_)
            due = int(sent.size());
        return due;
    }

    QString note_;
    qint64 killedAt_ = 0;
};

class X11SteadyTyping : public X11Autosave, public ::testing::WithParamInterface<Round> {};

TEST_P(X11SteadyTyping, LosesOnlyTheLastSeconds)
{
    startOnOneNote();
    std::vector<qint64> sent = typeAndKill(GetParam().typeMs, GetParam().killMs);
    int saved = savedKeys();
    int due = keysDue(sent);
    ASSERT_GT(due, 0) << "the round proves nothing";
    EXPECT_GE(saved, due) << sent.size() << " keys typed, killed at " << killedAt_ << " ms";
    EXPECT_LE(saved, int(sent.size()));
}

INSTANTIATE_TEST_SUITE_P(Rounds, X11SteadyTyping,
                         ::testing::Values(Round{30000, 12500},   // one bound into steady typing
                                           Round{30000, 14000},
                                           Round{30000, 23000},   // and a second one
                                           Round{2000, 8000}));   // typing that stops

// The Find dialog open, the user typing into its field without a pause: the
// change made in the note before is still saved within the bound.
TEST_F(X11Autosave, TheBoundHoldsWhileTheFindDialogIsOpen)
{
    startOnOneNote();
    key("x");
    QElapsedTimer clock;
    clock.start();
    activate(frame("^Velko$"));
    ASSERT_TRUE(waitFor([&] { return isActive(frame("^Velko$")); }));
    key("shift+F10");   // "~For selected", "~Find..."
    ASSERT_TRUE(waitForMenus());
    key("f");
    ASSERT_TRUE(waitForMenus(2));
    key("f");
    ASSERT_TRUE(waitFor([&] { return run("xdotool", {"getactivewindow", "getwindowname"}) == "Find"; }));
    int left = int(latestMs + slackMs + 500 - clock.elapsed());
    typeAndKill(left, left, "y");
    EXPECT_EQ(savedKeys(), 1) << "killed " << clock.elapsed() << " ms after the change";
}

}  // namespace
