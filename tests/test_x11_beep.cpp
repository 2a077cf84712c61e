// DosBeep on a real X server (Xvfb): the bell rings at the asked pitch and
// for the asked duration, as another client of the server hears it, and the
// keyboard's own bell settings stay. This test program runs again inside the
// server on the xcb platform. Skipped, with the reason, where Xvfb cannot run.
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "support/xsession.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <xcb/xcb.h>
// The header names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* childMarker = "PM_BEEP_X11_CHILD";

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

struct Bell {
    int pitch = -1, duration = -1;
};

// A second client of the server that listens for bells, as a desktop's
// bell handler does.
class BellListener {
public:
    BellListener()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        Reply<xcb_xkb_use_extension_reply_t> use(
            xcb_xkb_use_extension_reply(c_, xcb_xkb_use_extension(c_, 1, 0), nullptr), &std::free);
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_xkb_id);
        if (!use || !use->supported || !ext || !ext->present)
            return;
        firstEvent_ = ext->first_event;
        xcb_xkb_select_events(c_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                              XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, nullptr);
        sync();
        ok_ = true;
    }
    ~BellListener() { xcb_disconnect(c_); }

    bool ok() const { return ok_; }

    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    void setBell(uint32_t pitch, uint32_t duration)
    {
        const uint32_t values[] = {pitch, duration};
        xcb_change_keyboard_control(c_, XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION, values);
        sync();
    }

    Bell settings()
    {
        Reply<xcb_get_keyboard_control_reply_t> r(
            xcb_get_keyboard_control_reply(c_, xcb_get_keyboard_control(c_), nullptr), &std::free);
        return r ? Bell{r->bell_pitch, r->bell_duration} : Bell{};
    }

    // The next bell the server reports, or none within a few seconds.
    Bell nextBell()
    {
        Bell heard;
        waitUntil([&] {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                Reply<xcb_generic_event_t> event(e, &std::free);
                auto* any = reinterpret_cast<xcb_xkb_bell_notify_event_t*>(e);
                if ((e->response_type & 0x7F) == firstEvent_ && any->xkbType == XCB_XKB_BELL_NOTIFY) {
                    heard = {any->pitch, any->duration};
                    return true;
                }
            }
            return false;
        }, 5000, 10);
        return heard;
    }

private:
    xcb_connection_t* c_ = nullptr;
    uint8_t firstEvent_ = 0;
    bool ok_ = false;
};

// Runs inside the X server that BeepOnX11 starts.
TEST(BeepOnX11Child, TheBellRingsAtTheAskedPitchAndKeepsItsSettings)
{
    if (!qEnvironmentVariableIsSet(childMarker))
        GTEST_SKIP() << "runs only inside BeepOnX11's X server";
    WinInitialize(0);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    BellListener listener;
    ASSERT_TRUE(listener.ok()) << "the server has no XKB";
    listener.setBell(400, 200);
    pmauto::clearBeeps();

    struct Case {
        ULONG frequency, duration;
    };
    for (Case c : {Case{1000, 10}, Case{2500, 300}}) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz");
        EXPECT_EQ(DosBeep(c.frequency, c.duration), NO_ERROR);
        Bell heard = listener.nextBell();
        EXPECT_EQ(heard.pitch, static_cast<int>(c.frequency));
        EXPECT_EQ(heard.duration, static_cast<int>(c.duration));
        Bell kept = listener.settings();
        EXPECT_EQ(kept.pitch, 400);
        EXPECT_EQ(kept.duration, 200);
    }
    ASSERT_EQ(pmauto::beeps().size(), 2u);
    EXPECT_EQ(pmauto::beeps()[0].frequency, 1000u);
    EXPECT_EQ(pmauto::beeps()[0].duration, 10u);

    // A frequency out of range rings nothing.
    EXPECT_EQ(DosBeep(20, 10), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(listener.nextBell().pitch, -1);
    EXPECT_EQ(pmauto::beeps().size(), 2u);
}

TEST(BeepOnX11, TheBellRingsAtTheAskedPitchAndKeepsItsSettings)
{
    // No window manager: only the server hears the bell.
    expectChildPassesOnX({"640x480x24", false}, "BeepOnX11Child.*", childMarker, 60000);
}

}  // namespace
