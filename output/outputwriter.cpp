// The output writer: opens the chosen target, writes notes as plain text
// and closes the target.
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "app/windowhelpers.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "output/outputdialog.h"
#include "platform/pm.h"
#include "platform/pmfileguard.h"
#include "platform/pmstate.h"
#include "store/notestore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Indexed by Print/Device, in the order of the dialog's device rows.
const char* const kDevices[] = {"PRN", "LPT1", "LPT2", "LPT3", "NUL"};

// Printing truncates its file: never one that holds the notes or the
// settings, a copy kept of them, a save's temporary, a sync program's copy,
// or anything in Velko's state folder, whatever name or link leads there.
bool reachesKeptFile(const char* name, const NoteStore* store)
{
    std::vector<std::string> files;
    if (store)
        files.push_back(store->fileName);
    if (g_profile && g_profile->fileName)
        files.push_back(g_profile->fileName);
    std::string state = pmstate::directory();
    std::vector<std::string> folders;
    if (!state.empty())
        folders.push_back(state);
    pmfile::Reached reached = pmfile::reachedByWriting(name, files, folders);
    const char* what = nullptr;
    switch (reached.how) {
    case pmfile::Reach::nothing:
        return false;
    case pmfile::Reach::keptFile:
        what = "it is \"%s\" itself";
        break;
    case pmfile::Reach::keptCopy:
        what = "it is a copy Velko kept of \"%s\"";
        break;
    case pmfile::Reach::temporary:
        what = "it is a file Velko writes while it saves \"%s\"";
        break;
    case pmfile::Reach::syncCopy:
        what = "it is a sync program's copy of \"%s\"";
        break;
    case pmfile::Reach::folder:
        what = "it lies in Velko's own folder \"%s\"";
        break;
    }
    char why[400];
    std::snprintf(why, sizeof(why), what, reached.of.c_str());
    errorBox("FILE ERROR", "Velko will not print to \"%s\": %s, which printing would overwrite. Choose another file.",
             name, why);
    return true;
}

}  // namespace

FILE* OutputDialog::openTarget()
{
    const char* name;
    if (g_profile->getNumber(SET_PRINT_STYLE) == 1) {
        LONG device = g_profile->getNumber(SET_PRINT_DEVICE);
        name = device >= 0 && device < 5 ? kDevices[device] : "";
        if (strcasecmp(name, "NUL") == 0) {
            errorBox("DEVICE ERROR", "Device \"%s\" is full! ;-)", name);
            return nullptr;
        }
    } else {
        name = g_profile->getString(SET_PRINT_FILENAME);
        if (!name)
            name = "";
        if (reachesKeptFile(name, store))
            return nullptr;
    }
    std::snprintf(targetName_, sizeof(targetName_), "%s", name);
    FILE* target = pmdos::fopen(targetName_, "w");
    if (!target) {
        long error = errno;
        errorBox("FILE ERROR", "Could not open file/device \"%s\" (errno=%ld).", targetName_, error);
        return nullptr;
    }
    return target;
}

int OutputDialog::writeNote(FILE* target, Note* note)
{
    // A note whose text cannot be had is not printed, rather than printed empty.
    ULONG length = 0;
    char* text = note->window->queryText(&length);
    if (!text) {
        errorBox("ERROR", "Not enough memory for the text of note #%u; it was not printed.", note->number);
        return 0;
    }
    if (g_profile->getFlag(SET_PRINT_HEADLINE))
        std::fprintf(target, "--- Note #%ld ---\n", static_cast<long>(note->number));
    // Written by its length: a zero byte in the text is a byte like any other.
    std::fwrite(text, 1, length, target);
    std::fputs("\n\n", target);
    std::free(text);
    return 1;
}

BOOL OutputDialog::closeTarget(FILE* target)
{
    if (std::fclose(target) == 0)
        return TRUE;
    int error = errno;
    // A printer that refused the job says why itself.
    if (*pmdos::printerError()) {
        errorBox("FILE ERROR", "Could not write file/device \"%s\": %s", targetName_, pmdos::printerError());
        return FALSE;
    }
    errorBox("FILE ERROR", "Could not write file/device \"%s\": %s (errno=%ld).", targetName_, std::strerror(error),
             static_cast<long>(error));
    return FALSE;
}
