// Registration of the system's window classes, one function per control.
#pragma once

namespace pmclasses {

void registerFrame();       // frame.cpp, with the frame controls
void registerMle();         // mle.cpp
void registerListBox();     // listbox.cpp
void registerMenu();        // menu.cpp
void registerButton();      // button.cpp
void registerStatic();      // static.cpp
void registerEntryField();  // entryfield.cpp
void registerComboBox();    // combobox.cpp

}  // namespace pmclasses
