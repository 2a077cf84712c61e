// Feeds arbitrary bytes to the settings registry as velko.ini, through the
// program's own loader and its safe save at the end, and checks that what
// was loaded is what a second load of the written file gives back.
#include "app/appprofile.h"
#include "app/dataitem.h"
#include "app/flagitem.h"
#include "app/globals.h"
#include "app/stringitem.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every setting's value in one comparable form.
std::vector<std::string> values()
{
    std::vector<std::string> all;
    for (ProfileItem** p = g_settingItems; *p; ++p) {
        std::string v = std::to_string((*p)->kind) + ":";
        switch ((*p)->kind) {
        case KIND_FLAG:
        case KIND_NUMBER:
            v += std::to_string(static_cast<FlagItem*>(*p)->value);
            break;
        case KIND_STRING: {
            auto* s = static_cast<StringItem*>(*p);
            v += s->value ? std::string("s") + s->value : std::string("-");
            break;
        }
        case KIND_DATA: {
            auto* d = static_cast<DataItem*>(*p);
            v += d->value ? std::string(static_cast<const char*>(d->value), d->size) : std::string("-");
            break;
        }
        default:
            break;
        }
        all.push_back(v);
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // In memory where there is room, so that the save's flush costs little.
    static char shm[] = "/dev/shm/velko-fuzz-ini-XXXXXX";
    static char tmp[] = "/tmp/velko-fuzz-ini-XXXXXX";
    char* dir = mkdtemp(shm);
    if (!dir)
        dir = mkdtemp(tmp);
    if (!dir || chdir(dir) != 0)
        std::abort();
    g_hab = WinInitialize(0);
    WinCreateMsgQueue(g_hab, 0);
    pmauto::onMessageBox([](const pmauto::MessageBoxSeen&) { return ULONG(MBID_OK); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen("velko.ini", "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    AppProfile::settingsWritten = TRUE;
    auto* profile = new AppProfile(g_settingItems, "velko.ini", 1);
    g_profile = profile;
    const std::vector<std::string> loaded = values();
    delete profile;
    const bool written = AppProfile::settingsWritten;

    if (written) {
        // What was written comes back as it was.
        g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
        if (values() != loaded) {
            std::fprintf(stderr, "the settings written do not load back as they were\n");
            std::abort();
        }
        delete g_profile;
    }
    g_profile = nullptr;
    pmauto::clearMessageBoxes();
    pmauto::pump();

    for (const QString& name : QDir(".").entryList({"velko.ini*", ".velko-save-*"}, QDir::Files | QDir::Hidden))
        QFile::remove(name);
    return 0;
}
