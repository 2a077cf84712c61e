// Tracing by category: silent by default, and a category switched on by
// rules (as QT_LOGGING_RULES sets them) tells what the program does.
#include "support/velkoapp.h"

#include "notelist/notelistwindow.h"
#include "platform/pm.h"
#include "platform/pmtrace.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

// Collects the log lines that the program writes through Qt and checks which categories speak
// before and after they are switched on. The fixture installs a message handler and points a
// global at its own list, which the handler appends to; the global is needed because Qt takes a
// plain function that can carry no object. The test then gives the same menu command under the
// default rules and under rules that enable two categories, and filters the list by category
// prefix.
QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (captured)
        *captured << QString(context.category) + ": " + text;
}

class TraceTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        captured = &lines_;
        old_ = qInstallMessageHandler(capture);
    }
    void TearDown() override
    {
        // The old handler returns before the list goes away, and the filter rules are emptied
        // because they hold for the whole process, not for one test.
        qInstallMessageHandler(old_);
        captured = nullptr;
        QLoggingCategory::setFilterRules("");
        VelkoAppTest::TearDown();
    }
    QStringList linesOf(const char* category) const { return lines_.filter(QString(category) + ": "); }

    QStringList lines_;
    QtMessageHandler old_ = nullptr;
};

TEST_F(TraceTest, CategoriesAreSilentUntilSwitchedOn)
{
    start();
    WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_NEWNOTE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pump();
    EXPECT_TRUE(linesOf("velko.messages").isEmpty());
    EXPECT_FALSE(pmtrace::storeTraced());

    QLoggingCategory::setFilterRules("velko.messages.debug=true\nvelko.store.debug=true");
    // Posted, where the first command was sent, so that the trace has a post line for 0x20 to
    // match.
    WinPostMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_NEWNOTE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pump();
    const QStringList messages = linesOf("velko.messages");
    EXPECT_TRUE(messages.filter(QRegularExpression("^velko.messages: post 0x20 to \\d+")).size() >= 1)
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.filter(QRegularExpression("^velko.messages: send 0x20 to \\d+ ")).size() >= 1);
    EXPECT_TRUE(pmtrace::storeTraced());
    pmtrace::traceStore("saved %d notes", 2);
    EXPECT_EQ(linesOf("velko.store"), QStringList{"velko.store: saved 2 notes"});
}

}  // namespace
