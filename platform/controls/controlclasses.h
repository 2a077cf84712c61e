// Registration of the controls' window classes, one function per control;
// the set-up call (setup/setup.cpp) hands them to the kernel.
#pragma once

namespace pmclasses {

void registerMle();         // mle.cpp
void registerListBox();     // listbox.cpp
void registerButton();      // button.cpp
void registerStatic();      // static.cpp
void registerEntryField();  // entryfield.cpp
void registerComboBox();    // combobox.cpp

}  // namespace pmclasses
