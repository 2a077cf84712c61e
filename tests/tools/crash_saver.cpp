// Saves the notes again and again, each time with every note's text set to
// the next generation, until it is killed. The crash test kills it at
// random moments and checks what it left behind.
#include "app/appprofile.h"
#include "app/globals.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "platform/pm.h"
#include "store/notestore.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    int notes = argc > 1 ? std::atoi(argv[1]) : 20;
    g_hab = WinInitialize(0);
    WinCreateMsgQueue(g_hab, 0);
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
    g_noteStore = new NoteStore("velko.not");
    while (g_noteStore->count < notes)
        g_noteStore->newNote();
    for (unsigned long generation = 1;; ++generation) {
        std::string text = "generation " + std::to_string(generation) + "\n" + std::string(3000, 'g');
        for (Note* note : g_noteStore->slots) {
            if (!note)
                continue;
            HWND edit = note->window->edit;
            WinSendMsg(edit, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0x7FFFFFFF));
            WinSendMsg(edit, MLM_INSERT, MPFROMP(text.c_str()), nullptr);
        }
        if (!g_noteStore->save(nullptr))
            return 1;
        if (generation == 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
