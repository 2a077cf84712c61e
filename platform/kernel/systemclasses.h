// The system's window classes come from the layers above the kernel: each
// hands the kernel a function that registers its classes (the set-up call,
// setup/setup.cpp), and the kernel runs them once, on first use.
#pragma once

namespace pmcore {

using ClassRegistrar = void (*)();

// Adds a registrar; one added twice runs once.
void addClassRegistrar(ClassRegistrar registrar);

}  // namespace pmcore
